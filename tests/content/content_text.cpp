/*
 * Reads resource texts and breaks them into lines, table fields and headed sections. It also pulls
 * out "key：value" values, rewrites the article's Morse codes into '.'/'-' patterns, and converts
 * between UTF-8, UTF-32, UTF-16 and ASCII. The functions keep no state and share only the three
 * UTF-8 markers in detail. A typical path is readResource, then splitLines, then sectionBody or
 * findValue, with section lines going through splitFields and toAsciiPattern. displayWidth relies
 * on the strict decodeUtf8, so invalid text has width 0.
 */
#include "tests/content/content_text.h"

#include <fstream>
#include <iterator>

namespace tinkvell::content_test {

namespace detail {

// The markers are matched as UTF-8 byte sequences: kDot is two bytes, and kDash and
// kFullWidthColon are three bytes each, so callers advance by .size() rather than by one.
constexpr std::string_view kDot = "\u00B7";  // ·
constexpr std::string_view kDash = "\u2014"; // —
constexpr std::string_view kFullWidthColon = "\uFF1A";

} // namespace detail

std::string readResource(std::string_view fileName)
{
    // Binary mode keeps the bytes as stored; a file that cannot be opened leaves the stream
    // failed, so the iterator range is empty and so is the result.
    std::ifstream in(std::string(TINKVELL_RESOURCES_DIR) + "/" + std::string(fileName),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        // A text ending in '\n' gives no trailing empty line because the loop stops once text is
        // empty; "a\n\nb" gives "a", "", "b", and any '\r' stays in its line.
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> splitFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::string current;
    std::size_t i = 0;
    while (i < line.size()) {
        // A single space stays inside a field; only a run of two or more ends it, and the whole
        // run is skipped, so "?  ··——··  问号" gives three fields and a leading run adds no empty
        // field.
        if (line.substr(i, 2) == "  ") {
            while (i < line.size() && line[i] == ' ') {
                ++i;
            }
            if (!current.empty()) {
                fields.push_back(current);
                current.clear();
            }
            continue;
        }
        current += line[i++];
    }
    if (!current.empty()) {
        fields.push_back(current);
    }
    return fields;
}

std::optional<std::vector<std::string>> sectionBody(const std::vector<std::string>& lines,
                                                    std::string_view heading)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != heading) {
            continue;
        }
        std::vector<std::string> body;
        // Only the first line equal to heading counts; a heading on the last line or followed by
        // an empty line gives an empty body, not nullopt.
        for (std::size_t j = i + 1; j < lines.size() && !lines[j].empty(); ++j) {
            body.push_back(lines[j]);
        }
        return body;
    }
    return std::nullopt;
}

std::optional<std::string> findValue(const std::vector<std::string>& lines, std::string_view key)
{
    const std::string prefix = std::string(key) + std::string(detail::kFullWidthColon);
    for (const auto& line : lines) {
        if (line.starts_with(prefix)) {
            std::string value;
            // Every ASCII space in the value is dropped, so "key：1 2" gives "12".
            for (const char c : std::string_view(line).substr(prefix.size())) {
                if (c != ' ') {
                    value += c;
                }
            }
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> toAsciiPattern(std::string_view code)
{
    std::string pattern;
    while (!code.empty()) {
        if (code.starts_with(detail::kDot)) {
            pattern += '.';
            code.remove_prefix(detail::kDot.size());
        } else if (code.starts_with(detail::kDash)) {
            pattern += '-';
            code.remove_prefix(detail::kDash.size());
        } else if (code.front() == ' ') {
            pattern += ' ';
            code.remove_prefix(1);
        } else {
            return std::nullopt;
        }
    }
    return pattern;
}

std::optional<std::u32string> decodeUtf8(std::string_view text)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (cont & 0x3F);
        }
        // Indexed by sequence length: a two-byte form must encode at least 0x80, so C0 80, which
        // decodes to 0, is rejected as overlong.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt; // overlong form, beyond Unicode, or a surrogate
        }
        out += cp;
        i += length;
    }
    return out;
}

std::size_t displayWidth(std::string_view text)
{
    std::size_t width = 0;
    // "A·" counts 1 + 2 = 3 columns.
    for (const char32_t cp : decodeUtf8(text).value_or(std::u32string{})) {
        width += cp < 0x80 ? 1 : 2;
    }
    return width;
}

std::u16string widenAscii(std::string_view text) { return {text.begin(), text.end()}; }

std::string narrowAscii(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

} // namespace tinkvell::content_test
