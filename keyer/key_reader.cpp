#include "keyer/key_reader.h"

#include <algorithm>
#include <cmath>

#include "codec/pattern_reading.h"

namespace tinkvell::keyer {

namespace {

// How many of the first durations the starting unit is taken from.
constexpr std::size_t kBootstrapDurations = 12;
// Durations up to this many times the shortest one count as one unit.
constexpr double kOneUnitSpread = 1.8;
// How fast the tracked dit and dah follow a new mark.
constexpr double kFollow = 0.3;
constexpr double kSteadyFollow = 0.25;
// With too little timing to go on, the unit of 15 字/分.
constexpr Millis kFallbackUnit = unitMillis(15);
constexpr double kDahUnits = 3;
// Marks of one letter this many times apart are a dit and a dah.
constexpr double kMixedLetter = 2;
constexpr double kLetterGapUnits = 2;
constexpr double kWordGapUnits = 4.5;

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

class Tracker final {
public:
    explicit Tracker(Millis unit) : m_dit(unit), m_dah(kDahUnits * unit), m_unit(unit) {}

    // The kind of a mark, after which the tracked lengths follow it.
    ElementKind mark(Millis length)
    {
        const ElementKind kind =
            length < std::sqrt(m_dit * m_dah) ? ElementKind::Dit : ElementKind::Dah;
        learn({kind, length});
        return kind;
    }

    // The tracked lengths follow a mark or a gap inside a letter of known kind.
    void learn(const KeyElement& element)
    {
        const Millis length = element.length;
        switch (element.kind) {
        case ElementKind::Dit:
            m_dit += kFollow * (length - m_dit);
            m_unit += kSteadyFollow * (length - m_unit);
            break;
        case ElementKind::Dah:
            m_dah += kFollow * (length - m_dah);
            m_unit += kSteadyFollow * (length / kDahUnits - m_unit);
            break;
        case ElementKind::ElementGap:
            m_unit += kSteadyFollow * (length - m_unit);
            break;
        default:
            break;
        }
    }

    // The unit the spaces are measured in. It follows the dits, the dahs
    // (a third of them) and the gaps inside letters alike, more slowly than
    // the marks' own lengths, so that one long mark does not swallow a word gap.
    [[nodiscard]] Millis unit() const { return m_unit; }

    // The kind of a space, after which the unit follows it.
    ElementKind space(Millis length)
    {
        if (length >= kPauseMillis) {
            return ElementKind::Pause;
        }
        if (length >= kWordGapUnits * m_unit) {
            return ElementKind::WordGap;
        }
        if (length >= kLetterGapUnits * m_unit) {
            return ElementKind::LetterGap;
        }
        learn({ElementKind::ElementGap, length});
        return ElementKind::ElementGap;
    }

    // The kind of the silence after the last mark, so far.
    [[nodiscard]] ElementKind trailing(Millis length) const
    {
        Tracker copy = *this;
        return copy.space(length);
    }

private:
    Millis m_dit;
    Millis m_dah;
    Millis m_unit;
};

// A finished letter whose marks differ by a factor of two or more holds dits
// and dahs: they are told apart by the largest step between its sorted
// lengths, which also holds just after a change of speed, before the tracked
// lengths have caught up. A letter of like marks keeps the tracker's reading.
// True when it changed the kind of a mark.
bool settleLetter(std::vector<KeyElement>& elements, const std::vector<std::size_t>& letter)
{
    std::vector<Millis> lengths;
    lengths.reserve(letter.size());
    for (const std::size_t i : letter) {
        lengths.push_back(elements[i].length);
    }
    std::sort(lengths.begin(), lengths.end());
    if (lengths.front() <= 0 || lengths.back() < kMixedLetter * lengths.front()) {
        return false;
    }
    Millis threshold = 0;
    double widest = 0;
    for (std::size_t i = 1; i < lengths.size(); ++i) {
        const double step = lengths[i] / lengths[i - 1];
        if (step > widest) {
            widest = step;
            threshold = std::sqrt(lengths[i] * lengths[i - 1]);
        }
    }
    bool changed = false;
    for (const std::size_t i : letter) {
        const ElementKind kind =
            elements[i].length < threshold ? ElementKind::Dit : ElementKind::Dah;
        changed = changed || kind != elements[i].kind;
        elements[i].kind = kind;
    }
    return changed;
}

} // namespace

KeyReading readKeying(std::span<const KeyEdge> edges, Millis now)
{
    std::vector<Mark> marks;
    bool held = false;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (!edges[i].down) {
            continue;
        }
        if (i + 1 < edges.size()) {
            marks.push_back({edges[i].at, edges[i + 1].at});
            ++i;
        } else {
            held = true;
        }
    }

    KeyReading reading;
    Tracker tracker(startingUnit(marks));
    std::vector<std::size_t> letter; // the current letter's marks in reading.elements
    Tracker letterStart = tracker;   // as it was before the current letter
    const auto endLetter = [&] {
        if (letter.empty()) {
            return;
        }
        if (settleLetter(reading.elements, letter)) {
            // The tracker learns the letter again as it was settled.
            tracker = letterStart;
            for (std::size_t i = letter.front(); i <= letter.back(); ++i) {
                tracker.learn(reading.elements[i]);
            }
        }
        std::string pattern;
        for (const std::size_t i : letter) {
            pattern.push_back(reading.elements[i].kind == ElementKind::Dit ? '.' : '-');
        }
        reading.text.append(codec::textOfPattern(pattern, codec::kReadingOptions));
        letter.clear();
    };
    // The mark still held, when it has been held long enough to be a pause already.
    const bool holding = held && now - edges.back().at >= kPauseMillis;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Millis length = marks[i].up - marks[i].down;
        const bool last = i + 1 == marks.size();
        const Millis space =
            (last ? (held ? edges.back().at : now) : marks[i + 1].down) - marks[i].up;
        if (isHold(marks[i])) {
            // The word before it has ended already: the space before a hold is a pause.
            reading.elements.push_back({ElementKind::Pause, length});
            if (!last || held) {
                reading.elements.push_back({ElementKind::Pause, space});
            }
            continue;
        }
        if (letter.empty()) {
            letterStart = tracker;
        }
        letter.push_back(reading.elements.size());
        reading.elements.push_back({tracker.mark(length), length});

        const bool beforeHold = last ? holding : isHold(marks[i + 1]);
        const ElementKind gap = beforeHold      ? ElementKind::Pause
                                : last && !held ? tracker.trailing(space)
                                                : tracker.space(space);
        if (!last || held) {
            reading.elements.push_back({gap, space});
        }
        if (gap != ElementKind::ElementGap) {
            endLetter();
            if (gap != ElementKind::LetterGap) {
                reading.text.push_back(u' ');
            }
        }
    }
    reading.unit = tracker.unit();
    reading.letterOpen = !letter.empty() || held;
    return reading;
}

} // namespace tinkvell::keyer
