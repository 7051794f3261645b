#include "tests/ui/support/stub_window.h"

#include <QPlainTextEdit>

#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"

namespace tinkvell::test {

StubWindow::StubWindow(ui::WindowManager& manager, ui::WindowId id) : ManagedWindow(manager, id)
{
    setUpFrame(ui::windowName(id), 3000, 2000);
    m_T1 = ui::addTextBox(this, "T1", {120, 120, 2700, 1500}, {}, {}, QStringLiteral("T1"));
    moveToTwips(1500 * static_cast<int>(ui::windowIndex(id)), 1500);
}

void registerStubWindows(ui::WindowManager& manager, std::initializer_list<ui::WindowId> ids)
{
    for (ui::WindowId id : ids) {
        manager.registerWindow(
            id, [id](ui::WindowManager& m) -> ui::ManagedWindow* { return new StubWindow(m, id); });
    }
}

QString stubText(const ui::WindowManager& manager, ui::WindowId id)
{
    const ui::ManagedWindow* window = manager.window(id);
    const auto* box =
        window != nullptr ? window->findChild<QPlainTextEdit*>(QStringLiteral("T1")) : nullptr;
    return box != nullptr ? box->toPlainText() : QString();
}

} // namespace tinkvell::test
