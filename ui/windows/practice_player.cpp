#include "ui/windows/practice_player.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// Stands in for sound output where the program has none: every start fails.
class NoSoundPlayer final : public PracticePlayer {
public:
    bool play(const PracticeSound& /*sound*/) override { return false; }
    void stop() override {}
    [[nodiscard]] double position() const override { return 0.0; }
};

} // namespace

QString noSoundDeviceMessage() { return u"没有找到声音输出设备，无法播放。"_s; }

std::unique_ptr<PracticePlayer> makeProgramPracticePlayer()
{
    return std::make_unique<NoSoundPlayer>();
}

} // namespace tinkvell::ui
