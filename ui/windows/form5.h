#pragma once

// The author window: the maker's name, QQ number and QQ groups from the build
// settings, a line inviting questions, and a "关闭" button that hides it.

#include <QString>

#include "ui/framework/build_settings.h"
#include "ui/framework/managed_window.h"

class QLabel;
class QPushButton;

namespace tinkvell::ui {

// The texts of the author window's detail labels.
struct AuthorTexts final {
    QString name;      // the maker's name
    QString messenger; // the maker's QQ number, then the name in brackets
    QString groups;    // "QQ群：" and the group numbers
};

// The detail labels' texts for the maker's details; an empty detail shows "暂无".
[[nodiscard]] AuthorTexts authorTexts(const MakerDetails& details);

class Form5 final : public ManagedWindow {
    Q_OBJECT

public:
    explicit Form5(WindowManager& manager);

private:
    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_Label3 = nullptr;
    QLabel* m_Label4 = nullptr;
    QLabel* m_Label6 = nullptr;
    QLabel* m_Label5 = nullptr;
    QPushButton* m_Command1 = nullptr;
};

} // namespace tinkvell::ui
