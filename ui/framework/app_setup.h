#pragma once

// What the program sets up once at start, before its first window.

#include <array>

#include <QIcon>

class QApplication;
class QCoreApplication;

namespace tinkvell::ui {

namespace detail {

// A family name the windows use and the installed families that stand in for it, best first.
struct FontStandIn final {
    const char* family;
    std::array<const char*, 3> substitutes;
};

inline constexpr std::array kFontStandIns = {
    FontStandIn{"宋体", {"AR PL UMing CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}},
    FontStandIn{"SimSun", {"AR PL UMing CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}},
    FontStandIn{"楷体", {"AR PL UKai CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}},
    FontStandIn{"KaiTi", {"AR PL UKai CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}},
};

} // namespace detail

// Lets "宋体"/"SimSun" and "楷体"/"KaiTi" resolve to the installed Song and Kai fonts.
void installFontSubstitutions();

// Installs Qt's Chinese translation of its standard dialogs and buttons; false when not found.
bool installQtTranslation(QCoreApplication& app);

// The program's icon.
[[nodiscard]] QIcon programIcon();

// Everything above, plus the application's name and icon.
void setUpApplication(QApplication& app);

} // namespace tinkvell::ui
