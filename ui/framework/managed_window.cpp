#include "ui/framework/managed_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include "ui/framework/screen_fit.h"
#include "ui/framework/twips.h"
#include "ui/framework/window_manager.h"

namespace tinkvell::ui {

namespace {

// Window flags of each border: a title and a close button, nothing else.
Qt::WindowFlags frameFlags(FrameKind frame)
{
    const Qt::WindowFlags common = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    return (frame == FrameKind::ToolWindow ? Qt::Tool : Qt::Window) | common;
}

} // namespace

ManagedWindow::ManagedWindow(WindowManager& manager, WindowId id)
    : QWidget(nullptr), m_manager(manager), m_id(id)
{
    setObjectName(windowName(id));
}

void ManagedWindow::setUpFrame(const QString& caption, int widthTwips, int heightTwips,
                               FrameKind frame)
{
    setWindowFlags(frameFlags(frame));
    setWindowTitle(caption);
    setFixedSize(twipsSize(widthTwips, heightTwips));
}

void ManagedWindow::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    fitOnScreen(*this);
}

void ManagedWindow::moveToTwips(int left, int top)
{
    move(twipsToPixels(left), twipsToPixels(top));
    fitOnScreen(*this);
}

void ManagedWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownBefore) {
        m_shownBefore = true;
        fitOnScreen(*this);
    }
}

void ManagedWindow::showOnClick(QAbstractButton* button, WindowId target)
{
    connect(button, &QAbstractButton::clicked, this, [this, target] { m_manager.show(target); });
}

void ManagedWindow::hideOnClick(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, [this] { m_manager.hide(m_id); });
}

void ManagedWindow::titleBarClose() { m_manager.close(m_id); }

void ManagedWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    titleBarClose();
}

} // namespace tinkvell::ui
