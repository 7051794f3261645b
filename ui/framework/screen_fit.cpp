#include "ui/framework/screen_fit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tinkvell::ui {

namespace {

// The start of a span of `length` moved as little as can be into [low, low + room).
int fittedStart(int start, int length, int low, int room)
{
    if (length >= room) {
        return low;
    }
    return std::clamp(start, low, low + room - length);
}

} // namespace

QPoint fittedTopLeft(const QRect& frame, const QRect& available)
{
    return {fittedStart(frame.x(), frame.width(), available.x(), available.width()),
            fittedStart(frame.y(), frame.height(), available.y(), available.height())};
}

void fitOnScreen(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QPoint fitted = fittedTopLeft(frame, screen->availableGeometry());
    if (fitted != frame.topLeft()) {
        // move() places the frame's corner.
        window.move(fitted);
    }
}

} // namespace tinkvell::ui
