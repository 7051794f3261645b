#pragma once

// Marks and spaces, as the level detector measured them, to text. It keeps a
// running estimate of the dot length (the speed), ends a character when a
// space grows past two dots and a word when it grows past the word gap it has
// learnt (standard or Farnsworth spacing alike), and reads each character as
// the likeliest sequence of dots and dashes that is a character: where noise
// split a dash, added a short blip or bent the timing, a small search over
// the other readings prefers one that makes valid characters.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tinkvell::decoder {

// The text of a pattern ('.' and '-') as the codec reads it with the extended
// characters on: a lower-case letter, a digit, a mark or a signal such as
// u"<SK>"; empty when the pattern is no character.
[[nodiscard]] std::u16string_view characterOf(std::string_view pattern);

// A mark or a gap as measured, in seconds.
struct Element final {
    double seconds;
    bool gap;
};

// The dot length (seconds) that best explains the marks as dots and dashes
// and the gaps as gaps inside characters or letter gaps. Each element counts
// `ageing` times less than the one after it (1: all alike), and one that fits
// nothing counts only a little, so that merged marks and noise cannot pull
// the estimate away. `fit`, when given, receives how well it fits: the mean
// cost per element, 0 for a perfect fit.
[[nodiscard]] double bestDot(std::span<const Element> elements, double ageing,
                             double* fit = nullptr);

class CharacterReader final {
public:
    // Starts with a dot of this many seconds (from the first look at the signal).
    explicit CharacterReader(double dotSeconds);

    // A mark of this many seconds; `strength` is its peak level between the
    // noise level (0) and the tracked mark level (1).
    void mark(double seconds, double strength);

    // The space after the last mark has lasted this long so far; a character
    // or word is written as soon as the space makes it certain.
    void spaceSoFar(double seconds);

    // The space after the last mark ended (a mark follows) after this long.
    void spaceEnded(double seconds);

    // The input ended: the character being read is written.
    void finish();

    // The text read since the last call.
    [[nodiscard]] std::u16string takeText();

    // The current estimate of one dot, in seconds.
    [[nodiscard]] double dotSeconds() const noexcept { return m_dot; }

    // The space that ends a word, in seconds, as currently learnt.
    [[nodiscard]] double wordGapThreshold() const noexcept;

private:
    struct Mark final {
        double seconds;
        double strength;
    };

    void endCharacter();
    void learnLongGap(double seconds);

    double m_dot;
    std::vector<Mark> m_marks;
    std::vector<double> m_gaps;     // between m_marks, one fewer
    double m_pendingGap = -1;       // a space ended that has not yet been placed
    std::vector<Element> m_recent;  // marks and gaps inside characters, oldest first
    std::vector<double> m_longGaps; // recent letter and word gaps, in dots
    std::size_t m_longGapNext = 0;
    bool m_wordWritten = true; // no word space before the first character
    std::u16string m_text;
};

} // namespace tinkvell::decoder
