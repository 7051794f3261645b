#include "decoder/internal/evidence_scorer.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tinkvell::decoder::internal {

EvidenceScorer::EvidenceScorer(const EvidenceTuning& tuning) : m_tuning(tuning)
{
    for (double stretch : m_tuning.stretches) {
        for (int step = -m_tuning.shiftSteps; step <= m_tuning.shiftSteps; ++step) {
            const double shift = m_tuning.shiftStep * step;
            const double bend = (stretch - 1) / m_tuning.stretchSpread;
            const double slip = shift / m_tuning.shiftSpread;
            const double logPrior = -(bend * bend + slip * slip) / 2;
            m_placings.push_back({stretch, shift, logPrior});
            m_mass += std::exp(logPrior);
        }
    }
}

void EvidenceScorer::characterBegan(std::size_t at, double spaceBefore)
{
    m_spacesBefore[m_characters % kStartsKept] = spaceBefore;
    m_starts[m_characters++ % kStartsKept] = at;
}

std::optional<EvidenceScorer::Score> EvidenceScorer::score(std::span<const std::string> patterns,
                                                           std::size_t back, const Sound& sound,
                                                           bool beforeNext) const
{
    if (!knows(back))
        return std::nullopt;
    const std::size_t characterStart = this->characterStart(back);
    const double spaceBefore = m_spacesBefore[(m_characters - 1 - back) % kStartsKept];
    const EnvelopeHistory& envelope = sound.envelope;
    const double dot = sound.dot;
    const std::size_t size = envelope.size();
    const auto kept = static_cast<double>(envelope.pushed() - characterStart);
    // Reaching back as far as a dash and a gap lost before the start.
    const double reach = m_tuning.reachBack * dot;
    if (characterStart >= envelope.pushed() || kept + reach >= static_cast<double>(size) ||
        characterStart + size <= envelope.pushed() + static_cast<std::size_t>(reach))
        return std::nullopt;
    // The keying in dot-long slots: the first and the length of each mark.
    std::vector<std::pair<int, int>> slots;
    int units = 0;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        if (p > 0)
            units += 3;
        for (std::size_t i = 0; i < patterns[p].size(); ++i) {
            if (i > 0)
                ++units;
            const int length = patterns[p][i] == '-' ? 3 : 1;
            slots.emplace_back(units, length);
            units += length;
        }
    }
    const double start = static_cast<double>(characterStart);
    const double end = static_cast<double>(sound.lastMarkEnd);
    double now = static_cast<double>(envelope.pushed());
    if (beforeNext && back > 0)
        now = static_cast<double>(this->characterStart(0)) - m_tuning.beforeNextDots * dot;
    const Levels& levels = sound.levels;
    const double steady = levels.steady - levels.noise;
    const double middle = levels.noise + steady / 2;
    const double scale = steady / levels.noiseVariance;
    double best = -std::numeric_limits<double>::infinity();
    double bestSum = 0;
    double total = 0;     // the placements' likelihoods so far, over the best one's
    double priorMass = 0; // the sum of the priors of all the placements looked at
    int marked = 0;
    for (const auto& slot : slots)
        marked += slot.second;
    Score result{0};
    // The first rise may be the second mark, the first (a dot or a dash)
    // lost in the noise, where the space before leaves room for it and a
    // letter gap; and the last marks (up to a dot and a dash) may be lost as
    // well, where the sound after the last fall is heard.
    for (double lead : m_tuning.leads) {
        if (lead > 0 && spaceBefore < (lead + m_tuning.leadRoom) * dot)
            continue;
        const double leadCost = lead > 0 ? m_tuning.lostLead : 0;
        priorMass += m_mass * std::exp(-leadCost);
        for (const Placing& placing : m_placings) {
            const double unit = dot * placing.stretch;
            const double length = units * unit;
            const double first = start + (placing.shift - lead) * unit;
            if (first + length > end + m_tuning.lostTail * unit || first + length > now)
                continue;
            double sum = 0;
            for (const auto& [slot, count] : slots) {
                for (int k = 0; k < count; ++k) {
                    const auto at =
                        static_cast<std::size_t>(std::lround(first + (slot + k + 0.5) * unit));
                    sum += envelope.at(at) - middle;
                }
            }
            const double score = sum * scale + placing.logPrior - leadCost;
            if (score > best) {
                total = (total > 0 ? total * std::exp(best - score) : 0) + 1;
                best = score;
                bestSum = sum;
                result.first = first;
            } else if (score > best - m_tuning.negligible) {
                total += std::exp(score - best);
            }
        }
    }
    if (marked > 0)
        result.level = middle + bestSum / marked;
    if (!std::isfinite(best)) {
        result.cost = std::numeric_limits<double>::infinity();
        return result;
    }
    // The likelihood over all the placements, each by its prior, not that
    // of the best alone: the best of many lets the noise fit a wrong reading
    // as well as the right one, where the right one fits well at many
    // placements near each other.
    result.cost = -(best + std::log(total / priorMass));
    return result;
}

} // namespace tinkvell::decoder::internal
