#pragma once

// The main menu: a picture with five kit buttons along its bottom and an
// "作者" button, each showing one window, and the "听音练习", "发报练习",
// "听码识别", "学习记录" and "模拟比赛" buttons in the free bottom row. Closing it asks first; Yes
// closes every window and so ends the program.

#include "ui/framework/managed_window.h"

class QPushButton;

namespace tinkvell::ui {

class KitButton;
class PictureBox;

class Form6 final : public ManagedWindow {
    Q_OBJECT

public:
    explicit Form6(WindowManager& manager);

protected:
    void titleBarClose() override;

private:
    PictureBox* m_Image1 = nullptr;
    KitButton* m_jcbutton2 = nullptr;
    KitButton* m_jcbutton1 = nullptr;
    KitButton* m_jcbutton3 = nullptr;
    KitButton* m_jcbutton4 = nullptr;
    KitButton* m_jcbutton5 = nullptr;
    QPushButton* m_Command6 = nullptr;
    QPushButton* m_Command7 = nullptr;
    QPushButton* m_Command8 = nullptr;
    QPushButton* m_Command9 = nullptr;
    QPushButton* m_Command10 = nullptr;
    QPushButton* m_Command11 = nullptr;
};

} // namespace tinkvell::ui
