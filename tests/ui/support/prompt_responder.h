#pragma once

// Test support for the windows: answering the program's modal PromptBoxes and
// finding controls by name.
//
// PromptResponder answers the next real modal message boxes. Create it with
// the answers to give, in order, then run the code that shows the boxes; the
// boxes block in their own event loop, the responder finds each one through
// QApplication::activeModalWidget() (polling with a timer), records it and
// clicks the chosen button. When the triggering call returns, shown() lists
// every box that appeared (empty: no box was shown). A box beyond the answers
// given is recorded, dismissed with its escape button and counted in
// unexpected(), so a test never hangs on it.
//
//   PromptResponder responder({QMessageBox::No});
//   form6->close();                                  // the title-bar close
//   QCOMPARE(responder.shown().size(), 1);
//   const ShownPrompt& box = responder.shown().front();
//   QCOMPARE(box.title, u"提示"_s);
//   QCOMPARE(box.text, u"确定要关闭窗体吗？"_s);
//   QCOMPARE(box.icon, QMessageBox::Question);
//   QCOMPARE(box.defaultButton, QMessageBox::Yes);
//   QCOMPARE(responder.unexpected(), 0);
//
// TINKVELL_FIND_CONTROL declares a pointer to a named child of a window and
// fails the test, listing the names that do exist, when there is none:
//
//   TINKVELL_FIND_CONTROL(QPlainTextEdit, text1, form1, "Text1");
//   TINKVELL_FIND_WINDOW(Form6, form6, manager, WindowId::Form6);

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>

#include "ui/framework/window_manager.h"

namespace tinkvell::test {

// What one message box looked like when it was answered.
struct ShownPrompt final {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons; // in the order they are laid out
    QStringList buttonTexts;                    // same order, as displayed (with any '&')
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    Qt::WindowModality modality = Qt::NonModal;
    QMessageBox::StandardButton answeredWith = QMessageBox::NoButton;
};

class PromptResponder final : public QObject {
    Q_OBJECT

public:
    explicit PromptResponder(QList<QMessageBox::StandardButton> answers, QObject* parent = nullptr);

    // Every box answered so far, in order.
    [[nodiscard]] const QList<ShownPrompt>& shown() const noexcept { return m_shown; }

    // The texts of the boxes shown, in order.
    [[nodiscard]] QStringList texts() const;

    // Boxes that appeared after all answers were used.
    [[nodiscard]] int unexpected() const noexcept { return m_unexpected; }

private:
    void poll();

    QList<QMessageBox::StandardButton> m_answers;
    QList<ShownPrompt> m_shown;
    QPointer<QMessageBox> m_lastAnswered;
    int m_unexpected = 0;
    QTimer m_timer;
};

// The object names of the children of `parent`, for failure messages.
[[nodiscard]] QString childNames(const QObject* parent);

// The failure message for a missing control.
[[nodiscard]] QByteArray missingControl(const QObject* parent, const char* type, const char* name);

} // namespace tinkvell::test

// Declares `Type* var` as the child of `parent` named `name`; fails the test when there is none.
#define TINKVELL_FIND_CONTROL(Type, var, parent, name)                                             \
    auto* var = (parent)->findChild<Type*>(QStringLiteral(name));                                  \
    QVERIFY2(var != nullptr, ::tinkvell::test::missingControl((parent), #Type, name).constData())

// Declares `Type* var` as the created window `id` of `manager`; fails the test when it is not
// created.
#define TINKVELL_FIND_WINDOW(Type, var, manager, id)                                               \
    auto* var = (manager).windowAs<Type>(id);                                                      \
    QVERIFY2(var != nullptr, qPrintable(::tinkvell::ui::windowName(id) +                           \
                                        QStringLiteral(" is not created as " #Type)))
