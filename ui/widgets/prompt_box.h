#pragma once

// The program's one message box, modal for the whole program, titled "提示".

#include <QString>

class QWidget;

namespace tinkvell::ui {

struct PromptBox final {
    PromptBox() = delete;

    // The title of every prompt box.
    static QString title();

    // An input complaint: exclamation icon, OK (default) and Cancel; both only dismiss the box.
    static void warning(QWidget* parent, const QString& text);

    // A question: question icon, Yes (default) and No. True when the answer is Yes.
    [[nodiscard]] static bool question(QWidget* parent, const QString& text);
};

} // namespace tinkvell::ui
