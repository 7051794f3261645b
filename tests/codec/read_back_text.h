#pragma once

// A plain text built piece by piece so that encoding and decoding it with the
// options gives it back, and the text decoding gives back. With the telegraph
// code a Chinese character is a word of its own and every word of exactly
// four digit codes reads as a character; so the builder keeps a character
// apart from a word of other codes with a space, keeps two characters
// either joined or two spaces apart, and ends a word of four digits with a
// letter before it closes.

#include <string>

namespace tinkvell::codec::test {

class ReadBackText final {
public:
    // A Chinese character that has a telegraph code.
    void addCharacter(const std::u16string& character)
    {
        closeWord();
        m_codes = 0;
        m_digits = 0;
        if (m_state == State::OpenWord || m_state == State::AfterCharacterAndSpace) {
            add(u" ", u" ");
        }
        add(character, character);
        m_state = State::AfterCharacter;
    }

    // Any other piece the options send (a letter, a digit, a mark, a signal)
    // and what decoding gives back for it.
    void addPiece(const std::u16string& written, const std::u16string& readBack)
    {
        if (m_state == State::AfterCharacter) {
            add(u" ", u" ");
        }
        if (m_state != State::OpenWord) {
            m_codes = 0;
            m_digits = 0;
        }
        const bool digit = readBack.size() == 1 && readBack[0] >= u'0' && readBack[0] <= u'9';
        ++m_codes;
        m_digits += digit ? 1 : 0;
        add(written, readBack);
        m_state = State::OpenWord;
    }

    void addSpace()
    {
        closeWord();
        m_codes = 0;
        m_digits = 0;
        add(u" ", u" ");
        m_state = m_state == State::AfterCharacter ? State::AfterCharacterAndSpace : State::Space;
    }

    // The text to encode; no piece may be added after it is taken.
    const std::u16string& plain()
    {
        closeWord();
        return m_plain;
    }

    // What decoding the encoded plain text gives: the read-back pieces, with
    // the space the decoder adds after a text that does not end in one.
    std::u16string expected()
    {
        closeWord();
        return m_expected.empty() || m_expected.back() == u' ' ? m_expected : m_expected + u" ";
    }

private:
    enum class State { Start, OpenWord, AfterCharacter, AfterCharacterAndSpace, Space };

    void add(const std::u16string& written, const std::u16string& readBack)
    {
        m_plain += written;
        m_expected += readBack;
    }

    // A word of exactly four digits would read back as a character: a
    // letter ends it, and counts as its fifth code.
    void closeWord()
    {
        if (m_state == State::OpenWord && m_codes == 4 && m_digits == 4) {
            add(u"x", u"x");
            m_codes = 5;
        }
    }

    std::u16string m_plain;
    std::u16string m_expected;
    State m_state = State::Start;
    int m_codes = 0;
    int m_digits = 0;
};

} // namespace tinkvell::codec::test
