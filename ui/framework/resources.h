#pragma once

// The files compiled into the program from resources/tinkvell.qrc.

#include <QString>

namespace tinkvell::ui {

namespace resource {
inline constexpr auto kNotice = ":/tinkvell/notice.txt";
inline constexpr auto kMorseReference = ":/tinkvell/morse_reference.txt";
inline constexpr auto kCipherMethods = ":/tinkvell/cipher_methods.txt";
inline constexpr auto kMainMenuPicture = ":/tinkvell/main_menu.svg";
inline constexpr auto kProgramIcon = ":/tinkvell/tinkvell.svg";
} // namespace resource

// Registers the compiled-in files; needed once because they live in a static library.
void ensureResources();

// A compiled-in UTF-8 text file; empty when missing.
[[nodiscard]] QString resourceText(const QString& path);

// The usage notice with the maker's details filled in.
[[nodiscard]] QString noticeText();

} // namespace tinkvell::ui
