#pragma once

// The cipher-methods reference: a title, the cipher article in an editable
// box and a "返回" button that hides the window. Edits last while the window
// is only hidden.

#include "ui/framework/managed_window.h"

class QLabel;
class QPlainTextEdit;

namespace tinkvell::ui {

class KitButton;

class Form4 final : public ManagedWindow {
    Q_OBJECT

public:
    explicit Form4(WindowManager& manager);

private:
    QLabel* m_Label1 = nullptr;
    QPlainTextEdit* m_Text1 = nullptr;
    KitButton* m_jcbutton1 = nullptr;
};

} // namespace tinkvell::ui
