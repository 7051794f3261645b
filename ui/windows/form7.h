#pragma once

// The encryption window "明文加密": a plain text in the upper box, turned by
// reversal, rotation ("恺撒移位"), the rail fence or decimal to binary into the
// lower box; the lower box can be copied back to chain transforms.

#include "ui/windows/transform_window.h"

class QLabel;

namespace tinkvell::ui {

class KitButton;

class Form7 final : public TransformWindow {
    Q_OBJECT

public:
    explicit Form7(WindowManager& manager);

private:
    // "十进制转二进制": T2 := the binary digits of the whole number in T1.
    void decimalToBinaryInput();

    QLabel* m_Label1 = nullptr;
    QLabel* m_Label5 = nullptr;
    KitButton* m_jcbutton6 = nullptr;
    QLabel* m_Label4 = nullptr;
    KitButton* m_jcbutton7 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_Label3 = nullptr;
    KitButton* m_jcbutton8 = nullptr;
    KitButton* m_jcbutton5 = nullptr;
    KitButton* m_jcbutton1 = nullptr;
    KitButton* m_jcbutton2 = nullptr;
    KitButton* m_jcbutton3 = nullptr;
    KitButton* m_jcbutton4 = nullptr;
};

} // namespace tinkvell::ui
