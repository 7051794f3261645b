#include "ui/widgets/prompt_box.h"

#include <QMessageBox>

namespace tinkvell::ui {

namespace {

// Shows a program-modal box and returns the button that closed it.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButton first,
                                QMessageBox::StandardButton second)
{
    QMessageBox box(icon, PromptBox::title(), text, first | second, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(first);
    box.setEscapeButton(second);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace

QString PromptBox::title() { return QStringLiteral("提示"); }

void PromptBox::warning(QWidget* parent, const QString& text)
{
    ask(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Cancel);
}

bool PromptBox::question(QWidget* parent, const QString& text)
{
    return ask(parent, QMessageBox::Question, text, QMessageBox::Yes, QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace tinkvell::ui
