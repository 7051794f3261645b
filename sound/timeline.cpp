#include "sound/timeline.h"

#include "codec/morse_timing.h"
#include "codec/pattern_reading.h"

namespace tinkvell::sound {

namespace {

// Characters that end a code besides the separator string.
constexpr bool isCodeBreak(char16_t unit) noexcept
{
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

// The elements of one code: the pattern of the first symbol whose rendering
// is the whole code, as the codec's decoder finds it, else the dot and dash
// strings found in it from the front.
class CodeReader final {
public:
    explicit CodeReader(const codec::SymbolSet& symbols) : m_symbols(symbols), m_matcher(symbols) {}

    std::string pattern(TextView code) const
    {
        if (const std::string_view found = m_matcher.patternOf(code); !found.empty())
            return std::string(found);
        const bool dotFirst = m_symbols.dot.size() >= m_symbols.dash.size();
        const TextView first = dotFirst ? m_symbols.dot : m_symbols.dash;
        const TextView second = dotFirst ? m_symbols.dash : m_symbols.dot;
        std::string elements;
        std::size_t at = 0;
        while (at < code.size()) {
            const TextView rest = code.substr(at);
            if (rest.starts_with(first)) {
                elements += dotFirst ? '.' : '-';
                at += first.size();
            } else if (rest.starts_with(second)) {
                elements += dotFirst ? '-' : '.';
                at += second.size();
            } else {
                ++at;
            }
        }
        return elements;
    }

private:
    const codec::SymbolSet& m_symbols;
    codec::CodeMatcher m_matcher;
};

} // namespace

MorseReading readMorse(TextView morse, const codec::SymbolSet& symbols)
{
    MorseReading reading;
    if (symbols.dot.empty() || symbols.dash.empty())
        return reading;
    const CodeReader reader(symbols);
    const TextView separator = symbols.separator;

    bool separatorSeen = false;
    std::size_t codeStart = 0;
    const auto endCode = [&](std::size_t end) {
        if (end <= codeStart)
            return;
        std::string pattern = reader.pattern(morse.substr(codeStart, end - codeStart));
        if (pattern.empty())
            return;
        const bool afterSeparator = separatorSeen && !reading.codes.empty();
        reading.codes.push_back({codeStart, end - codeStart, std::move(pattern), afterSeparator});
        separatorSeen = false;
    };

    std::size_t at = 0;
    while (at < morse.size()) {
        if (!separator.empty() && morse.substr(at).starts_with(separator)) {
            endCode(at);
            separatorSeen = true;
            at += separator.size();
            codeStart = at;
        } else if (isCodeBreak(morse[at])) {
            endCode(at);
            codeStart = ++at;
        } else {
            ++at;
        }
    }
    endCode(morse.size());
    reading.closingSeparator = separatorSeen && !reading.codes.empty();
    return reading;
}

Timing timingOf(Speed speed)
{
    const double c = speed.characterWpm;
    const double unit = codec::unitSeconds(c);
    Timing timing{unit, 3 * unit, unit, 3 * unit, 7 * unit};
    const double s = speed.effectiveWpm;
    if (s > 0 && s < c) {
        const double ta = (60 * c - 37.2 * s) / (c * s);
        timing.letterGap = 3 * ta / 19;
        timing.wordGap = 7 * ta / 19;
    }
    return timing;
}

Timeline timelineOf(const MorseReading& reading, const Timing& timing)
{
    Timeline timeline;
    double t = 0;
    for (std::size_t k = 0; k < reading.codes.size(); ++k) {
        const SoundedCode& code = reading.codes[k];
        if (k > 0)
            t += code.afterSeparator ? timing.wordGap : timing.letterGap;
        for (std::size_t j = 0; j < code.pattern.size(); ++j) {
            if (j > 0)
                t += timing.elementGap;
            const double duration = code.pattern[j] == '.' ? timing.dot : timing.dash;
            timeline.elements.push_back({t, duration, code.start, code.length});
            t += duration;
        }
    }
    timeline.trailingGap = reading.closingSeparator ? timing.wordGap : 0;
    timeline.duration = t + timeline.trailingGap;
    return timeline;
}

Timeline timelineOf(TextView morse, const codec::SymbolSet& symbols, Speed speed)
{
    return timelineOf(readMorse(morse, symbols), timingOf(speed));
}

} // namespace tinkvell::sound
