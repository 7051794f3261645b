#include "ui/practice/practice_player.h"

#include <cstdint>
#include <span>
#include <string>

#include "practice/koch.h"
#include "sound/rendering.h"
#include "sound/streamed_clip.h"
#include "sound/timeline.h"
#include "ui/audio/clip_player.h"
#include "ui/audio/sound_engine.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr double kVolume = 0.8;

// A session's text as the sound library reads Morse: one code per character (a procedure
// signal's character too, its letters run together),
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

// The session's sound as renderInto() sounds it.
sound::Clip clipOf(const PracticeSound& sound)
{
    sound::Clip clip;
    const sound::Timing timing = timingOf(sound);
    clip.timeline = sound::timelineOf(readingOf(sound.text, sound.shortDigits), timing);
    clip.voice = {sound::kSampleRate, static_cast<double>(sound.toneHz), kVolume,
                  sound::kDefaultEdgeSeconds, sound.band};
    clip.layout = sound::layoutOf(clip.timeline, timing, clip.voice);
    return clip;
}

// The session's sound with its conditions on the air (a fist, chirp, other stations …).
std::shared_ptr<sound::StreamedClip> streamedClipOf(const PracticeSound& sound)
{
    const sound::Clip plain = clipOf(sound);
    return std::make_shared<sound::StreamedClip>(
        readingOf(sound.text, sound.shortDigits),
        sound::Speed{static_cast<double>(sound.characterWpm),
                     static_cast<double>(sound.effectiveWpm)},
        plain.voice, sound.onAir);
}

// The timeline the listener hears: as keyed by the fist when one is on the air.
sound::Timeline heardTimeline(const PracticeSound& sound)
{
    return sound.onAir.any() ? streamedClipOf(sound)->keyedTimeline() : clipOf(sound).timeline;
}

// Plays through the sound engine, whose player is made on the first start.
class ModulePracticePlayer final : public PracticePlayer {
public:
    bool play(const PracticeSound& sound) override
    {
        stop();
        auto clip = std::make_shared<sound::Clip>(clipOf(sound));
        SoundPlayer::Render render;
        if (sound.onAir.any()) {
            // With conditions on the air the clip is streamed block by block on the audio thread.
            std::shared_ptr<sound::StreamedClip> streamed = streamedClipOf(sound);
            clip->layout = streamed->layout();
            clip->timeline = streamed->keyedTimeline();
            render = [streamed](std::size_t first, std::span<std::int16_t> out) {
                streamed->renderInto(first, out);
            };
        }
        if (clip->timeline.elements.empty() || !ensureOutput()) {
            return false;
        }
        const QString failure =
            m_clips.play(*m_output, std::move(clip),
                         {[this] { emit started(); }, [this](ClipPlayer::End end) { ended(end); }},
                         std::move(render));
        if (!failure.isEmpty()) {
            logSoundFailure(QStringLiteral("the practice window cannot play"), failure);
            return false;
        }
        m_lastPosition = 0.0;
        return true;
    }

    void stop() override
    {
        if (!m_clips.playing()) {
            return;
        }
        m_lastPosition = m_clips.secondsHeard();
        m_clips.stop();
    }

    [[nodiscard]] double position() const override
    {
        return m_clips.playing() ? m_clips.secondsHeard() : m_lastPosition;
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

    void ended(ClipPlayer::End end)
    {
        switch (end) {
        case ClipPlayer::End::Failed:
            m_lastPosition = 0.0;
            logSoundFailure(QStringLiteral("the practice window cannot play"), m_clips.failure());
            emit failed();
            return;
        case ClipPlayer::End::BrokeOff:
            m_lastPosition = m_clips.secondsHeard();
            logSoundFailure(QStringLiteral("the practice sound broke off"),
                            QStringLiteral("the sound server failed or stopped taking samples"));
            emit interrupted();
            return;
        case ClipPlayer::End::Heard:
            m_lastPosition = m_clips.clip()->timeline.duration;
            emit finished();
            return;
        }
    }

    // Declared before the clip player, which lets go of it when destroyed.
    std::unique_ptr<SoundPlayer> m_output;
    ClipPlayer m_clips;
    double m_lastPosition = 0.0;
};

} // namespace

sound::Timeline practiceTimeline(const PracticeSound& sound) { return heardTimeline(sound); }

double practiceSoundSeconds(const PracticeSound& sound) { return heardTimeline(sound).duration; }

std::size_t groupsBegun(const PracticeSound& sound, double seconds)
{
    const sound::MorseReading reading = readingOf(sound.text, sound.shortDigits);
    const sound::Timeline timeline = heardTimeline(sound);
    std::size_t begun = 0;
    std::size_t code = 0; // the code of the element, codes and elements both in time order
    for (std::size_t i = 0; i < timeline.elements.size(); ++i) {
        const sound::SoundedElement& element = timeline.elements[i];
        if (element.start >= seconds) {
            break;
        }
        const bool newCode = i == 0 || element.codeStart != timeline.elements[i - 1].codeStart;
        if (!newCode) {
            continue;
        }
        if (i > 0) {
            ++code;
        }
        if (code == 0 || reading.codes[code].afterSeparator) {
            ++begun;
        }
    }
    return begun;
}

std::unique_ptr<PracticePlayer> makeProgramPracticePlayer()
{
    return std::make_unique<ModulePracticePlayer>();
}

} // namespace tinkvell::ui
