#pragma once

// Checks shared by the window tests: the frame of a fixed-size window, its
// place in the middle of the screen, and one row of a control table (place,
// size and font of a named control).
//
// Each check fails the current test at its first difference and then returns
// false (or nullptr); the test returns at once:
//
//   ManagedWindow* window = m_manager->show(WindowId::Form3);
//   if (!tinkvell::test::verifyFixedFrame(window, u"摩尔斯电码表"_s, QSize(638, 421)) ||
//       !tinkvell::test::verifyCentredOnScreen(window)) {
//       return;
//   }
//   QWidget* label = tinkvell::test::verifiedControl(window, u"Label1"_s,
//                                                    QRect(200, 8, 257, 41), {u"宋体"_s, 26.25});
//   if (label == nullptr) {
//       return;
//   }

#include <QRect>
#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

namespace tinkvell::test {

// A control's font as its table gives it.
struct TableFont final {
    QString family;
    double points = 0; // 0: the font is not checked
    bool bold = false;
};

// The window's caption, an inside size that is also its minimum and maximum
// size, a title bar with a close button and neither a minimise nor a maximise
// button; false after failing the current test.
[[nodiscard]] bool verifyFixedFrame(const QWidget* window, const QString& caption, QSize inside);

// The window in the middle of the primary screen's available area, as near
// as whole pixels allow (at most half a pixel off in each direction); false
// after failing the current test.
[[nodiscard]] bool verifyCentredOnScreen(const QWidget* window);

// The child of `window` named `name`, checked for its geometry in pixels and
// its font family, point size and boldness; nullptr after failing the
// current test.
[[nodiscard]] QWidget* verifiedControl(const QWidget* window, const QString& name, QRect pixels,
                                       const TableFont& font);

// Clicks `button` and answers the file dialog it opens with `path`, typed
// into the dialog's name box as a user would (the dialog's view of the
// folder, which a busy machine may still be filling, is not waited for);
// false when no dialog took the path.
[[nodiscard]] bool chooseInFileDialog(QPushButton* button, const QString& path);

} // namespace tinkvell::test

// Runs a check of this file and returns from the test function when it failed.
#define TINKVELL_CHECK(check)                                                                      \
    do {                                                                                           \
        if (!(check))                                                                              \
            return;                                                                                \
    } while (false)
