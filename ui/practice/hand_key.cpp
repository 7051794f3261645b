#include "ui/practice/hand_key.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "ui/practice/sending_clock.h"

namespace tinkvell::ui {

namespace {

// The straight-key inputs, one bit each: any of them held keeps the key down.
constexpr unsigned kSpaceBar = 1U << 0U;
constexpr unsigned kDitKeys = 1U << 1U;
constexpr unsigned kDahKeys = 1U << 2U;
constexpr unsigned kMouseButton = 1U << 3U;

// Right Ctrl as the platforms tell it apart from Left Ctrl: the X11 key sym
// and key code (also Wayland's), and the Windows virtual key and extended scan code.
constexpr quint32 kX11RightControlSym = 0xffe4;
constexpr quint32 kX11RightControlCode = 105;
constexpr quint32 kWindowsRightControlKey = 0xa3;
constexpr quint32 kWindowsRightControlScan = 0x11d;

bool isRightControl(const QKeyEvent& event)
{
    return event.nativeVirtualKey() == kX11RightControlSym ||
           event.nativeVirtualKey() == kWindowsRightControlKey ||
           event.nativeScanCode() == kX11RightControlCode ||
           event.nativeScanCode() == kWindowsRightControlScan;
}

} // namespace

HandKey::HandKey(const SendingClock& clock, Listener listener)
    : m_clock(clock), m_listener(std::move(listener))
{
}

HandKey::~HandKey() = default;

void HandKey::setKind(Kind kind)
{
    releaseKeys();
    stopKeyer();
    m_kind = kind;
}

keyer::Paddle HandKey::sideOf(keyer::Paddle paddle) const noexcept
{
    if (!m_swapped) {
        return paddle;
    }
    return paddle == keyer::Paddle::Dit ? keyer::Paddle::Dah : keyer::Paddle::Dit;
}

bool HandKey::key(const QKeyEvent& event)
{
    const bool pressed = event.type() == QEvent::KeyPress;
    std::optional<keyer::Paddle> paddleKey;
    switch (event.key()) {
    case Qt::Key_Space:
        break;
    case Qt::Key_Control:
        paddleKey = isRightControl(event) ? keyer::Paddle::Dah : keyer::Paddle::Dit;
        break;
    case Qt::Key_BracketLeft:
        paddleKey = keyer::Paddle::Dit;
        break;
    case Qt::Key_BracketRight:
        paddleKey = keyer::Paddle::Dah;
        break;
    default:
        return false;
    }
    const KeyId id{event.key(), event.key() == Qt::Key_Control && isRightControl(event)};
    if (m_heldBack && m_heldBack->key == id) {
        // Down again at once: the system's key repeat, and the key was held all along. (A
        // second release of it changes nothing.)
        if (pressed) {
            m_heldBack.reset();
        }
        return true;
    }
    // The system repeats only the key pressed last, so another key's event
    // tells that the key held back was let go.
    settleRelease();
    if (event.isAutoRepeat()) {
        return true;
    }
    HeldBackRelease release{.key = id, .atMs = m_clock.nowMs(), .paddle = {}, .source = 0};
    if (!paddleKey) {
        if (m_kind != Kind::Straight) {
            return true;
        }
        release.source = kSpaceBar;
    } else {
        const keyer::Paddle side = sideOf(*paddleKey);
        if (m_kind == Kind::Straight) {
            release.source = side == keyer::Paddle::Dit ? kDitKeys : kDahKeys;
        } else {
            release.paddle = side;
        }
    }
    if (!pressed) {
        m_heldBack = release;
    } else if (release.paddle) {
        paddle(*release.paddle, true, release.atMs);
    } else {
        straightKey(release.source, true, release.atMs);
    }
    return true;
}

void HandKey::mouse(const QMouseEvent& event)
{
    const bool pressed = event.type() != QEvent::MouseButtonRelease;
    settleRelease();
    const double now = m_clock.nowMs();
    if (m_kind == Kind::Straight) {
        if (event.button() == Qt::LeftButton) {
            straightKey(kMouseButton, pressed, now);
        }
        return;
    }
    if (event.button() == Qt::LeftButton || event.button() == Qt::RightButton) {
        paddle(sideOf(event.button() == Qt::LeftButton ? keyer::Paddle::Dit : keyer::Paddle::Dah),
               pressed, now);
    }
}

void HandKey::settleRelease()
{
    if (!m_heldBack) {
        return;
    }
    const HeldBackRelease release = *m_heldBack;
    m_heldBack.reset();
    if (release.paddle) {
        paddle(*release.paddle, false, release.atMs);
    } else {
        straightKey(release.source, false, release.atMs);
    }
}

void HandKey::advance()
{
    if (m_heldBack && m_clock.nowMs() >= m_heldBack->atMs + kKeyRepeatGapMs) {
        settleRelease(); // which brings the keyer up to now
        return;
    }
    keyerChanged();
}

std::optional<double> HandKey::nextChangeAt() const
{
    if (m_heldBack) {
        return m_heldBack->atMs + kKeyRepeatGapMs; // the keyer waits for it
    }
    if (m_keyer) {
        return m_keyer->nextChangeAt();
    }
    return std::nullopt;
}

void HandKey::edge(double atMs, bool down)
{
    if (m_listener.edge) {
        m_listener.edge({atMs, down});
    }
}

void HandKey::straightKey(unsigned source, bool down, double atMs)
{
    const bool wasDown = m_straightSources != 0;
    m_straightSources = down ? (m_straightSources | source) : (m_straightSources & ~source);
    const bool isDown = m_straightSources != 0;
    if (isDown != wasDown) {
        edge(atMs, isDown);
        if (m_listener.sounding) {
            m_listener.sounding(isDown);
        }
    }
}

void HandKey::paddle(keyer::Paddle paddle, bool pressed, double atMs)
{
    if (!m_keyer && pressed) {
        m_keyer = std::make_unique<keyer::IambicKeyer>(
            m_kind == Kind::IambicB ? keyer::IambicMode::B : keyer::IambicMode::A, m_wpm);
        m_keyerEdgesTaken = 0;
    }
    if (m_keyer) {
        m_keyer->setPaddle(paddle, pressed, atMs);
    }
    keyerChanged();
}

void HandKey::keyerChanged()
{
    if (!m_keyer) {
        return;
    }
    // Not past a paddle held back: its release, if it is one, takes effect when it was let go.
    const double now = m_clock.nowMs();
    m_keyer->advance(m_heldBack ? std::min(now, m_heldBack->atMs) : now);
    takeKeyerEdges();
    if (m_listener.sounding) {
        m_listener.sounding(m_keyer->keyDown());
    }
    // An idle keyer is made again at the next press, with the speed and mode then chosen.
    if (!m_keyer->nextChangeAt()) {
        m_keyer.reset();
    }
}

void HandKey::takeKeyerEdges()
{
    const keyer::KeyTimeline& sent = m_keyer->edges();
    for (; m_keyerEdgesTaken < sent.size(); ++m_keyerEdgesTaken) {
        edge(sent[m_keyerEdgesTaken].at, sent[m_keyerEdgesTaken].down);
    }
}

void HandKey::releaseKeys()
{
    settleRelease();
    const double now = m_clock.nowMs();
    if (m_straightSources != 0) {
        m_straightSources = 0;
        edge(now, false);
        if (m_listener.sounding) {
            m_listener.sounding(false);
        }
    }
    if (m_keyer) {
        m_keyer->setPaddle(keyer::Paddle::Dit, false, now);
        m_keyer->setPaddle(keyer::Paddle::Dah, false, now);
    }
    keyerChanged();
}

void HandKey::stopKeyer()
{
    if (!m_keyer) {
        return;
    }
    const double now = m_clock.nowMs();
    m_keyer->advance(now);
    takeKeyerEdges();
    if (m_keyer->keyDown()) {
        edge(now, false); // the element under way is cut short
    }
    m_keyer.reset();
    if (m_listener.sounding) {
        m_listener.sounding(false);
    }
}

void setUpKeyArea(QLabel* area)
{
    area->setAlignment(Qt::AlignCenter);
    area->setFrameShape(QFrame::Panel);
    area->setFrameShadow(QFrame::Raised);
    area->setLineWidth(2);
    area->setFocusPolicy(Qt::StrongFocus);
    area->setAutoFillBackground(true);
    area->setAccessibleName(QString::fromUtf16(u"电键"));
    lightKeyArea(area, false);
}

void lightKeyArea(QWidget* area, bool down)
{
    area->setBackgroundRole(down ? QPalette::Highlight : QPalette::Button);
    area->setForegroundRole(down ? QPalette::HighlightedText : QPalette::ButtonText);
}

bool HandKey::reset()
{
    m_heldBack.reset();
    const bool wasBusy = m_keyer != nullptr || m_straightSources != 0;
    m_straightSources = 0;
    m_keyer.reset();
    return wasBusy;
}

} // namespace tinkvell::ui
