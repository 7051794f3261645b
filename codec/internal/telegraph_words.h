#pragma once

// Decoding with the telegraph code: every word of exactly four digits in the
// decoded text reads as the Chinese character with that code, and the
// characters of consecutive words are joined. The decoded text is read as it
// comes, a part at a time.

#include <cstddef>

#include "codec/morse_codec.h"

namespace tinkvell::codec::detail {

class TelegraphWords final {
public:
    // Appends to `out` what the next part of the decoded text gives, whose
    // every word ends in a space; `last` when the part ends the text. A word
    // cut at the end of a part, and the space after a character, which goes
    // if the next word is a character too, wait for the next part.
    void feed(TextView decoded, bool last, Text& out);

    // Whether a word of four digits had a code that no character has.
    [[nodiscard]] bool hadError() const noexcept { return m_hadError; }

private:
    // Whole words, none of them four digits; the held space goes first.
    void appendWords(TextView words, Text& out);
    // A word of four digits, the code that `digits` holds.
    void appendCode(TextView digits, char16_t terminator, Text& out);
    // Any one word and the unit that ends it.
    void appendWord(TextView word, char16_t terminator, Text& out);
    // Whole words, each ended by a space.
    void appendWholeWords(TextView words, Text& out);

    Text m_cut;               // the start of a word cut at the end of the last part
    bool m_spaceHeld = false; // the space after a character, not yet given out
    bool m_hadError = false;
};

} // namespace tinkvell::codec::detail
