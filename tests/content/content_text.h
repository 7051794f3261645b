#pragma once

// Small readers for the resource texts (notice, Morse reference, cipher
// methods), shared by the content tests. The texts are UTF-8 with LF line ends.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinkvell::content_test {

// The whole text of one file in the resources directory; empty if it cannot be read.
[[nodiscard]] std::string readResource(std::string_view fileName);

// The lines of a text split at '\n', without the line ends.
[[nodiscard]] std::vector<std::string> splitLines(std::string_view text);

// The fields of a table line: the pieces between runs of two or more spaces.
[[nodiscard]] std::vector<std::string> splitFields(std::string_view line);

// The lines after the line equal to `heading`, up to the next empty line;
// nullopt when no line equals `heading`.
[[nodiscard]] std::optional<std::vector<std::string>>
sectionBody(const std::vector<std::string>& lines, std::string_view heading);

// The value of the first line written "key：value" (full-width colon), spaces removed.
[[nodiscard]] std::optional<std::string> findValue(const std::vector<std::string>& lines,
                                                   std::string_view key);

// An article code ("·" U+00B7 for a dot, "—" U+2014 for a dash, single spaces
// between letters) rewritten with '.' and '-'; nullopt for any other character.
[[nodiscard]] std::optional<std::string> toAsciiPattern(std::string_view code);

// The code points of a UTF-8 text; nullopt when it is not valid UTF-8.
[[nodiscard]] std::optional<std::u32string> decodeUtf8(std::string_view text);

// Columns the text takes in a Chinese font: one per ASCII character, two for any other.
[[nodiscard]] std::size_t displayWidth(std::string_view text);

// An ASCII text as UTF-16, for the libraries' interfaces.
[[nodiscard]] std::u16string widenAscii(std::string_view text);

// A UTF-16 text of ASCII characters as a narrow string; other characters become '?'.
[[nodiscard]] std::string narrowAscii(std::u16string_view text);

} // namespace tinkvell::content_test
