#pragma once

// The side panel (Form9) beside the translation window (Form2): what the
// translation window's panel button "jcbutton10" and the panel's own
// title-bar close do. The button's tag holds the panel state, "0" while the
// panel is closed or hidden and "1" while it is shown. Opening slides the
// translation window to the left and puts the panel to its right; hiding
// slides it back; closing the panel puts the translation window's left edge
// at a fixed place. Positions are the windows' outer (frame) positions. The
// panel beside the translation window and the translation window at its
// fixed place are moved just enough to stay on the screen where they would
// leave it; the slides themselves move by exactly their distance.

#include <QString>

class QWidget;

namespace tinkvell::ui {

class KitButton;
class WindowManager;

namespace side_panel {
// The translation window's slide when the panel opens or hides.
inline constexpr int kSlideTwips = 3000;
// The panel's left edge from the translation window's left edge.
inline constexpr int kPanelOffsetTwips = 8460;
// The translation window's left edge after the panel's title-bar close.
inline constexpr int kClosedLeftTwips = 6200;
inline constexpr auto kStateHidden = u"0"; // panel closed or hidden
inline constexpr auto kStateShown = u"1";  // panel shown
inline constexpr auto kToggleName = "jcbutton10";
} // namespace side_panel

// True when the state reads as a number other than zero; any other text counts as zero.
[[nodiscard]] bool panelStateIsShown(const QString& state);

// The warning shown when the panel cannot be made.
[[nodiscard]] QString panelUnavailableText();

// A window's outer left edge, in twips.
[[nodiscard]] int leftTwips(const QWidget& window);

// Moves a window's outer left edge to the place in twips; its top stays.
void setLeftTwips(QWidget& window, int left);

// The panel button of the translation window was pressed. State zero: slide
// the translation window left, put the panel beside it, show the panel,
// state "1"; when the panel cannot be made, warn and change nothing.
// Otherwise: state "0", hide the panel, slide the translation window back.
void togglePanel(WindowManager& manager, KitButton& toggle);

// The panel was closed from its title bar: close it, put the translation
// window's left edge back (creating that window hidden if it is closed) and
// set the state to "0".
void closePanelFromTitleBar(WindowManager& manager);

} // namespace tinkvell::ui
