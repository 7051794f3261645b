// How many of the 3,755 level-1 characters of GB 2312 (the common characters,
// bytes B0A1 to D7F9) have a telegraph code. The list comes from the C
// library's own GB 2312 converter, independent of our table.

#include <cerrno>
#include <iconv.h>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/telegraph_code.h"

namespace tinkvell::codec {
namespace {

std::vector<char32_t> levelOneCharacters()
{
    std::vector<char32_t> characters;
    // Each GB 2312 code is converted on its own into one little-endian UTF-32 unit; if the C
    // library has no such converter, the empty list makes the test skip.
    const iconv_t converter = iconv_open("UTF-32LE", "GB2312");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return characters;
    }
    for (unsigned row = 0xB0; row <= 0xD7; ++row) {
        for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
            // The last row stops at F9: rows B0 to D6 give 39 × 94 = 3,666 codes and D7 A1 to F9
            // gives 89 more, 3,755 in all.
            if (row == 0xD7 && cell > 0xF9) {
                break;
            }
            char in[2] = {static_cast<char>(row), static_cast<char>(cell)};
            char out[8] = {};
            char* inCursor = in;
            char* outCursor = out;
            std::size_t inLeft = 2;
            std::size_t outLeft = sizeof out;
            // Four bytes left of the eight means exactly one character came out; failed or
            // unassigned codes are skipped.
            if (iconv(converter, &inCursor, &inLeft, &outCursor, &outLeft) == std::size_t(-1) ||
                outLeft != 4) {
                continue;
            }
            const auto* bytes = reinterpret_cast<const unsigned char*>(out);
            // The bytes are joined low byte first, as the UTF-32LE target lays them out.
            characters.push_back(char32_t{bytes[0]} | char32_t{bytes[1]} << 8 |
                                 char32_t{bytes[2]} << 16 | char32_t{bytes[3]} << 24);
        }
    }
    iconv_close(converter);
    return characters;
}

TEST(TelegraphCoverage, NearlyAllCommonCharactersHaveACode)
{
    const std::vector<char32_t> characters = levelOneCharacters();
    if (characters.empty()) {
        GTEST_SKIP() << "the C library has no GB2312 converter";
    }
    // The list must match the 3,755 count before coverage means anything.
    ASSERT_EQ(characters.size(), 3755U);
    EXPECT_EQ(characters.front(), U'啊');
    EXPECT_EQ(characters.back(), U'座');
    std::size_t covered = 0;
    std::string missing;
    for (char32_t c : characters) {
        if (telegraphCodeOf(c) != kNoTelegraphCode) {
            ++covered;
        } else {
            missing += " U+";
            static const char* hex = "0123456789ABCDEF";
            // Four hex digits print 16 bits, enough for these characters.
            for (int shift = 12; shift >= 0; shift -= 4) {
                missing += hex[(c >> shift) & 0xF];
            }
        }
    }
    std::cout << "level-1 GB 2312 characters with a telegraph code: " << covered << " of "
              << characters.size() << "; without:" << missing << '\n';
    RecordProperty("covered", static_cast<int>(covered));
    // Up to ten characters may lack a code; the missing ones are printed so a shortfall can be
    // traced.
    EXPECT_GE(covered, 3745U) << "without:" << missing;
}

} // namespace
} // namespace tinkvell::codec
