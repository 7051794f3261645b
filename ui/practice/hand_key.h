#pragma once

// A Morse key worked on the keyboard and the mouse of a key area, as 发报练习
// and 模拟比赛 offer it: with "手键" Space or the left mouse button held is a
// straight key (so are the paddle keys); with "自动键 A" or "自动键 B" Left Ctrl
// or "[" is the dit paddle and Right Ctrl or "]" the dah paddle (the left and
// right mouse buttons too), swapped on request, and the iambic keyer sends
// at the speed set.
//
// Keys repeated by the operating system are ignored, also where the repeat
// comes as a release and a press that are not marked as a repeat: a key let
// go counts as let go (at the time it was let go) only when it has not come
// down again within kKeyRepeatGapMs.
//
// The key tells its owner every edge it makes, in order and with the time it
// was made, and when its sound should go on or off; it reads the time from
// the owner's clock, and the owner calls advance() when nextChangeAt() falls
// due.

#include <functional>
#include <memory>
#include <optional>

#include "keyer/iambic_keyer.h"
#include "keyer/keying.h"

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QWidget;

namespace tinkvell::ui {

class SendingClock;

class HandKey final {
public:
    enum class Kind { Straight, IambicA, IambicB };

    // Told of each edge as it is made, and of the sound going on or off (a key let go only once
    // it is known not to be the system's key repeat).
    struct Listener final {
        std::function<void(const keyer::KeyEdge& edge)> edge;
        std::function<void(bool down)> sounding;
    };

    HandKey(const SendingClock& clock, Listener listener);
    ~HandKey();

    HandKey(const HandKey&) = delete;
    HandKey& operator=(const HandKey&) = delete;

    // The kind of key; a change lets go of every key held and ends the keyer at once.
    void setKind(Kind kind);
    [[nodiscard]] Kind kind() const noexcept { return m_kind; }

    // The keyer's speed in 字/分, taken when the keyer next starts.
    void setWpm(double wpm) noexcept { m_wpm = wpm; }

    // Whether the dit and dah paddles are swapped.
    void setSwapped(bool swapped) noexcept { m_swapped = swapped; }

    // A key pressed or released on the key area; false when it is none of the key's keys.
    bool key(const QKeyEvent& event);

    // A mouse button pressed or released on the key area.
    void mouse(const QMouseEvent& event);

    // Lets go of a key held back once it is due and brings the keyer up to now.
    void advance();

    // When advance() is next needed; nothing while the key has nothing to do by itself.
    [[nodiscard]] std::optional<double> nextChangeAt() const;

    // Lets go of every key and paddle held (the keyer finishes its element).
    void releaseKeys();

    // Ends the keyer at once, cutting an element under way.
    void stopKeyer();

    // Forgets every key held and the keyer, without edges; true when the key was busy.
    bool reset();

    // Whether a key or paddle is held or the keyer is sending.
    [[nodiscard]] bool busy() const noexcept
    {
        return m_straightSources != 0 || m_keyer != nullptr || m_heldBack.has_value();
    }

    // How long a key let go is held back to see whether it comes down again
    // at once. The system's key repeat sends a release and a press together;
    // under load the press can reach the window a few milliseconds after the
    // release, with neither marked as a repeat. The sound stops this much
    // after the key is let go; the edge keeps the key's own time.
    static constexpr double kKeyRepeatGapMs = 10;

private:
    // A key of the keyboard as the key tells keys apart.
    struct KeyId final {
        int key = 0;
        bool rightControl = false;
        bool operator==(const KeyId&) const = default;
    };

    // A key let go that may yet turn out to be the system's key repeat.
    struct HeldBackRelease final {
        KeyId key;
        double atMs = 0;
        std::optional<keyer::Paddle> paddle; // the paddle it lets go, else a straight-key input
        unsigned source = 0;                 // the straight-key input it lets go
    };

    void settleRelease();
    void straightKey(unsigned source, bool down, double atMs);
    void paddle(keyer::Paddle paddle, bool pressed, double atMs);
    void keyerChanged();
    void takeKeyerEdges();
    void edge(double atMs, bool down);
    [[nodiscard]] keyer::Paddle sideOf(keyer::Paddle paddle) const noexcept;

    const SendingClock& m_clock;
    Listener m_listener;
    Kind m_kind = Kind::Straight;
    double m_wpm = 15;
    bool m_swapped = false;
    unsigned m_straightSources = 0;              // straight-key inputs held (one bit each)
    std::optional<HeldBackRelease> m_heldBack;   // let go less than kKeyRepeatGapMs ago
    std::unique_ptr<keyer::IambicKeyer> m_keyer; // with "自动键 A/B"
    std::size_t m_keyerEdgesTaken = 0;
};

// Makes `area` the key's area: a raised panel, named "电键" for assistive technology, that takes
// the focus by click and Tab.
void setUpKeyArea(QLabel* area);

// Lights the key area while the key is down, as a lamp on a real key would.
void lightKeyArea(QWidget* area, bool down);

} // namespace tinkvell::ui
