#include "keyer/key_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "decoder/character_reader.h"

namespace tinkvell::keyer {

namespace {

// How many of the first durations the starting unit is taken from.
constexpr std::size_t kBootstrapDurations = 12;
// Durations up to this many times the shortest one count as one unit.
constexpr double kOneUnitSpread = 1.8;
// With too little timing to go on, the unit of 15 字/分.
constexpr Millis kFallbackUnit = unitMillis(15);
// The word gap where letter gaps are three units.
constexpr double kWordGapUnits = 4.5;
constexpr double kMillisPerSecond = 1000;

// A mark still to be sorted is a dit below this many units (the geometric
// mean of a dit and a dah), as the reader's search would take it alone.
constexpr double kDitOrDah = 1.7320508075688772; // the square root of 3

struct Mark final {
    Millis down;
    Millis up;
};

// A key held down this long sends no element: the sender has stopped keying
// (leaning on the key, or trying the sidetone). Like a long silence it is a
// pause: it ends the word before it, the spaces on either side of it belong
// to it, and the speed and the analysis take nothing from it.
bool isHold(const Mark& mark) { return mark.up - mark.down >= kPauseMillis; }

// The unit taken from the first marks and spaces: the mean of those no longer
// than kOneUnitSpread times the shortest.
Millis startingUnit(const std::vector<Mark>& marks)
{
    std::vector<Millis> durations;
    for (std::size_t i = 0; i < marks.size() && durations.size() < kBootstrapDurations; ++i) {
        if (isHold(marks[i])) {
            continue;
        }
        durations.push_back(marks[i].up - marks[i].down);
        if (i + 1 < marks.size() && !isHold(marks[i + 1])) {
            const Millis gap = marks[i + 1].down - marks[i].up;
            if (gap < kPauseMillis) {
                durations.push_back(gap);
            }
        }
    }
    if (durations.size() < 2) {
        return kFallbackUnit;
    }
    const Millis shortest = std::max(*std::min_element(durations.begin(), durations.end()), 1.0);
    double sum = 0;
    int count = 0;
    for (const Millis d : durations) {
        if (d <= kOneUnitSpread * shortest) {
            sum += d;
            ++count;
        }
    }
    return sum / count;
}

decoder::CharacterReader readerFrom(Millis unit)
{
    return decoder::CharacterReader(
        unit / kMillisPerSecond,
        {.wordGapDots = kWordGapUnits, .learnWordGap = false, .keepPatterns = true});
}

// What the reader has made of marks and spaces. The reading itself is kept
// outside, so that a copy taken to read the time since the last closed mark
// costs no more than the reader's own state.
struct Reading final {
    decoder::CharacterReader reader;
    KeyReading* reading;
    std::size_t letterFrom = 0; // the first element of the letter not yet written
    std::optional<Millis> lastUp;
    bool afterHold = false;

    // The marks of the letter not yet written as the reader would take them
    // one by one, the spaces between them inside the letter.
    void sortOpenLetter(std::size_t end)
    {
        const Millis dot = reader.dotSeconds() * kMillisPerSecond;
        std::vector<KeyElement>& elements = reading->elements;
        for (std::size_t i = letterFrom; i < end; ++i) {
            const bool mark = (i - letterFrom) % 2 == 0;
            elements[i].kind = !mark                                  ? ElementKind::ElementGap
                               : elements[i].length < kDitOrDah * dot ? ElementKind::Dit
                                                                      : ElementKind::Dah;
        }
    }

    // Takes what the reader wrote when a letter ended just before the
    // element `letterEnd`: its marks are sorted as the characters were read,
    // with letter gaps where they read as more than one. Where the reader
    // took a mark as part of another, as noise, or the marks as no
    // character, they keep their lengths' reading. True when a word ended.
    bool takeLetter(std::size_t letterEnd)
    {
        const std::u16string text = reader.takeText();
        const std::vector<std::string> patterns = reader.takePatterns();
        reading->text += text;
        std::vector<KeyElement>& elements = reading->elements;
        const std::size_t end = std::min(letterEnd, elements.size());
        if (end > letterFrom) {
            sortOpenLetter(end);
            std::size_t read = 0;
            bool whole = true;
            for (const std::string& pattern : patterns) {
                read += pattern.size();
                whole = whole && !pattern.empty();
            }
            if (whole && read == (end - letterFrom + 1) / 2) {
                std::size_t i = letterFrom;
                for (const std::string& pattern : patterns) {
                    if (i > letterFrom) {
                        elements[i - 1].kind = ElementKind::LetterGap;
                    }
                    for (const char element : pattern) {
                        elements[i].kind = element == '.' ? ElementKind::Dit : ElementKind::Dah;
                        i += 2;
                    }
                }
            }
        }
        letterFrom = letterEnd + 1;
        return !text.empty() && text.back() == u' ';
    }

    // A space that is a pause: the letter and word before it end, and the
    // reader does not learn it as a gap.
    void pause(Millis length)
    {
        const std::size_t at = reading->elements.size();
        reading->elements.push_back({ElementKind::Pause, length});
        reader.spaceSoFar(std::max(length, kPauseMillis) / kMillisPerSecond);
        takeLetter(at);
    }

    // A space between two marks that is not a pause.
    void space(Millis length)
    {
        const std::size_t at = reading->elements.size();
        reading->elements.push_back({ElementKind::ElementGap, length});
        reader.spaceEnded(length / kMillisPerSecond);
        if (!reader.inCharacter()) {
            reading->elements[at].kind =
                takeLetter(at) ? ElementKind::WordGap : ElementKind::LetterGap;
        }
    }

    // A closed mark, after the space before it.
    void add(const Mark& mark)
    {
        const Millis length = mark.up - mark.down;
        if (lastUp) {
            const Millis before = mark.down - *lastUp;
            if (afterHold || isHold(mark) || before >= kPauseMillis) {
                pause(before);
            } else {
                space(before);
            }
        }
        lastUp = mark.up;
        afterHold = isHold(mark);
        if (afterHold) {
            pause(length);
            return;
        }
        reading->elements.push_back({ElementKind::Dit, length});
        reader.mark(length / kMillisPerSecond, 1);
    }

    // The time since the last closed mark up to `now`, with the key still
    // down since `heldAt` when `held`. (Not an optional: GCC 12 at -O3 takes
    // its value for uninitialised once this is inlined.)
    void trail(bool held, Millis heldAt, Millis now)
    {
        sortOpenLetter(reading->elements.size());
        if (held && lastUp) {
            const Millis before = heldAt - *lastUp;
            if (afterHold || now - heldAt >= kPauseMillis || before >= kPauseMillis) {
                pause(before);
            } else {
                space(before);
            }
        } else if (lastUp) {
            reader.spaceSoFar((now - *lastUp) / kMillisPerSecond);
            if (!reader.inCharacter()) {
                takeLetter(reading->elements.size());
            }
        }
        reading->unit = reader.dotSeconds() * kMillisPerSecond;
        reading->letterOpen = reader.inCharacter() || held;
    }
};

} // namespace

struct KeyReader::State final {
    std::vector<Mark> marks; // closed
    std::size_t edgesTaken = 0;
    std::optional<KeyEdge> firstTaken;
    std::optional<KeyEdge> lastTaken;
    Millis unit = 0;
    std::size_t marksRead = 0;
    std::optional<Reading> closed; // what the closed marks read as
    KeyReading reading;
    std::size_t closedElements = 0;
    std::size_t closedText = 0;
};

KeyReader::KeyReader() : m_state(std::make_unique<State>()) {}
KeyReader::~KeyReader() = default;
KeyReader::KeyReader(KeyReader&&) noexcept = default;
KeyReader& KeyReader::operator=(KeyReader&&) noexcept = default;

const KeyReading& KeyReader::read(std::span<const KeyEdge> edges, Millis now)
{
    State& s = *m_state;
    if (edges.size() < s.edgesTaken ||
        (s.edgesTaken > 0 &&
         (!(edges.front() == *s.firstTaken) || !(edges[s.edgesTaken - 1] == *s.lastTaken)))) {
        s = State{};
    }
    // Marks closed since; a key still down is read as held. An up edge
    // where a down one belongs is passed over.
    std::size_t i = s.edgesTaken;
    while (i < edges.size() && (!edges[i].down || i + 1 < edges.size())) {
        if (edges[i].down) {
            s.marks.push_back({edges[i].at, edges[i + 1].at});
            ++i;
        }
        ++i;
    }
    s.edgesTaken = i;
    if (i > 0) {
        s.firstTaken = edges.front();
        s.lastTaken = edges[i - 1];
    }
    const bool held = i < edges.size();
    const Millis heldAt = held ? edges[i].at : 0;

    s.reading.elements.resize(s.closedElements);
    s.reading.text.resize(s.closedText);
    // The first marks tell the unit the reader starts from: while they still
    // change it, the run is read again from its start.
    const Millis unit = startingUnit(s.marks);
    if (!s.closed || unit != s.unit) {
        s.unit = unit;
        s.reading = {};
        s.closed = Reading{readerFrom(unit), &s.reading, 0, std::nullopt, false};
        s.marksRead = 0;
    }
    for (; s.marksRead < s.marks.size(); ++s.marksRead) {
        s.closed->add(s.marks[s.marksRead]);
    }
    s.closedElements = s.reading.elements.size();
    s.closedText = s.reading.text.size();

    Reading live = *s.closed;
    live.trail(held, heldAt, now);
    return s.reading;
}

const KeyReading& KeyReader::reading() const noexcept { return m_state->reading; }

KeyReading readKeying(std::span<const KeyEdge> edges, Millis now)
{
    KeyReader reader;
    return reader.read(edges, now);
}

} // namespace tinkvell::keyer
