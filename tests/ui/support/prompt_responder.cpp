#include "tests/ui/support/prompt_responder.h"

#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

namespace tinkvell::test {

namespace {

// Polling interval of the responder, in milliseconds.
constexpr int kPollInterval = 5;

// The box as the user saw it.
ShownPrompt describe(const QMessageBox& box)
{
    ShownPrompt prompt;
    prompt.title = box.windowTitle();
    prompt.text = box.text();
    prompt.icon = box.icon();
    for (QAbstractButton* button : box.buttons()) {
        prompt.buttons.append(box.standardButton(button));
        prompt.buttonTexts.append(button->text());
    }
    if (box.defaultButton() != nullptr) {
        prompt.defaultButton = box.standardButton(box.defaultButton());
    }
    if (box.escapeButton() != nullptr) {
        prompt.escapeButton = box.standardButton(box.escapeButton());
    }
    prompt.modality = box.windowModality();
    return prompt;
}

} // namespace

PromptResponder::PromptResponder(QList<QMessageBox::StandardButton> answers, QObject* parent)
    : QObject(parent), m_answers(std::move(answers))
{
    connect(&m_timer, &QTimer::timeout, this, &PromptResponder::poll);
    m_timer.start(kPollInterval);
}

QStringList PromptResponder::texts() const
{
    QStringList texts;
    for (const ShownPrompt& prompt : m_shown) {
        texts.append(prompt.text);
    }
    return texts;
}

void PromptResponder::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box == m_lastAnswered || !box->isVisible()) {
        return;
    }
    m_lastAnswered = box;
    ShownPrompt prompt = describe(*box);
    QAbstractButton* button = nullptr;
    if (m_shown.size() < m_answers.size()) {
        prompt.answeredWith = m_answers.at(m_shown.size());
        button = box->button(prompt.answeredWith);
    } else {
        ++m_unexpected;
        button = box->escapeButton();
        prompt.answeredWith =
            button != nullptr ? box->standardButton(button) : QMessageBox::NoButton;
    }
    if (button == nullptr) {
        prompt.answeredWith = QMessageBox::NoButton;
    }
    m_shown.append(prompt);
    if (button != nullptr) {
        button->click();
    } else {
        box->reject();
    }
}

QString childNames(const QObject* parent)
{
    QStringList names;
    for (const QObject* child : parent->findChildren<QObject*>()) {
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(u"qt_")) {
            names.append(child->objectName());
        }
    }
    return names.join(u", ");
}

QByteArray missingControl(const QObject* parent, const char* type, const char* name)
{
    return QStringLiteral("%1 has no %2 named \"%3\"; it has: %4")
        .arg(parent->objectName(), QString::fromLatin1(type), QString::fromLatin1(name),
             childNames(parent))
        .toUtf8();
}

} // namespace tinkvell::test
