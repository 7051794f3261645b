#pragma once

// The maker's details, chosen when the program is built (CMake cache variables
// TINKVELL_MAKER_NAME, TINKVELL_MAKER_QQ and TINKVELL_QQ_GROUPS), and their
// placement into texts that name them.

#include <QString>

namespace tinkvell::ui {

struct MakerDetails final {
    QString name;   // the maker's name
    QString qq;     // the maker's QQ number
    QString groups; // the QQ user-group numbers
};

// The text shown where a detail is empty.
inline constexpr auto kNoneYet = u"暂无";

// The details this program was built with.
[[nodiscard]] MakerDetails makerDetails();

// The value without surrounding spaces, or "暂无" when nothing is left.
[[nodiscard]] QString orNoneYet(const QString& value);

// The text with {{MAKER_NAME}}, {{MAKER_QQ}} and {{QQ_GROUPS}} replaced by the details (or "暂无").
[[nodiscard]] QString fillMakerDetails(QString text, const MakerDetails& details);

} // namespace tinkvell::ui
