#include "ui/audio/live_audio.h"

#include "ui/audio/sound_engine.h"
#include "ui/sound_output/sound_output_loader.h"
#include "ui/sound_output/sound_output_module.h"

namespace tinkvell::ui {

namespace {

QString noInputMessage()
{
    return QString::fromUtf16(u"找不到声音输入设备（或声音服务没有运行），无法录音！");
}

QString inputLostMessage()
{
    return QString::fromUtf16(u"录音中断了：声音输入设备或声音服务出了问题。");
}

// The engine's sidetone, made when it is first opened.
class ProgramSidetone final : public Sidetone {
public:
    QString open(double toneHz, double volume, Failed failed) override
    {
        if (m_sidetone == nullptr) {
            if (SoundOutputModule* module = loadSoundOutputModule(); module != nullptr) {
                m_sidetone = module->createSidetone();
            }
            if (m_sidetone == nullptr) {
                return noSoundDeviceMessage();
            }
        }
        const QString failure =
            m_sidetone->open(toneHz, volume, [failed = std::move(failed)](const QString& why) {
                logSoundFailure(QStringLiteral("the sidetone cannot start"), why);
                if (failed) {
                    failed(noSoundDeviceMessage());
                }
            });
        if (!failure.isEmpty()) {
            logSoundFailure(QStringLiteral("the sidetone cannot start"), failure);
            return noSoundDeviceMessage();
        }
        return {};
    }

    void setKeyDown(bool down) override
    {
        if (m_sidetone != nullptr) {
            m_sidetone->setKeyDown(down);
        }
    }

    void close() override
    {
        if (m_sidetone != nullptr) {
            m_sidetone->close();
        }
    }

private:
    std::unique_ptr<SidetoneOutput> m_sidetone;
};

// The engine's microphone, made when it is first started.
class ProgramMicrophone final : public Microphone {
public:
    QString start(Samples onSamples, Lost onLost) override
    {
        if (m_microphone == nullptr) {
            if (SoundOutputModule* module = loadSoundOutputModule(); module != nullptr) {
                m_microphone = module->createMicrophone();
            }
            if (m_microphone == nullptr) {
                return noInputMessage();
            }
        }
        const QString failure = m_microphone->start(
            std::move(onSamples), [onLost = std::move(onLost)](const QString& why, bool recorded) {
                logSoundFailure(recorded ? QStringLiteral("recording broke off")
                                         : QStringLiteral("the microphone cannot start"),
                                why);
                if (onLost) {
                    onLost(recorded ? inputLostMessage() : noInputMessage());
                }
            });
        if (!failure.isEmpty()) {
            logSoundFailure(QStringLiteral("the microphone cannot start"), failure);
            return noInputMessage();
        }
        return {};
    }

    void stop() override
    {
        if (m_microphone != nullptr) {
            m_microphone->stop();
        }
    }

private:
    std::unique_ptr<SoundInput> m_microphone;
};

} // namespace

std::unique_ptr<Sidetone> makeProgramSidetone() { return std::make_unique<ProgramSidetone>(); }

std::unique_ptr<Microphone> makeProgramMicrophone()
{
    return std::make_unique<ProgramMicrophone>();
}

} // namespace tinkvell::ui
