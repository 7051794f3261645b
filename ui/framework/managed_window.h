#pragma once

// Base of every window the WindowManager owns. It knows its manager and its
// name, sets up the frame (caption, fixed inside size, no minimise or
// maximise button) and places the window. A close from the title bar never
// closes the widget directly: it calls titleBarClose(), which by default asks
// the manager to close this window and does nothing else. It also wires the
// buttons every window has: one that shows another window, one that hides
// this window (copying a box to the clipboard is copyOnClick() in
// ui/widgets/controls.h, beside the boxes).

#include <QWidget>

#include "ui/framework/window_id.h"

class QAbstractButton;

namespace tinkvell::ui {

class WindowManager;

// The border of a window.
enum class FrameKind {
    FixedSingle, // normal title bar with only a close button, fixed size
    ToolWindow,  // thin title bar with only a close button, fixed size, not in the task bar
};

class ManagedWindow : public QWidget {
    Q_OBJECT

public:
    ManagedWindow(WindowManager& manager, WindowId id);

    [[nodiscard]] WindowId windowId() const noexcept { return m_id; }
    [[nodiscard]] WindowManager& manager() const noexcept { return m_manager; }

protected:
    // Caption, inside size in twips and border of the window.
    void setUpFrame(const QString& caption, int widthTwips, int heightTwips,
                    FrameKind frame = FrameKind::FixedSingle);

    // Centres the window's inside on the available area of the primary screen.
    void centreOnScreen();

    // Puts the window's outer top-left corner at the given place, in twips,
    // moved just enough to stay on the screen where it would not fit there.
    void moveToTwips(int left, int top);

    // A click on the button shows the window (creating it if needed).
    void showOnClick(QAbstractButton* button, WindowId target);

    // A click on the button hides this window; it keeps everything typed into it.
    void hideOnClick(QAbstractButton* button);

    // The user closed the window from its title bar. Default: close this window.
    virtual void titleBarClose();

    void closeEvent(QCloseEvent* event) final;
    // The first show fits the window on the screen again, with its frame now known.
    void showEvent(QShowEvent* event) override;

private:
    WindowManager& m_manager;
    WindowId m_id;
    bool m_shownBefore = false;
};

} // namespace tinkvell::ui
