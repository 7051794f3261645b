#pragma once

// Keeping windows on the screen. The translation window and the side panel
// have fixed places, and the panel is put beside the translation window; on a
// small screen or at a large scale factor such a place can leave part of the
// window (its buttons, its title bar) outside the screen. A window keeps its
// place wherever it fits; where it would leave the screen's available area it
// is moved just enough to fit, and a window larger than the area is put at
// the area's top-left corner, so that its title bar stays reachable.

#include <QPoint>
#include <QRect>

class QWidget;

namespace tinkvell::ui {

// The top-left corner for `frame` that keeps it inside `available`, moving it as little as can be.
[[nodiscard]] QPoint fittedTopLeft(const QRect& frame, const QRect& available);

// Moves a window (its outer frame) into the available area of the screen its
// frame is centred on (the primary screen when none); unchanged where it fits.
void fitOnScreen(QWidget& window);

} // namespace tinkvell::ui
