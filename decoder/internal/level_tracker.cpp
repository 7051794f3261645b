#include "decoder/internal/level_tracker.h"

#include <algorithm>
#include <cmath>

namespace tinkvell::decoder::internal {

LevelTracker::LevelTracker(const LevelTuning& tuning, const EnvelopeHistory& envelope,
                           double basebandRate)
    : m_tuning(tuning), m_envelope(envelope), m_basebandRate(basebandRate)
{
}

void LevelTracker::start(double noiseLevel, double markLevel, double noiseVariance)
{
    m_noiseVariance = noiseVariance;
    m_markLevel = markLevel;
    m_steadyLevel = markLevel;
    m_noiseLevel = noiseLevel;
    m_regime = weakNow() ? Regime::Weak : Regime::Strong;
}

bool LevelTracker::weakNow() const noexcept
{
    const double span = m_markLevel - m_noiseLevel;
    return m_noiseVariance > 0 && span > 0 &&
           span * span <= m_tuning.weakBelow * m_tuning.weakBelow * m_noiseVariance;
}

bool LevelTracker::faint(double span) const noexcept
{
    return m_noiseVariance > 0 &&
           span * span < m_tuning.faintBelow * m_tuning.faintBelow * m_noiseVariance;
}

// Where the tone keeps its phase, the noise needs no decision on what is mark
// and what is space: the part at right angles to the carrier is noise alone,
// so its power in spaces is the noise's spread (marks too weak for the
// threshold cannot swell it, as they swell the in-phase part), and where the
// sound is weak the in-phase noise is taken to have no level of its own
// (marks the threshold missed would lift it; see inPhaseNoiseHasNoLevel).
// Where the marks still stand well clear, their level needs no decision
// either: of the in-phase envelope, the mean is the marks' share of the time
// times their level, and the mean square less the noise's is the share
// times the level squared, so their ratio is the level of the last few dots.
// It holds the mark level down while the tone fades, where the level read
// from the marks lags and a threshold set too high cuts them short or misses
// them altogether; sound that is not yet weak fades too.
void LevelTracker::followCoherent(double inPhase, double quadrature, const Slice& slice,
                                  std::size_t filterLength, bool coherent)
{
    const auto length = static_cast<double>(filterLength);
    // In spaces only: a carrier's phase a little off leaves some of a strong
    // mark at right angles too.
    if (!slice.inMark && slice.run >= m_tuning.spreadFromFilters * length)
        m_noiseVariance += m_tuning.noiseSpreadFollow * (quadrature * quadrature - m_noiseVariance);
    const double follow = 1 / (m_tuning.levelDots * length);
    m_meanIn += follow * (inPhase - m_meanIn);
    m_squareIn += follow * (inPhase * inPhase - quadrature * quadrature - m_squareIn);
    ++m_momentSamples;
    if (inPhaseNoiseHasNoLevel(coherent))
        m_noiseLevel -= m_tuning.noiseFollow * m_noiseLevel;
    // Not before they have seen a few dots, and only where the mean stands
    // far above what noise alone gives it over that time: the ratio of two
    // noisy means is worse than the level from the marks. Where the sound is
    // strong, only while the marks stand less than levelHeldBelow noise
    // spreads above the noise: far above it a filter still longer than the
    // dot, just after the speed rose, lowers the ratio too, and the
    // threshold it set would merge the shorter elements into ever longer
    // marks.
    const double span = m_markLevel - m_noiseLevel;
    const bool held = weak() || span * span <= m_tuning.levelHeldBelow * m_tuning.levelHeldBelow *
                                                   m_noiseVariance;
    const bool settled = m_momentSamples > 2 * m_tuning.levelDots * length;
    if (held && settled &&
        m_meanIn > m_tuning.levelClear * std::sqrt(m_noiseVariance / m_tuning.levelDots) &&
        m_squareIn > 0)
        m_markLevel = std::min(m_markLevel, m_tuning.levelScale * m_squareIn / m_meanIn);
}

void LevelTracker::goOn()
{
    if (static_cast<double>(m_envelope.pushed() - m_trendAt) > m_tuning.trendHeld * m_basebandRate)
        m_trend = 1;
    m_markLevel *= m_trend;
}

void LevelTracker::edge()
{
    m_missedPeak = 0;
    m_noiseBefore = m_noiseLevel;
}

LevelTracker::Mark LevelTracker::measureMark(const Slice& slice, std::size_t markStart,
                                             std::size_t markEnd, std::size_t filterLength,
                                             bool coherent) const
{
    // The level: the mean of the envelope where the filter saw the mark
    // alone (half a filter in from either end), or its middle for a mark no
    // longer than the filter.
    const auto run = static_cast<std::size_t>(slice.run);
    const auto tentative = static_cast<std::size_t>(slice.tentative);
    const std::size_t half = filterLength / 2;
    double level = 0;
    if (run <= filterLength + 2) {
        level = m_envelope.ago(tentative + run / 2);
    } else {
        const std::size_t count =
            std::min(run - 2 * half, m_envelope.size() - tentative - half - 1);
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += m_envelope.ago(tentative + half + i);
        level = sum / static_cast<double>(count);
    }
    double seconds = slice.run / m_basebandRate;
    if (marksSetLevel(coherent) && level > m_noiseLevel)
        seconds = halfLevelSeconds(level, seconds, markStart, markEnd, filterLength);
    const double span = std::max(m_markLevel - m_noiseLevel, 1e-9);
    const bool clear = m_noiseVariance <= 0 ||
                       level - m_noiseLevel > m_tuning.clearMark * std::sqrt(m_noiseVariance);
    return {level, seconds, std::clamp((level - m_noiseLevel) / span, 0.0, 2.0), clear};
}

void LevelTracker::markEnded(const Mark& mark, double dot, std::size_t markStart,
                             std::size_t markEnd, std::size_t filterLength, bool coherent)
{
    const bool learnt = learnFromMark(mark, dot, markStart, markEnd, filterLength, coherent);
    // The regime is read once per mark, from the levels the mark left.
    m_regime = weakNow() ? Regime::Weak : Regime::Strong;
    if (learnt)
        followSteady();
}

bool LevelTracker::learnFromMark(const Mark& mark, double dot, std::size_t markStart,
                                 std::size_t markEnd, std::size_t filterLength, bool coherent)
{
    const double level = mark.level;
    if (mark.seconds < m_tuning.shortestMark * dot)
        return false;
    // Where the marks stand well clear of the noise (see marksSetLevel), a
    // mark the filter saw alone tells the level of the tone now: the level
    // follows it closely, so that a tone fading fast still leaves its marks
    // above the threshold. Marks made of elements shorter than the filter
    // (just after the speed rose) are lower than the tone, and a threshold
    // lowered to them would merge the elements for good: after one, the
    // level is held until a few marks in a row were seen alone.
    if (marksSetLevel(coherent)) {
        const bool alone = seenAlone(level, markStart, markEnd, filterLength);
        m_shortSeen =
            alone ? m_shortSeen - std::min<std::size_t>(m_shortSeen, 1) : m_tuning.shortHeld;
        if (m_shortSeen > 0)
            m_trend = 1;
        if ((alone && m_shortSeen == 0) || level > m_markLevel)
            followAlone(level, alone ? m_tuning.strongFollow : m_tuning.markFollow);
        return true;
    }
    // A mark far stronger than the level (the tone back from a fade) moves
    // it at once.
    m_markLevel +=
        (level > m_tuning.returnRatio * m_markLevel ? m_tuning.returnFollow : m_tuning.markFollow) *
        (level - m_markLevel);
    m_trend = 1;
    return true;
}

void LevelTracker::followReading(double level, double at)
{
    // The mark level follows the mean of its mark slots, weak marks the
    // threshold missed included, so that it sinks with a fading tone.
    if (level > m_noiseLevel) {
        m_markLevel += m_tuning.markFollow * (level - m_markLevel);
        m_trend = 1;
    }
    followFade(level, at);
}

// A fading tone changes by a steady share over several characters, and a
// mark level that only follows the readings lags a few characters behind:
// in a trough it stands far above the marks as the tone sinks, and the
// threshold misses them; far below as it comes back. A straight line
// through the levels of the readings of the last fadeSeconds (this one's
// among them), taken now, follows the fade without the lag. Its slope is
// damped, as a few noisy readings tell it poorly, and within fadeApart of
// the noise's spread it leaves the mark level alone: a steady tone read in
// noise only jitters by that much.
void LevelTracker::followFade(double level, double at)
{
    const auto newest = static_cast<double>(m_envelope.pushed());
    m_readings[m_readingCount++ % kReadingsKept] = {at, level};
    double n = 0;
    double sumT = 0;
    double sumL = 0;
    double sumTT = 0;
    double sumTL = 0;
    for (std::size_t i = 0; i < std::min(m_readingCount, kReadingsKept); ++i) {
        const auto& [when, l] = m_readings[i];
        if (when < newest - m_tuning.fadeSeconds * m_basebandRate)
            continue;
        const double t = (when - newest) / m_basebandRate; // seconds, now at 0
        n += 1;
        sumT += t;
        sumL += l;
        sumTT += t * t;
        sumTL += t * l;
    }
    if (n < static_cast<double>(m_tuning.fadeFewest))
        return;
    const double meanT = sumT / n;
    const double meanL = sumL / n;
    const double slope =
        (sumTL / n - meanT * meanL) / (sumTT / n - meanT * meanT + m_tuning.fadeDamping);
    const double spread = std::sqrt(m_noiseVariance);
    const double now = std::max(meanL - slope * meanT, m_noiseLevel + spread);
    if (std::abs(now - m_markLevel) >= m_tuning.fadeApart * spread)
        m_markLevel = now;
}

// Where the sound is strong, the mark level is at most the envelope's
// highest of the last few blocks, where that stands clearly above the noise:
// a tone fading from far above the noise leaves marks under a threshold set
// by those before the fade, and marks the threshold misses cannot lower it.
// Just after the speed rose, the filter still longer than the dot lowers the
// dots but not the dashes, so the highest stays.
void LevelTracker::holdToPeaks(double e, double dot)
{
    m_blockPeaks[m_peakBlock] = std::max(m_blockPeaks[m_peakBlock], e);
    if (++m_peakSamples >=
        std::max(m_tuning.peakBlockSeconds, m_tuning.peakBlockDots * dot) * m_basebandRate) {
        m_peakSamples = 0;
        m_peakBlock = (m_peakBlock + 1) % m_blockPeaks.size();
        m_blockPeaks[m_peakBlock] = -std::numeric_limits<double>::infinity();
    }
    double peak = -std::numeric_limits<double>::infinity();
    for (double p : m_blockPeaks)
        peak = std::max(peak, p);
    m_fading = m_noiseVariance > 0 && !weak() &&
               peak > m_noiseLevel + m_tuning.peakAbove * std::sqrt(m_noiseVariance) &&
               peak <= m_markLevel;
    if (m_fading)
        m_markLevel = peak;
}

// Where the sound is strong, a mark the threshold missed altogether (a tone
// fading faster than the marks read show it) is seen in the space as a rise
// clearly above the noise that falls again: where it rose as a mark the
// filter saw alone, the mark level is set to its top at once, and the noise
// level, which followed it up, goes back to where it was before the space.
void LevelTracker::findMissed(double e, const Slice& slice, std::size_t filterLength)
{
    if (slice.inMark || slice.run < static_cast<double>(filterLength) || weak() ||
        m_shortSeen > 0 || m_noiseVariance <= 0)
        return;
    if (e > m_missedPeak) {
        m_missedPeak = e;
        m_missedAt = m_envelope.pushed() - 1;
        return;
    }
    const double height = m_missedPeak - m_noiseLevel;
    if (height <= m_tuning.peakAbove * std::sqrt(m_noiseVariance) || e > m_noiseLevel + height / 2)
        return;
    const double low = m_noiseLevel + m_tuning.riseLow * height;
    const double high = m_noiseLevel + m_tuning.riseHigh * height;
    std::size_t to = m_missedAt;
    while (to + 2 * filterLength > m_missedAt && m_envelope.at(to - 1) >= high)
        --to;
    std::size_t from = to;
    while (from + 2 * filterLength > m_missedAt && m_envelope.at(from - 1) > low)
        --from;
    if (static_cast<double>(to - from) >= m_tuning.aloneEdge * static_cast<double>(filterLength)) {
        m_markLevel = std::min(m_markLevel, m_missedPeak);
        m_noiseLevel = std::min(m_noiseLevel, m_noiseBefore);
    }
    m_missedPeak = 0;
}

void LevelTracker::followNoise(const Slice& slice, std::size_t filterLength, bool coherent)
{
    // The filter's output is noise alone from half a filter after the space
    // began until half a filter before it ends: follow the noise level half
    // a filter late.
    if (slice.inMark || slice.run < static_cast<double>(filterLength) ||
        inPhaseNoiseHasNoLevel(coherent))
        return;
    const double noise = m_envelope.ago(filterLength / 2) - m_noiseLevel;
    // While the mark level is held to the peaks (a tone fading), marks the
    // threshold missed would lift the noise level toward them: each step is
    // held to a few of the noise's spreads.
    const double reach = m_tuning.noiseStepSpreads * std::sqrt(m_noiseVariance);
    m_noiseLevel += m_tuning.noiseFollow * (m_fading ? std::clamp(noise, -reach, reach) : noise);
    // The spread only well inside the space, clear of a mark's falling edge
    // that the hysteresis lets the space begin in, and from below the level
    // alone: marks too weak for the threshold only ever lift the envelope.
    if (slice.run >= m_tuning.spreadFromFilters * static_cast<double>(filterLength) && noise < 0 &&
        !coherent)
        m_noiseVariance += m_tuning.noiseSpreadFollow * (noise * noise - m_noiseVariance);
}

bool LevelTracker::inPhaseNoiseHasNoLevel(bool coherent) const noexcept
{
    const double span = m_markLevel - m_noiseLevel;
    return coherent && weak() &&
           span * span >= m_tuning.noLevelAbove * m_tuning.noLevelAbove * m_noiseVariance;
}

// Whether the marks stand so clear of the noise that each one's own level is
// measured well (in phase, a little lower than where characters are weighed
// on the envelope: a mark's level is measured well before its timing is; the
// magnitude of a tone read out of phase carries the noise's power in its
// level).
bool LevelTracker::marksSetLevel(bool coherent) const noexcept
{
    const double above = m_markLevel - m_noiseLevel;
    const double clearAbove = coherent ? m_tuning.aloneAbove : m_tuning.weakBelow;
    return above * above > clearAbove * clearAbove * m_noiseVariance;
}

// Whether the dot-long filter saw the mark that just ended alone (its level
// `level`): such a mark rises over the filter's whole length, whatever its
// level, and is flat once risen. Elements shorter than the filter (just
// after the speed rose) rise over their own length only and merge into marks
// as low as their share of the filter, with any dash among them standing
// out: such a mark does not tell the tone's level.
bool LevelTracker::seenAlone(double level, std::size_t markStart, std::size_t markEnd,
                             std::size_t filterLength) const
{
    // The rise starts from the lowest of the filter's length before it.
    double floor = m_noiseLevel;
    for (std::size_t i = 1; i <= filterLength; ++i)
        floor = std::min(floor, m_envelope.at(markStart - i));
    const double low = floor + m_tuning.riseLow * (level - floor);
    const double high = floor + m_tuning.riseHigh * (level - floor);
    std::size_t from = markStart;
    for (std::size_t i = 0; i < filterLength && m_envelope.at(from - 1) > low; ++i)
        --from;
    std::size_t to = markStart;
    for (std::size_t i = 0; i < 2 * filterLength && to < markEnd && m_envelope.at(to) < high; ++i)
        ++to;
    if (static_cast<double>(to - from) < m_tuning.aloneEdge * static_cast<double>(filterLength))
        return false;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (std::size_t i = markStart + filterLength; i + filterLength / 2 < markEnd; ++i) {
        lowest = std::min(lowest, m_envelope.at(i));
        highest = std::max(highest, m_envelope.at(i));
    }
    return highest < lowest || lowest - floor >= m_tuning.aloneFlat * (highest - floor);
}

// The length of the mark that just ended, of level `level`, between where it
// crossed half its own level, or `seconds` (as the threshold measured it)
// when no such crossing lies near. The dot-long filter makes a mark rise and
// fall over a dot: only at half its own level is it as long as it was sent.
// Where the threshold stands higher against the mark (a tone fading faster
// than the level follows), the threshold cuts it short and lengthens the
// spaces either side; lower, the reverse.
double LevelTracker::halfLevelSeconds(double level, double seconds, std::size_t markStart,
                                      std::size_t markEnd, std::size_t filterLength) const
{
    const double half = (level + m_noiseLevel) / 2;
    std::size_t start = markStart;
    for (std::size_t i = 0; i < filterLength && m_envelope.at(start - 1) > half; ++i)
        --start;
    for (std::size_t i = 0; i < filterLength && m_envelope.at(start) < half && start < markEnd; ++i)
        ++start;
    std::size_t end = markEnd;
    for (std::size_t i = 0;
         i < filterLength && m_envelope.at(end) > half && end < m_envelope.pushed(); ++i)
        ++end;
    for (std::size_t i = 0; i < filterLength && m_envelope.at(end - 1) < half && end > start; ++i)
        --end;
    return end > start ? static_cast<double>(end - start) / m_basebandRate : seconds;
}

// The evidence is weighed against a steadier level: the mark level moves
// with the noise on each mark, and where the sound is weak a level off by a
// tenth moves the line between mark and space by a third of the noise's
// spread. Where the two part by more than the noise's spread the tone is
// fading, and the steady level is the mark level again; where the sound is
// strong it is not needed.
void LevelTracker::followSteady()
{
    if (!weak() ||
        std::abs(m_markLevel - m_steadyLevel) > m_tuning.steadyReach * std::sqrt(m_noiseVariance))
        m_steadyLevel = m_markLevel;
    else
        m_steadyLevel += m_tuning.steadyFollow * (m_markLevel - m_steadyLevel);
}

// The mark level moves `weight` of the way to a strong mark's `level`, and
// how far the level was off turns the trend it goes on with between marks: a
// fading tone changes by a steady share each second over many marks, and a
// level that only follows the marks read lags behind it by a few (in a space
// of a second, a tone fading fast sinks by half). Where the sound is weak,
// the marks' levels are too noisy for a trend.
void LevelTracker::followAlone(double level, double weight)
{
    const double before = m_markLevel;
    m_markLevel += weight * (level - m_markLevel);
    if (!(level > 0) || !(before > 0))
        return;
    const double since = std::max(static_cast<double>(m_envelope.pushed() - m_trendAt),
                                  m_tuning.trendShortest * m_basebandRate);
    m_trendAt = m_envelope.pushed();
    const double off = std::clamp(std::log(level / before), -1.0, 1.0);
    const double most = m_tuning.fastestFade / m_basebandRate;
    m_trend =
        std::exp(std::clamp(std::log(m_trend) + m_tuning.trendTurn * off / since, -most, most));
}

} // namespace tinkvell::decoder::internal
