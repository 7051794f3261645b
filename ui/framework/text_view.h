#pragma once

// The bridge from Qt's strings to the pure libraries, which take UTF-16 text
// as std::u16string_view.

#include <cstddef>
#include <string_view>

#include <QString>
#include <QStringView>

namespace tinkvell::ui {

// The string's UTF-16 units without a copy; valid while `text` lives unchanged.
[[nodiscard]] inline std::u16string_view u16View(const QString& text) noexcept
{
    const QStringView view(text);
    return {view.utf16(), static_cast<std::size_t>(view.size())};
}

} // namespace tinkvell::ui
