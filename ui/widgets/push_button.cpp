#include "ui/widgets/push_button.h"

#include <QKeyEvent>

namespace tinkvell::ui {

bool isPlainEnter(const QKeyEvent& event)
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others =
        event.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    return enter && others == Qt::NoModifier;
}

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event)
{
    if (isPlainEnter(*event)) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace tinkvell::ui
