#pragma once

// A stand-in window for lifecycle tests: a managed window with one editable
// text box "T1", registered under any window name. It shows whether the
// manager keeps a window's contents (hide, show) or starts it afresh (close).
//
//   registerStubWindows(manager, {WindowId::Form2, WindowId::Form3});
//   manager.show(WindowId::Form2)->findChild<QPlainTextEdit*>("T1")->setPlainText("abc");

#include <initializer_list>

#include "ui/framework/managed_window.h"

class QPlainTextEdit;

namespace tinkvell::test {

class StubWindow final : public ui::ManagedWindow {
    Q_OBJECT

public:
    StubWindow(ui::WindowManager& manager, ui::WindowId id);

    [[nodiscard]] QPlainTextEdit* textBox() const noexcept { return m_T1; }

private:
    QPlainTextEdit* m_T1 = nullptr;
};

// Registers a StubWindow factory for each window.
void registerStubWindows(ui::WindowManager& manager, std::initializer_list<ui::WindowId> ids);

// The text of a window's "T1" box; a null string when the window or the box is missing.
[[nodiscard]] QString stubText(const ui::WindowManager& manager, ui::WindowId id);

} // namespace tinkvell::test
