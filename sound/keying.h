#pragma once

// A station's keying made as it is needed: codes taken one at a time from a
// source (a read Morse text, a queue of plain text) become the elements of a
// timeline, element by element, so a clip of any length is keyed in a few
// bytes. With a fist the elements and gaps are those of a hand-sent signal,
// the same for the same seed.
//
// With the fist off the elements are bit for bit those of timelineOf() for
// the same codes and timing: the times are summed in the same order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/on_air.h"
#include "sound/timeline.h"

namespace tinkvell::sound {

// One code to key, as a source hands it over. `pattern` stays valid until the
// source's next call.
struct KeyedCode final {
    std::string_view pattern;    // '.' for a dot, '-' for a dash; never empty
    bool afterSeparator = false; // a word gap, not a letter gap, comes before it
    std::size_t codeStart = 0;   // where it stands in the source's text
    std::size_t codeLength = 0;
    double pauseBefore = 0; // seconds of silence added to the gap before it
};

// Where codes come from.
class CodeSource {
public:
    virtual ~CodeSource() = default;

    // The next code, or nothing when there is none (for now).
    [[nodiscard]] virtual std::optional<KeyedCode> next() = 0;

protected:
    CodeSource() = default;
    CodeSource(const CodeSource&) = default;
    CodeSource& operator=(const CodeSource&) = default;
};

// The codes of a read Morse text, in order. Keeps a reference to `reading`.
class ReadingCodes final : public CodeSource {
public:
    explicit ReadingCodes(const MorseReading& reading) : m_reading(reading) {}

    [[nodiscard]] std::optional<KeyedCode> next() override;

    // Back to the first code.
    void rewind() noexcept { m_next = 0; }

private:
    const MorseReading& m_reading;
    std::size_t m_next = 0;
};

// The pattern of one character of plain text as stations send it: a letter
// of either case, a digit or a mark ("?", "/", "="), full-width marks
// included; empty for anything else.
[[nodiscard]] std::string_view sentPatternOf(char32_t character) noexcept;

// A queue of plain text: letters, digits, marks and signals written as
// "<SK>" become codes, spaces, tabs and line breaks word gaps, anything else
// is skipped. Text given in several parts is sent as if a space stood between
// them. Taking codes never allocates.
class TextCodes final : public CodeSource {
public:
    TextCodes() = default;

    // Adds text after what is queued.
    void append(std::u16string_view text);

    // Drops whatever is still queued.
    void clear() noexcept;

    [[nodiscard]] std::optional<KeyedCode> next() override;

    // True when every code queued so far has been taken.
    [[nodiscard]] bool empty() const noexcept;

    // UTF-16 units of text appended so far, all parts counted from the first
    // (codeStart counts the same way, the space between parts included).
    [[nodiscard]] std::size_t appendedUnits() const noexcept { return m_dropped + m_text.size(); }

private:
    std::u16string m_text;                 // not yet read, from m_read on
    std::size_t m_read = 0;                // units of m_text already read
    std::size_t m_dropped = 0;             // units read and dropped from the front of m_text
    std::vector<std::size_t> m_partStarts; // where later parts start, counted as appendedUnits()
    std::size_t m_nextPart = 0;            // the first of m_partStarts not yet passed
    bool m_wordGapNext = false;
    bool m_anyCode = false; // a code has been handed out
};

// The clock of one sending station: unit lengths and the hand.
struct SendingStyle final {
    Timing timing; // standard, or Farnsworth gaps
    FistConditions fist;
    std::uint64_t seed = 1; // the fist's draws
};

// The elements of a station's codes in time order, made as they are asked for.
class Sender final {
public:
    Sender(CodeSource& source, const SendingStyle& style);

    // The next element, or nothing when the source has nothing more for now;
    // asked again later it goes on where it stopped (after a word gap from
    // the element before when the next code is after a separator).
    [[nodiscard]] std::optional<SoundedElement> next();

    // When the last element ends (0 before any), in seconds.
    [[nodiscard]] double endOfLast() const noexcept { return m_t; }

    // No element made from now on starts before `seconds`: a station whose
    // text ran out starts its next text when it comes, as soon as the gap
    // after its last element has passed.
    void notBefore(double seconds) noexcept { m_notBefore = seconds; }

private:
    // The ideal length as the hand makes it.
    double drawn(double ideal) noexcept;

    CodeSource& m_source;
    SendingStyle m_style;
    std::optional<KeyedCode> m_code;
    std::size_t m_inCode = 0;  // the next element's index in m_code
    std::uint64_t m_draws = 0; // the fist's draws so far
    bool m_started = false;    // an element has been made
    double m_t = 0;            // the end of the last element
    double m_notBefore = 0;
};

// The timeline of a read Morse text sent with a style: timelineOf() with the
// fist off, else the same codes as the hand sends them.
[[nodiscard]] Timeline keyedTimelineOf(const MorseReading& reading, const SendingStyle& style);

} // namespace tinkvell::sound
