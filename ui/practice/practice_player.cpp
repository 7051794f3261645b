#include "ui/practice/practice_player.h"

#include <cstdint>
#include <span>
#include <string>

#include "practice/koch.h"
#include "sound/rendering.h"
#include "sound/timeline.h"
#include "ui/audio/sound_engine.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr double kVolume = 0.8;

// A session's text as the sound library reads Morse: one code per character,
// a word gap between groups and after the last one.
sound::MorseReading readingOf(const QString& text, bool shortDigits)
{
    sound::MorseReading reading;
    bool afterSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit == u' ') {
            afterSpace = true;
            continue;
        }
        const std::string_view pattern = practice::morsePattern(unit, shortDigits);
        if (pattern.empty()) {
            continue;
        }
        reading.codes.push_back({static_cast<std::size_t>(i), 1, std::string(pattern),
                                 afterSpace && !reading.codes.empty()});
        afterSpace = false;
    }
    reading.closingSeparator = !reading.codes.empty();
    return reading;
}

sound::Timing timingOf(const PracticeSound& sound)
{
    return sound::timingOf(
        {static_cast<double>(sound.characterWpm), static_cast<double>(sound.effectiveWpm)});
}

// The session's sound, rendered as it is heard.
struct Clip final {
    sound::Timeline timeline;
    sound::ClipLayout layout;
    sound::Voice voice;
};

// Plays through the sound engine, whose player is made on the first start.
class ModulePracticePlayer final : public PracticePlayer {
public:
    ~ModulePracticePlayer() override { stop(); }

    bool play(const PracticeSound& sound) override
    {
        stop();
        auto clip = std::make_shared<Clip>();
        const sound::Timing timing = timingOf(sound);
        clip->timeline = sound::timelineOf(readingOf(sound.text, sound.shortDigits), timing);
        clip->voice = {sound::kSampleRate, static_cast<double>(sound.toneHz), kVolume,
                       sound::kDefaultEdgeSeconds, sound.band};
        clip->layout = sound::layoutOf(clip->timeline, timing, clip->voice);
        if (clip->timeline.elements.empty() || !ensureOutput()) {
            return false;
        }
        const std::uint64_t serial = ++m_serial;
        m_output->setFinishedHandler(
            [this, serial](SoundPlayer::End end) { outputFinished(serial, end); });
        m_output->setStartedHandler([this, serial] {
            if (serial == m_serial && m_active) {
                emit started();
            }
        });
        const QString failure = m_output->start(
            [clip](std::size_t first, std::span<std::int16_t> out) {
                sound::renderInto(clip->timeline, clip->layout, clip->voice, first, out);
            },
            clip->layout.totalSamples, clip->voice.sampleRate);
        if (!failure.isEmpty()) {
            m_output->stop();
            logSoundFailure(QStringLiteral("the practice window cannot play"), failure);
            return false;
        }
        m_clip = std::move(clip);
        m_active = true;
        m_lastPosition = 0.0;
        return true;
    }

    void stop() override
    {
        if (!m_active) {
            return;
        }
        m_lastPosition = position();
        m_active = false;
        ++m_serial; // the end the fade brings is not the session's
        m_output->stop();
    }

    [[nodiscard]] double position() const override
    {
        if (!m_active || m_clip == nullptr) {
            return m_lastPosition;
        }
        const double heard = static_cast<double>(m_output->heardSamples()) -
                             static_cast<double>(m_clip->layout.leadInSamples);
        return heard / m_clip->voice.sampleRate;
    }

private:
    bool ensureOutput()
    {
        if (m_output != nullptr) {
            return true;
        }
        m_output = makeSoundPlayer();
        return m_output != nullptr;
    }

    void outputFinished(std::uint64_t serial, SoundPlayer::End end)
    {
        if (serial != m_serial || !m_active) {
            return;
        }
        if (end == SoundPlayer::End::Failed) {
            m_active = false;
            m_lastPosition = 0.0;
            logSoundFailure(QStringLiteral("the practice window cannot play"), m_output->failure());
            emit failed();
            return;
        }
        if (end == SoundPlayer::End::BrokeOff) {
            m_lastPosition = position();
            m_active = false;
            logSoundFailure(QStringLiteral("the practice sound broke off"),
                            QStringLiteral("the sound server failed or stopped taking samples"));
            emit interrupted();
            return;
        }
        m_active = false;
        m_lastPosition = m_clip->timeline.duration;
        emit finished();
    }

    std::shared_ptr<const Clip> m_clip;
    std::unique_ptr<SoundPlayer> m_output;
    std::uint64_t m_serial = 0;
    bool m_active = false;
    double m_lastPosition = 0.0;
};

} // namespace

double practiceSoundSeconds(const PracticeSound& sound)
{
    return sound::timelineOf(readingOf(sound.text, sound.shortDigits), timingOf(sound)).duration;
}

std::unique_ptr<PracticePlayer> makeProgramPracticePlayer()
{
    return std::make_unique<ModulePracticePlayer>();
}

} // namespace tinkvell::ui
