#pragma once

// Marks and spaces, as the level detector measured them, to text. It keeps a
// running estimate of the dot length (the speed), ends a character when a
// space grows past two dots and a word when it grows past the word gap it has
// learnt (standard or Farnsworth spacing alike), and reads each character as
// the likeliest sequence of dots and dashes that is a character: where noise
// split a dash, added a short blip or bent the timing, a small search over
// the other readings prefers one that makes valid characters. Where the
// characters read show a hand's uneven timing, the dot is read from them
// (each element as read tells one), the marks alone only telling a change
// of speed, and lengths are weighed as spreading in proportion to them.
// Given evidence from the sound (see Evidence), a character heard where the
// sound is weak is read as the character the sound favours, held until the
// next one shows whether the two were one cut by a lost mark, or dropped as
// noise.

#include <cstddef>
#include <functional>
#include <optional>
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

// What the sound itself says about a reading of the character that just
// ended, taken together with the `back` characters before it (one pattern, or
// several with letter gaps between them): its cost, a negative log-likelihood
// against silence; none where the sound says nothing (it is clear enough
// for the marks and gaps to be read as measured, or the reading reaches
// past the sound kept).
using Evidence =
    std::function<std::optional<double>(std::span<const std::string> patterns, std::size_t back)>;

// A reading of the character that just ended with the `back` before it, as
// finally taken where the sound is weak.
struct WeakReading final {
    std::vector<std::string> patterns;
    std::size_t back;
};

// Where a reader's rules differ from those for sound heard on the air.
struct ReaderOptions final {
    // The space, in dots, that ends a word where letter gaps are three dots;
    // it grows in step with longer letter gaps as they are learnt (Farnsworth
    // spacing). A learner keying by hand tends to cut word gaps short, and
    // is better read with a lower one.
    double wordGapDots = 5;
    // Whether the word gap grows with the letter gaps learnt. Learnt from a
    // text of one-letter words (a learner keying single characters), the
    // letter gaps would be word gaps, and no word gap would end a word.
    bool learnWordGap = true;
    // Keep the patterns of the characters written, for takePatterns.
    bool keepPatterns = false;
};

class CharacterReader final {
public:
    // Starts with a dot of this many seconds (from the first look at the signal).
    explicit CharacterReader(double dotSeconds, const ReaderOptions& options = {});

    // A mark of this many seconds; `strength` is its peak level between the
    // noise level (0) and the tracked mark level (1); `clear` when it stands
    // far enough above the noise for its length to tell the speed.
    void mark(double seconds, double strength, bool clear = true);

    // The space after the last mark has lasted this long so far; a character
    // or word is written as soon as the space makes it certain.
    void spaceSoFar(double seconds);

    // The space after the last mark ended (a mark follows) after this long.
    void spaceEnded(double seconds);

    // The input ended: the character being read is written.
    void finish();

    // The text read since the last call.
    [[nodiscard]] std::u16string takeText();

    // The patterns of the characters written since the last call, one for
    // each character, an empty one for marks that read as no character
    // (written as ErrorMarker); always none unless ReaderOptions::keepPatterns.
    [[nodiscard]] std::vector<std::string> takePatterns();

    // The current estimate of one dot, in seconds.
    [[nodiscard]] double dotSeconds() const noexcept { return m_dot; }

    // Holds the dot at this many seconds, as the sound shows it more surely
    // than the marks' lengths; 0 lets the marks tell it again.
    void holdDot(double seconds);

    // Holds the dot at this many seconds for good (the user locked the
    // speed): neither the marks nor holdDot move it again; 0 lets the marks
    // tell it again.
    void lockDot(double seconds);

    // Whether the dot is held (see holdDot): the marks let it go when a few
    // in a row tell a speed far from it, as where the sender changed speed.
    [[nodiscard]] bool dotHeld() const noexcept { return m_dotHeld; }

    // How unevenly the characters read were keyed: the standard deviation of
    // the dot each of their elements tells, over the dot; 0 until enough
    // are read.
    [[nodiscard]] double timingSpread() const noexcept { return m_spread; }

    // The space that ends a word, in seconds, as currently learnt.
    [[nodiscard]] double wordGapThreshold() const noexcept;

    // Whether marks of a character not yet written have been heard.
    [[nodiscard]] bool inCharacter() const noexcept { return !m_marks.empty(); }

    // Where the sound is weak, each character is read as the reading the
    // evidence and the rarity of the character favour most: the one from the
    // marks and gaps as measured, or any single character.
    // Each reading so taken is kept for takeWeakReadings.
    // `beforeNext`, when given, is the evidence for the character `back`
    // alone (back > 0) laid so that it ends at least a letter gap before the
    // newest character begins: a character is weighed once more on it when
    // the next one shows that the sound after it was space.
    void setEvidence(Evidence evidence, Evidence beforeNext = {})
    {
        m_evidence = std::move(evidence);
        m_beforeNext = std::move(beforeNext);
    }

    // The readings taken where the sound is weak since the last call, oldest
    // first: the caller learns from them after each call that may end a
    // character (spaceSoFar, spaceEnded, finish), never in the middle of one.
    [[nodiscard]] std::vector<WeakReading> takeWeakReadings();

private:
    struct Mark final {
        double seconds;
        double strength;
    };

    // A character read and not yet written, with what it was read from.
    // The patterns a character was read as (none: noise alone), or nothing
    // when no reading is a character.
    using Reading = std::optional<std::vector<std::string>>;

    struct Held final {
        Reading reading;
        double cost;
        std::vector<Mark> marks;
        std::vector<double> gaps;
        std::size_t pieces; // characters as first heard
    };

    void endCharacter();
    [[nodiscard]] Reading search(const std::vector<Mark>& marks,
                                 const std::vector<double>& gaps) const;
    // Replaces `reading` with what the evidence over the characters heard
    // from `back` before the last favours; its cost, or none where the
    // sound says nothing.
    std::optional<double> weigh(Reading& reading, std::size_t back) const;
    std::optional<double> weigh(Reading& reading, std::size_t back, const Evidence& evidence) const;
    void write(const Reading& reading);
    void release(); // writes the held character
    void learnLongGap(double seconds);
    // The dot as the character just read as `pattern` tells it.
    void learnDot(std::string_view pattern);
    void forgetRead();
    // Whether the characters read were keyed by an uneven hand (see timingSpread).
    [[nodiscard]] bool hand() const noexcept;

    double m_dot;
    ReaderOptions m_options;
    std::vector<std::string> m_patterns; // written, when kept
    bool m_dotHeld = false;
    bool m_dotLocked = false;
    std::size_t m_departures = 0; // marks in a row that tell a speed far from the held dot
    std::vector<Mark> m_marks;
    std::vector<double> m_gaps;     // between m_marks, one fewer
    double m_pendingGap = -1;       // a space ended that has not yet been placed
    std::vector<Element> m_recent;  // marks and gaps inside characters, oldest first
    std::vector<Element> m_read;    // the dot each element of the characters read tells
    double m_spread = 0;            // see timingSpread
    std::size_t m_changes = 0;      // marks in a row that tell a speed far from the dot read
    bool m_allClear = true;         // every mark of the character being heard
    std::vector<double> m_longGaps; // recent letter and word gaps, in dots
    std::size_t m_longGapNext = 0;
    bool m_wordWritten = true; // no word space before the first character
    std::u16string m_text;
    Evidence m_evidence;
    std::vector<WeakReading> m_weakReadings;
    Evidence m_beforeNext;
    std::optional<Held> m_held;
    bool m_clear = true;    // the last mark
    double m_gapBefore = 0; // the space before the character being heard
    bool m_weak = false;    // the last character was read where the sound is weak
    double m_carried = 0;   // space and noise since the last character, before that space
};

} // namespace tinkvell::decoder
