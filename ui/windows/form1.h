#pragma once

// The usage notice shown at start. Accepting it opens the main menu and hides
// the notice; closing it before accepting ends the program. The user cannot
// move it: where the platform lets a window be dragged, it returns to its
// place. A platform that keeps putting it at one other place (a tiling window
// manager, say) is given its way after a few tries instead of being fought.

#include <optional>

#include <QPoint>

#include "ui/framework/managed_window.h"

class QLabel;
class QPlainTextEdit;

namespace tinkvell::ui {

class KitButton;

class Form1 final : public ManagedWindow {
    Q_OBJECT

public:
    explicit Form1(WindowManager& manager);

protected:
    void titleBarClose() override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void accept();
    void returnToPlace();

    QLabel* m_Label1 = nullptr;
    QPlainTextEdit* m_Text1 = nullptr;
    KitButton* m_jcbutton1 = nullptr;

    std::optional<QPoint> m_place; // where the window stays once shown
    QPoint m_lastForeign;          // the last place the window was moved to from outside
    int m_insisted = 0;            // times in a row it was moved to that same place
};

} // namespace tinkvell::ui
