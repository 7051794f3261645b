#pragma once

// The decryption window "解密区": a cipher text in the upper box, turned by
// reversal, rotation ("恺撒移位") or the rail fence into the lower box; the
// lower box can be copied back to chain transforms.

#include "ui/windows/transform_window.h"

class QLabel;

namespace tinkvell::ui {

class KitButton;

class Form8 final : public TransformWindow {
    Q_OBJECT

public:
    explicit Form8(WindowManager& manager);

private:
    QLabel* m_Label1 = nullptr;
    QLabel* m_Label4 = nullptr;
    KitButton* m_jcbutton6 = nullptr;
    QLabel* m_Label5 = nullptr;
    KitButton* m_jcbutton7 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_Label3 = nullptr;
    KitButton* m_jcbutton5 = nullptr;
    KitButton* m_jcbutton4 = nullptr;
    KitButton* m_jcbutton1 = nullptr;
    KitButton* m_jcbutton2 = nullptr;
    KitButton* m_jcbutton3 = nullptr;
};

} // namespace tinkvell::ui
