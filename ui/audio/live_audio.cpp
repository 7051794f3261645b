#include "ui/audio/live_audio.h"

#include "ui/sound_output/sound_output_loader.h"

namespace tinkvell::ui {

namespace {

// Stand-ins until the audio engine provides live sound: they say no device is there.
class NoSidetone final : public Sidetone {
public:
    QString open(double /*toneHz*/, double /*volume*/) override { return noSoundDeviceMessage(); }
    void setKeyDown(bool /*down*/) override {}
    void close() override {}
};

class NoMicrophone final : public Microphone {
public:
    QString start(Samples /*onSamples*/) override { return noSoundDeviceMessage(); }
    void stop() override {}
};

} // namespace

std::unique_ptr<Sidetone> makeProgramSidetone() { return std::make_unique<NoSidetone>(); }

std::unique_ptr<Microphone> makeProgramMicrophone() { return std::make_unique<NoMicrophone>(); }

} // namespace tinkvell::ui
