#include "decoder/character_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "codec/morse_timing.h"
#include "codec/pattern_reading.h"

namespace tinkvell::decoder {

namespace {

constexpr std::size_t kLongestPattern = 9; // "<SOS>"
constexpr double kMinDot = codec::unitSeconds(codec::kMaximumWpm) * 0.8;
constexpr double kMaxDot = codec::unitSeconds(codec::kMinimumWpm) * 1.25;

// A pattern of up to kLongestPattern elements as an index: a leading 1 bit,
// then one bit per element (1 for a dash).
std::size_t indexOf(std::string_view pattern)
{
    std::size_t index = 1;
    for (char element : pattern)
        index = (index << 1) | (element == '-' ? 1 : 0);
    return index;
}

// Every pattern up to the longest character, read once by the codec as
// patterns keyed or heard are read everywhere, so that the decoder writes
// exactly what the translation window would with its extended characters.
class PatternTable final {
public:
    PatternTable()
    {
        for (std::size_t length = 1; length <= kLongestPattern; ++length) {
            for (std::size_t bits = 0; bits < (std::size_t{1} << length); ++bits) {
                std::string pattern;
                for (std::size_t i = length; i-- > 0;)
                    pattern += ((bits >> i) & 1) != 0 ? '-' : '.';
                m_text[(std::size_t{1} << length) | bits] =
                    codec::characterOfPattern(pattern, codec::kReadingOptions);
            }
        }
    }

    [[nodiscard]] std::u16string_view of(std::string_view pattern) const
    {
        if (pattern.empty() || pattern.size() > kLongestPattern)
            return {};
        return m_text[indexOf(pattern)];
    }

private:
    std::array<std::u16string_view, std::size_t{2} << kLongestPattern> m_text;
};

const PatternTable& table()
{
    static const PatternTable instance;
    return instance;
}

// Costs are negative log-likelihoods, up to a constant. Durations are taken
// to spread log-normally around their ideal length `units` dots long, as
// noise moves a mark's edges; where a hand keys unevenly (`hand`), in
// proportion to it instead (a hand stretches a dash as much as a dot, for
// its length), so that a dash, three times as wide, also costs the log of
// three for being less sure: a long dot is then likelier a dot than a short
// dash is, which the spread on the log would not tell.
constexpr double kSpread = 0.3;
double durationCost(double seconds, double dot, double units, bool hand)
{
    if (hand) {
        const double r = seconds / (units * dot) - 1;
        return r * r / (2 * kSpread * kSpread) + std::log(units);
    }
    const double r = std::log(std::max(seconds, 1e-6) / (units * dot));
    return r * r / (2 * kSpread * kSpread);
}
// A hand's gaps inside characters are about three times as common as its
// letter gaps (machine-sent ones are exact enough not to need it).
constexpr double kHandLetterGapPrior = 1.0;

// Marks and signals are rarer in text than letters and digits; a reading
// that needs one must be clearly better.
constexpr double kExtendedPrior = 2.0;
// Where the sound is weak, signals (u"<SOS>" and the like) cost this much
// more: they are rare, and long, and noise lays long runs of marks that fit
// one of them better than any letter.
constexpr double kWeakSignalPrior = 8.0;
// A space inside a mark: noise pulled the level under the threshold briefly.
double dropoutCost(double gap, double dot) { return 2.0 + 6.0 * gap / dot; }
// A mark that was noise alone: short and weak.
double blipCost(double seconds, double strength, double dot)
{
    return 2.0 + 6.0 * std::max(0.0, strength - 0.5) + 4.0 * std::max(0.0, seconds / dot - 0.6);
}
constexpr double kNone = std::numeric_limits<double>::infinity();

// The cost of a pattern as a character: kNone when it is none.
double prior(std::string_view pattern)
{
    const std::u16string_view text = characterOf(pattern);
    if (text.empty())
        return kNone;
    const char16_t c = text.front();
    const bool plain = text.size() == 1 && ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'));
    return plain ? 0.0 : kExtendedPrior;
}

// The cost of a pattern as a character read on the sound itself, where it is weak.
double weakPrior(std::string_view pattern)
{
    const double cost = prior(pattern);
    const std::u16string_view text = characterOf(pattern);
    return !text.empty() && text.front() == u'<' ? cost + kWeakSignalPrior : cost;
}

// Every pattern that is a character.
const std::vector<std::string>& characterPatterns()
{
    static const std::vector<std::string> patterns = [] {
        std::vector<std::string> all;
        for (std::size_t length = 1; length <= kLongestPattern; ++length) {
            for (std::size_t bits = 0; bits < (std::size_t{1} << length); ++bits) {
                std::string pattern;
                for (std::size_t i = length; i-- > 0;)
                    pattern += ((bits >> i) & 1) != 0 ? '-' : '.';
                if (!characterOf(pattern).empty())
                    all.push_back(std::move(pattern));
            }
        }
        return all;
    }();
    return patterns;
}

// Each character read costs this much more: a split in the noise must be
// clearly likelier than the one character it could also be (somewhat more
// than the odds of guessing one more letter or digit, as lost marks are
// commoner than noise that keeps a letter gap clear).
constexpr double kCharacterCost = 6;
// How much likelier than noise alone a character must be to be read at all.
constexpr double kNoiseMargin = 0;

constexpr std::size_t kMaxNodes = 20000;
// How much less likely than the plain reading a repaired one may be: enough
// for noise, not so much that a clearly sent wrong pattern is read as a
// character.
constexpr double kRepairBudget = 5.0;

// The search for the likeliest reading of the marks and gaps of one
// character (which may turn out to be two, or nothing but noise).
class Search final {
public:
    struct Mark final {
        double seconds;
        double strength;
    };

    // `hand`: the timing is a hand's, uneven (see durationCost).
    Search(const std::vector<Mark>& marks, const std::vector<double>& gaps, double dot, bool hand)
        : m_marks(marks), m_gaps(gaps), m_dot(dot), m_hand(hand),
          m_letterGapPrior(hand ? kHandLetterGapPrior : 0)
    {
    }

    // Searches; a reading that costs more than `budget` over the likeliest
    // reading element by element (valid or not) is not taken.
    void run(double budget)
    {
        double plain = 0;
        for (std::size_t i = 0; i < m_marks.size(); ++i) {
            plain += std::min(durationOf(m_marks[i].seconds, 1), durationOf(m_marks[i].seconds, 3));
            if (i + 1 < m_marks.size())
                plain +=
                    std::min(durationOf(m_gaps[i], 1), durationOf(m_gaps[i], 3) + m_letterGapPrior);
        }
        m_best = plain + budget;
        step(0, 0, 0, false, -1, 0);
    }

    [[nodiscard]] bool found() const noexcept { return m_found; }
    [[nodiscard]] const std::vector<std::string>& patterns() const noexcept
    {
        return m_bestPatterns;
    }

private:
    [[nodiscard]] double durationOf(double seconds, double units) const
    {
        return durationCost(seconds, m_dot, units, m_hand);
    }

    void complete(double cost)
    {
        for (const std::string& pattern : m_done)
            cost += prior(pattern);
        if (!m_current.empty())
            cost += prior(m_current);
        if (cost >= m_best)
            return;
        m_best = cost;
        m_found = true;
        m_bestPatterns = m_done;
        if (!m_current.empty())
            m_bestPatterns.push_back(m_current);
    }

    // Places the element `symbol` (after the gap `gapBefore`, or first) and goes on.
    void place(std::size_t i, char symbol, double gapBefore, double cost)
    {
        const double next = i + 1 < m_marks.size() ? m_gaps[i] : -1;
        if (gapBefore < 0 || m_current.empty()) {
            m_current.push_back(symbol);
            if (m_current.size() <= kLongestPattern)
                step(i + 1, 0, 0, false, next, cost);
            m_current.pop_back();
        } else {
            const double asElement = durationOf(gapBefore, 1);
            const double asLetter = durationOf(gapBefore, 3) + m_letterGapPrior;
            for (int pass = 0; pass < 2; ++pass) {
                const bool element = (pass == 0) == (asElement <= asLetter);
                if (element) {
                    m_current.push_back(symbol);
                    if (m_current.size() <= kLongestPattern)
                        step(i + 1, 0, 0, false, next, cost + asElement);
                    m_current.pop_back();
                } else if (prior(m_current) < kNone) {
                    m_done.push_back(m_current);
                    std::string saved = std::move(m_current);
                    m_current.assign(1, symbol);
                    step(i + 1, 0, 0, false, next, cost + asLetter);
                    m_current = std::move(saved);
                    m_done.pop_back();
                }
            }
        }
    }

    void step(std::size_t i, double merged, double mergedStrength, bool isMerged, double gapBefore,
              double cost)
    {
        if (cost >= m_best || ++m_nodes > kMaxNodes)
            return;
        if (i == m_marks.size()) {
            complete(cost);
            return;
        }
        const double seconds = merged + m_marks[i].seconds;
        const double strength = std::max(mergedStrength, m_marks[i].strength);
        const double dotCost = durationOf(seconds, 1);
        const double dashCost = durationOf(seconds, 3);
        if (dotCost <= dashCost) {
            place(i, '.', gapBefore, cost + dotCost);
            place(i, '-', gapBefore, cost + dashCost);
        } else {
            place(i, '-', gapBefore, cost + dashCost);
            place(i, '.', gapBefore, cost + dotCost);
        }
        if (i + 1 < m_marks.size() && m_gaps[i] < 1.5 * m_dot)
            step(i + 1, seconds + m_gaps[i], strength, true, gapBefore,
                 cost + dropoutCost(m_gaps[i], m_dot));
        if (!isMerged && seconds < 1.5 * m_dot) {
            double gap = -1;
            if (gapBefore >= 0 && i + 1 < m_marks.size())
                gap = gapBefore + seconds + m_gaps[i];
            step(i + 1, 0, 0, false, gap, cost + blipCost(seconds, strength, m_dot));
        }
    }

    const std::vector<Mark>& m_marks;
    const std::vector<double>& m_gaps;
    double m_dot;
    bool m_hand;
    double m_letterGapPrior;
    double m_best = kNone;
    bool m_found = false;
    std::size_t m_nodes = 0;
    std::vector<std::string> m_done;
    std::string m_current;
    std::vector<std::string> m_bestPatterns;
};

constexpr std::size_t kLongGapMemory = 16;
constexpr std::size_t kSpeedMemory = 40;  // marks and gaps the speed is read from
constexpr double kAgeing = 0.92;          // the weight of a value one step older
constexpr double kWeakWordGap = 6;        // in dots, where the sound is weak
constexpr double kSpeedHysteresis = 0.01; // how much better a new speed must fit
constexpr double kFarSpeed = 1.2;         // a dot this many times a held one, or less, is far
constexpr std::size_t kDepartures = 3;    // clear marks in a row that let a held dot go
// Elements of characters read that the dot is read from, and their weights.
constexpr std::size_t kReadMemory = 80;
constexpr std::size_t kFewestRead = 8;
constexpr double kReadAgeing = 0.97;
constexpr double kFarRead = 0.4; // an element's dot this share of the dot, or less, or 1 / it more
// A spread of the characters' elements (see timingSpread) this large is a
// hand's: machine-sent elements, even with noise on their edges, spread less.
constexpr double kHandSpread = 0.12;
// A dot the marks tell this many times the one read, or less, this many
// marks in a row, is a new speed.
constexpr double kFarChange = 1.45;
constexpr std::size_t kChanges = 12;

void remember(std::vector<Element>& elements, Element element)
{
    if (elements.size() == kSpeedMemory)
        elements.erase(elements.begin());
    elements.push_back(element);
}

} // namespace

std::u16string_view characterOf(std::string_view pattern) { return table().of(pattern); }

namespace {

// How badly `dot` explains the elements (see bestDot), the newest counting
// most; an element that fits neither one dot nor three counts as `cap`.
double dotCost(std::span<const double> logs, double logDot, double ageing, double cap)
{
    const double ln3 = std::log(3.0);
    double score = 0;
    double weight = 1;
    for (std::size_t i = logs.size(); i-- > 0; weight *= ageing) {
        // A mark is one dot or three; a gap one dot (inside a character) or three.
        const double asOne = logs[i] - logDot;
        const double asThree = asOne - ln3;
        score += weight * std::min({asOne * asOne, asThree * asThree, cap});
    }
    return score;
}

std::vector<double> logsOf(std::span<const Element> elements)
{
    std::vector<double> logs;
    logs.reserve(elements.size());
    for (const Element& element : elements)
        logs.push_back(std::log(std::max(element.seconds, 1e-4)));
    return logs;
}

// The dot dotCost finds best, in steps of `step` (natural log).
double bestLogDot(std::span<const double> logs, double ageing, double cap, double step,
                  double* score = nullptr)
{
    double best = std::log(codec::unitSeconds(20));
    double bestScore = std::numeric_limits<double>::infinity();
    for (double d = std::log(kMinDot); d <= std::log(kMaxDot); d += step) {
        const double cost = dotCost(logs, d, ageing, cap);
        if (cost < bestScore) {
            bestScore = cost;
            best = d;
        }
    }
    if (score != nullptr)
        *score = bestScore;
    return best;
}

// What an element that fits neither one dot nor three counts in the speed
// the marks tell; where a hand keys unevenly, more: elements half again as
// long or short as they should be are common there, and counted little they
// would let a dot a third as long (every dot then a dash) fit about as well.
constexpr double kCap = 0.25;
constexpr double kHandCap = 1.0;
constexpr double kDotStep = 0.02;

} // namespace

double bestDot(std::span<const Element> elements, double ageing, double* fit)
{
    const std::vector<double> logs = logsOf(elements);
    double bestScore = 0;
    const double best = bestLogDot(logs, ageing, kCap, kDotStep, &bestScore);
    if (fit != nullptr) {
        double weights = 0;
        double weight = 1;
        for (std::size_t i = 0; i < logs.size(); ++i, weight *= ageing)
            weights += weight;
        *fit = weights > 0 ? bestScore / weights : std::numeric_limits<double>::infinity();
    }
    return std::exp(best);
}

CharacterReader::CharacterReader(double dotSeconds, const ReaderOptions& options)
    : m_dot(std::clamp(dotSeconds, kMinDot, kMaxDot)), m_options(options)
{
}

void CharacterReader::holdDot(double seconds)
{
    if (m_dotLocked)
        return;
    m_dotHeld = seconds > 0;
    if (m_dotHeld)
        m_dot = std::clamp(seconds, kMinDot, kMaxDot);
    else
        m_departures = 0;
}

void CharacterReader::lockDot(double seconds)
{
    m_dotLocked = seconds > 0;
    m_dotHeld = m_dotLocked;
    m_departures = 0;
    if (m_dotLocked)
        m_dot = std::clamp(seconds, kMinDot, kMaxDot);
}

double CharacterReader::wordGapThreshold() const noexcept
{
    double letterGap = 3;
    if (m_options.learnWordGap && !m_longGaps.empty()) {
        std::array<double, kLongGapMemory> sorted{};
        std::copy(m_longGaps.begin(), m_longGaps.end(), sorted.begin());
        const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(m_longGaps.size());
        std::sort(sorted.begin(), end);
        letterGap = std::max(2.5, sorted[(m_longGaps.size() - 1) * 3 / 10]);
    }
    // Where the sound is weak a letter gap and a dot lost after it look as
    // long as five dots: a word gap must then be longer.
    const double wordGap = m_options.wordGapDots;
    return std::max(m_weak ? kWeakWordGap : wordGap, letterGap * wordGap / 3) * m_dot;
}

void CharacterReader::mark(double seconds, double strength, bool clear)
{
    if (!m_marks.empty() && m_pendingGap >= 0)
        m_gaps.push_back(m_pendingGap);
    else if (!m_marks.empty())
        m_gaps.push_back(m_dot);
    m_pendingGap = -1;
    m_marks.push_back({seconds, strength});
    // The speed is read afresh at every mark from the recent marks and gaps
    // as they were measured, so that a change shows within a few elements,
    // before letter gaps at the new speed would be taken for element gaps.
    // Marks barely above the noise (and the gaps next to them) have edges
    // the noise moved; they would only shake the speed.
    m_clear = clear;
    m_allClear = m_allClear && clear;
    if (!clear)
        return;
    remember(m_recent, {seconds, false});
    if (m_dotLocked)
        return;
    const std::vector<double> logs = logsOf(m_recent);
    if (m_dotHeld && m_recent.size() >= 6) {
        // A held dot goes where the marks tell a speed far from it a few
        // times in a row: the sender changed speed.
        const double told = std::exp(bestLogDot(logs, kAgeing, kCap, kDotStep));
        const bool far = std::abs(std::log(told / m_dot)) > std::log(kFarSpeed);
        m_departures = far ? m_departures + 1 : 0;
        if (m_departures >= kDepartures)
            m_dotHeld = false;
    }
    if (m_recent.size() >= 6 && !m_dotHeld) {
        // A new speed must explain the recent elements clearly better than
        // the one in use: where both do alike (a run of dots alone fits a
        // third of the dot as well, as dashes) the speed stays.
        const double cap = hand() ? kHandCap : kCap;
        const double dot = std::exp(bestLogDot(logs, kAgeing, cap, kDotStep));
        if (hand() && !m_weak) {
            // The characters read tell the dot; the marks alone only a
            // change of speed, once they tell one far from it a few times
            // in a row: a hand's uneven elements tell any speed now and then.
            const bool far = std::abs(std::log(dot / m_dot)) > std::log(kFarChange);
            m_changes = far ? m_changes + 1 : 0;
            if (m_changes >= kChanges) {
                m_dot = dot;
                forgetRead();
                m_changes = 0;
            }
        } else if (dotCost(logs, std::log(m_dot), kAgeing, cap) >
                   dotCost(logs, std::log(dot), kAgeing, cap) + kSpeedHysteresis) {
            m_dot = dot;
        }
    }
}

void CharacterReader::spaceSoFar(double seconds)
{
    if (!m_marks.empty() && seconds >= 2 * m_dot)
        endCharacter();
    if (m_marks.empty() && seconds + m_carried >= wordGapThreshold()) {
        // Where the sound is weak, the last marks of a character can be lost
        // in the noise, leaving a space as long as a word gap; now that the
        // space after it is heard, the character is weighed once more.
        if (m_held && m_weak && m_evidence && m_held->pieces > 0) {
            Reading again = m_held->reading;
            if (weigh(again, m_held->pieces - 1))
                m_held->reading = std::move(again);
        }
        release();
        if (!m_wordWritten) {
            m_text.push_back(u' ');
            m_wordWritten = true;
        }
    }
}

void CharacterReader::spaceEnded(double seconds)
{
    spaceSoFar(seconds);
    if (seconds >= 2 * m_dot) {
        learnLongGap(seconds);
        m_gapBefore = seconds;
        m_pendingGap = -1;
    } else {
        m_pendingGap = seconds;
        if (m_clear)
            remember(m_recent, {seconds, true});
    }
}

void CharacterReader::finish()
{
    endCharacter();
    release();
}

std::u16string CharacterReader::takeText()
{
    std::u16string text;
    text.swap(m_text);
    return text;
}

void CharacterReader::learnLongGap(double seconds)
{
    const double dots = seconds / m_dot;
    if (m_longGaps.size() < kLongGapMemory) {
        m_longGaps.push_back(dots);
    } else {
        m_longGaps[m_longGapNext] = dots;
        m_longGapNext = (m_longGapNext + 1) % kLongGapMemory;
    }
}

std::vector<std::string> CharacterReader::takePatterns()
{
    std::vector<std::string> patterns;
    patterns.swap(m_patterns);
    return patterns;
}

void CharacterReader::learnDot(std::string_view pattern)
{
    // Read element by element, as the search placed them (a repaired
    // reading placed them otherwise, and tells nothing sure).
    if (pattern.size() != m_marks.size() || m_dotLocked || m_dotHeld)
        return;
    auto add = [&](double seconds, double units, bool gap) {
        if (m_read.size() == kReadMemory)
            m_read.erase(m_read.begin());
        m_read.push_back({seconds / units, gap});
    };
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        add(m_marks[i].seconds, pattern[i] == '-' ? 3 : 1, false);
        if (i < m_gaps.size())
            add(m_gaps[i], 1, true);
    }
    if (m_read.size() < kFewestRead)
        return;
    // The mean of each element's dot, the newest counting most; one far from
    // the dot in use (a dropout, a mark merged with the next) counts little.
    double sum = 0;
    double weights = 0;
    double weight = 1;
    for (std::size_t i = m_read.size(); i-- > 0; weight *= kReadAgeing) {
        const double ratio = m_read[i].seconds / m_dot;
        const double w = ratio > kFarRead && ratio < 1 / kFarRead ? weight : weight * 0.05;
        sum += w * m_read[i].seconds;
        weights += w;
    }
    const double read = sum / weights;
    // The spread from the steps between one mark and the next (and one gap
    // and the next), whose middle does not move where the sender changed
    // speed (as the spread around the mean would), nor with a few merged or
    // split elements, nor where a threshold off the middle (in a fade)
    // lengthens every mark and shortens every gap: for a normal spread the
    // middle step is 0.954 of it.
    std::vector<double> steps;
    steps.reserve(m_read.size());
    std::array<double, 2> last{-1, -1};
    for (const Element& element : m_read) {
        double& before = last[element.gap ? 1 : 0];
        if (before >= 0)
            steps.push_back(std::abs(element.seconds - before) / read);
        before = element.seconds;
    }
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    m_spread = *middle / 0.954;
    if (hand())
        m_dot = read;
}

bool CharacterReader::hand() const noexcept
{
    return m_read.size() >= kFewestRead && m_spread >= kHandSpread;
}

void CharacterReader::forgetRead()
{
    m_read.clear();
    m_spread = 0;
}

std::vector<WeakReading> CharacterReader::takeWeakReadings()
{
    std::vector<WeakReading> readings;
    readings.swap(m_weakReadings);
    return readings;
}

std::optional<double> CharacterReader::weigh(Reading& reading, std::size_t back) const
{
    return weigh(reading, back, m_evidence);
}

std::optional<double> CharacterReader::weigh(Reading& reading, std::size_t back,
                                             const Evidence& evidence) const
{
    double best = kNone;
    if (reading) {
        const std::optional<double> cost = evidence(*reading, back);
        if (!cost)
            return std::nullopt;
        best = *cost;
        for (const std::string& pattern : *reading)
            best += weakPrior(pattern);
    }
    for (const std::string& pattern : characterPatterns()) {
        const std::optional<double> cost =
            evidence(std::span<const std::string>(&pattern, 1), back);
        if (!cost)
            return std::nullopt;
        if (*cost + weakPrior(pattern) < best) {
            best = *cost + weakPrior(pattern);
            reading = std::vector<std::string>{pattern};
        }
    }
    return best;
}

CharacterReader::Reading CharacterReader::search(const std::vector<Mark>& marks,
                                                 const std::vector<double>& gaps) const
{
    std::vector<Search::Mark> measured;
    measured.reserve(marks.size());
    for (const Mark& mark : marks)
        measured.push_back({mark.seconds, mark.strength});
    Search search(measured, gaps, m_dot, hand());
    search.run(kRepairBudget);
    if (!search.found())
        return std::nullopt;
    return search.patterns();
}

void CharacterReader::write(const Reading& reading)
{
    if (!reading) {
        m_text.append(codec::ErrorMarker);
        m_wordWritten = false;
        if (m_options.keepPatterns)
            m_patterns.emplace_back();
        return;
    }
    for (const std::string& pattern : *reading) {
        m_text.append(characterOf(pattern));
        m_wordWritten = false;
        if (m_options.keepPatterns)
            m_patterns.push_back(pattern);
    }
}

void CharacterReader::release()
{
    if (m_held) {
        write(m_held->reading);
        m_held.reset();
    }
}

void CharacterReader::endCharacter()
{
    if (m_marks.empty())
        return;
    Reading reading = search(m_marks, m_gaps);
    const std::optional<double> weighed = m_evidence ? weigh(reading, 0) : std::optional<double>();
    m_weak = weighed.has_value();
    if (m_weak)
        forgetRead(); // where the sound is weak, the marks' edges tell the speed too loosely
    const double cost = weighed.value_or(0); // weighed only where the sound is weak
    if (!m_weak) {
        release();
        write(reading);
        m_carried = 0;
        if (reading && reading->size() == 1 && m_allClear)
            learnDot(reading->front());
    } else if (cost + kCharacterCost > kNoiseMargin) {
        // No reading is likelier than noise alone: nothing was sent, and the
        // space before goes on.
        m_carried += m_gapBefore;
        for (const Mark& mark : m_marks)
            m_carried += mark.seconds;
        for (double gap : m_gaps)
            m_carried += gap;
        if (m_held)
            ++m_held->pieces;
    } else {
        // A mark lost in the noise can leave a gap as long as a letter gap,
        // cutting one character in two: the character is held until the next
        // one shows whether the two read better as one.
        bool merged = false;
        if (m_held) {
            std::vector<Mark> marks = m_held->marks;
            marks.insert(marks.end(), m_marks.begin(), m_marks.end());
            std::vector<double> gaps = m_held->gaps;
            gaps.push_back(m_gapBefore + m_carried);
            gaps.insert(gaps.end(), m_gaps.begin(), m_gaps.end());
            Reading joined = search(marks, gaps);
            if (joined && joined->size() != 1)
                joined.reset();
            const std::optional<double> joinedCost = weigh(joined, m_held->pieces);
            if (joinedCost && *joinedCost < m_held->cost + cost + kCharacterCost) {
                if (joined)
                    m_weakReadings.push_back({*joined, m_held->pieces});
                m_held = Held{std::move(joined), *joinedCost, std::move(marks), std::move(gaps),
                              m_held->pieces + 1};
                merged = true;
            } else {
                // The sound after the held character up to this one is
                // heard now: a last dot or dash lost in it is read.
                if (m_beforeNext && m_held->reading && m_held->reading->size() == 1) {
                    Reading again = m_held->reading;
                    const std::string& was = m_held->reading->front();
                    if (weigh(again, m_held->pieces, m_beforeNext) && again->size() == 1 &&
                        (again->front().starts_with(was) || again->front().ends_with(was)))
                        m_held->reading = std::move(again);
                }
                release();
            }
        }
        if (!merged) {
            if (reading)
                m_weakReadings.push_back({*reading, 0});
            m_held = Held{std::move(reading), cost, m_marks, m_gaps, 1};
        }
        m_carried = 0;
    }
    m_dot = std::clamp(m_dot, kMinDot, kMaxDot);
    m_allClear = true;
    m_marks.clear();
    m_gaps.clear();
    m_pendingGap = -1;
}

} // namespace tinkvell::decoder
