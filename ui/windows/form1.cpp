#include "ui/windows/form1.h"

#include <QLabel>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "ui/framework/resources.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// After the window has been moved to the same other place this many times in a
// row, that place is accepted.
constexpr int kMaxInsisted = 3;

} // namespace

Form1::Form1(WindowManager& manager) : ManagedWindow(manager, WindowId::Form1)
{
    setUpFrame(u"使用须知"_s, 7260, 4200);

    m_Label1 = addLabel(this, "Label1", {2160, 120, 4215, 495}, u"本产品使用须知："_s,
                        {.points = 18, .bold = true});
    m_Text1 = addTextBox(this, "Text1", {240, 600, 6615, 2895}, noticeText(), {.points = 12},
                         m_Label1->text(), Editing::ReadOnly);
    m_jcbutton1 = addKitButton(this, "jcbutton1", {1200, 3720, 4695, 375}, u"我接受且同意并继续"_s,
                               {.points = 11.25});

    connect(m_jcbutton1, &QPushButton::clicked, this, &Form1::accept);

    centreOnScreen();
}

void Form1::accept()
{
    manager().show(WindowId::Form6);
    manager().hide(WindowId::Form1);
}

void Form1::titleBarClose()
{
    manager().close(WindowId::Form1);
    manager().close(WindowId::Form6);
}

void Form1::showEvent(QShowEvent* event)
{
    ManagedWindow::showEvent(event);
    if (!m_place) {
        m_place = pos();
    }
}

void Form1::moveEvent(QMoveEvent* event)
{
    ManagedWindow::moveEvent(event);
    if (!m_place || !isVisible() || pos() == *m_place) {
        return;
    }
    m_insisted = pos() == m_lastForeign ? m_insisted + 1 : 1;
    m_lastForeign = pos();
    if (m_insisted >= kMaxInsisted) {
        m_place = pos();
        return;
    }
    QTimer::singleShot(0, this, &Form1::returnToPlace);
}

void Form1::returnToPlace()
{
    if (m_place && isVisible() && pos() != *m_place) {
        move(*m_place);
    }
}

} // namespace tinkvell::ui
