#pragma once

// The plain push button of the windows ("作者", "关闭"): a QPushButton that,
// like the kit button, is pressed by Enter and Return as well as by Space
// while it has the focus. Qt presses a plain button on Enter only when it is
// a dialog's default button, and these windows are not dialogs.

#include <QPushButton>

class QKeyEvent;

namespace tinkvell::ui {

// True for Enter or Return pressed without modifiers (the keypad's own aside).
[[nodiscard]] bool isPlainEnter(const QKeyEvent& event);

class PushButton final : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(const QString& caption = {}, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tinkvell::ui
