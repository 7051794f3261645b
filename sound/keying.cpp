#include "sound/keying.h"

#include <algorithm>

#include "codec/extended_alphabet.h"
#include "sound/internal/draws.h"

namespace tinkvell::sound {

namespace {

constexpr bool isWordBreak(char16_t unit) noexcept
{
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

// The longest signal name, "<SOS>" and the like, with its brackets.
constexpr std::size_t kLongestSignal = 8;

constexpr double kMinSpread = 0;
constexpr double kMaxSpread = 0.3;
constexpr double kMinWeight = -0.3;
constexpr double kMaxWeight = 0.5;
constexpr double kMinRatio = 2;
constexpr double kMaxRatio = 4.5;

} // namespace

std::optional<KeyedCode> ReadingCodes::next()
{
    if (m_next >= m_reading.codes.size())
        return std::nullopt;
    const SoundedCode& code = m_reading.codes[m_next++];
    return KeyedCode{code.pattern, code.afterSeparator, code.start, code.length};
}

std::string_view sentPatternOf(char32_t character) noexcept
{
    return codec::morsePatternOf(character);
}

void TextCodes::append(std::u16string_view text)
{
    if (text.empty())
        return;
    m_text.erase(0, m_read);
    m_dropped += m_read;
    m_read = 0;
    m_partStarts.erase(m_partStarts.begin(),
                       m_partStarts.begin() + static_cast<std::ptrdiff_t>(m_nextPart));
    m_nextPart = 0;
    if (m_dropped + m_text.size() > 0)
        m_partStarts.push_back(m_dropped + m_text.size());
    m_text += text;
}

void TextCodes::clear() noexcept
{
    m_dropped += m_text.size();
    m_text.clear();
    m_read = 0;
    m_partStarts.clear();
    m_nextPart = 0;
    m_wordGapNext = true;
}

bool TextCodes::empty() const noexcept
{
    // Only codes count: what is left may be spaces or characters without one.
    for (std::size_t at = m_read; at < m_text.size(); ++at) {
        if (m_text[at] == u'<' || !sentPatternOf(m_text[at]).empty())
            return false;
    }
    return true;
}

std::optional<KeyedCode> TextCodes::next()
{
    while (m_read < m_text.size()) {
        const std::size_t at = m_read;
        while (m_nextPart < m_partStarts.size() && m_partStarts[m_nextPart] <= m_dropped + at) {
            m_wordGapNext = true;
            ++m_nextPart;
        }
        const char16_t unit = m_text[at];
        if (isWordBreak(unit)) {
            m_wordGapNext = true;
            ++m_read;
            continue;
        }
        std::string_view pattern;
        std::size_t length = 1;
        if (unit == u'<') {
            const std::size_t close = m_text.find(u'>', at);
            if (close != std::u16string::npos && close - at < kLongestSignal) {
                const std::u16string_view name(m_text.data() + at, close - at + 1);
                if (const codec::ExtendedEntry* signal = codec::signalNamed(name)) {
                    pattern = signal->pattern;
                    length = name.size();
                }
            }
        }
        if (pattern.empty())
            pattern = sentPatternOf(unit);
        if (pattern.empty()) {
            ++m_read;
            continue;
        }
        m_read += length;
        const bool afterSeparator = m_wordGapNext && m_anyCode;
        m_wordGapNext = false;
        m_anyCode = true;
        return KeyedCode{pattern, afterSeparator, m_dropped + at, length};
    }
    return std::nullopt;
}

Sender::Sender(CodeSource& source, const SendingStyle& style) : m_source(source), m_style(style)
{
    m_style.fist.spread = std::clamp(m_style.fist.spread, kMinSpread, kMaxSpread);
    m_style.fist.weight = std::clamp(m_style.fist.weight, kMinWeight, kMaxWeight);
    m_style.fist.dahDitRatio = std::clamp(m_style.fist.dahDitRatio, kMinRatio, kMaxRatio);
}

double Sender::drawn(double ideal) noexcept
{
    if (m_style.fist.spread <= 0)
        return ideal;
    const double z = internal::boundedGaussianOf(internal::drawOf(m_style.seed, m_draws++));
    return ideal * (1 + m_style.fist.spread * z);
}

std::optional<SoundedElement> Sender::next()
{
    bool newCode = false;
    if (!m_code || m_inCode >= m_code->pattern.size()) {
        m_code = m_source.next();
        if (!m_code || m_code->pattern.empty())
            return std::nullopt;
        m_inCode = 0;
        newCode = true;
    }
    const Timing& timing = m_style.timing;
    const bool dash = m_code->pattern[m_inCode] == '-';
    const bool hasGap = m_started;
    double gap = 0;
    if (hasGap)
        gap = !newCode                 ? timing.elementGap
              : m_code->afterSeparator ? timing.wordGap
                                       : timing.letterGap;
    double duration = dash ? timing.dash : timing.dot;
    if (m_style.fist.on) {
        const double weight = m_style.fist.weight * timing.dot;
        if (dash)
            duration = m_style.fist.dahDitRatio * timing.dot;
        duration = drawn(duration + weight);
        if (hasGap)
            gap = drawn(gap - weight);
    }
    double start = m_t;
    if (hasGap)
        start += gap;
    if (newCode && m_code->pauseBefore > 0)
        start += m_code->pauseBefore;
    start = std::max(start, m_notBefore);
    m_t = start + duration;
    m_started = true;
    ++m_inCode;
    return SoundedElement{start, duration, m_code->codeStart, m_code->codeLength};
}

Timeline keyedTimelineOf(const MorseReading& reading, const SendingStyle& style)
{
    ReadingCodes codes(reading);
    Sender sender(codes, style);
    Timeline timeline;
    while (const std::optional<SoundedElement> element = sender.next())
        timeline.elements.push_back(*element);
    timeline.trailingGap = reading.closingSeparator ? style.timing.wordGap : 0;
    timeline.duration = sender.endOfLast() + timeline.trailingGap;
    return timeline;
}

} // namespace tinkvell::sound
