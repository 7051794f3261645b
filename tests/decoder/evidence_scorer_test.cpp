#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/envelope_history.h"
#include "decoder/internal/evidence_scorer.h"

namespace {

using tinkvell::decoder::EvidenceTuning;
using tinkvell::decoder::internal::EnvelopeHistory;
using tinkvell::decoder::internal::EvidenceScorer;

constexpr double kDot = 20; // samples
const EvidenceScorer::Levels kLevels{1.0, 0.0, 0.04};

// An envelope at the noise level (0) with the marks of `pattern` at level 1
// from `start`, `after` samples of space after them.
struct Keyed {
    EnvelopeHistory envelope{4096};
    std::size_t start = 0;
    std::size_t lastMarkEnd = 0;
};
Keyed keyed(const std::string& pattern, std::size_t start = 500, std::size_t after = 60)
{
    Keyed k;
    k.start = start;
    for (std::size_t i = 0; i < start; ++i) {
        k.envelope.push(0);
    }
    for (std::size_t e = 0; e < pattern.size(); ++e) {
        if (e > 0) {
            for (int i = 0; i < kDot; ++i) {
                k.envelope.push(0);
            }
        }
        const int length = pattern[e] == '-' ? 3 : 1;
        for (int i = 0; i < length * kDot; ++i) {
            k.envelope.push(1);
        }
    }
    k.lastMarkEnd = k.envelope.pushed();
    for (std::size_t i = 0; i < after; ++i) {
        k.envelope.push(0);
    }
    return k;
}

double costOf(const EvidenceScorer& scorer, const Keyed& k, const std::string& pattern)
{
    const std::vector<std::string> patterns{pattern};
    const auto score = scorer.score(patterns, 0, {k.envelope, k.lastMarkEnd, kDot, kLevels});
    EXPECT_TRUE(score) << pattern;
    return score ? score->cost : 0;
}

// The reading sent is the likeliest of its neighbours, lies where it was
// sent, and its mark slots stand at the mark level.
TEST(EvidenceScorer, FavoursTheReadingSent)
{
    struct Row {
        std::string sent;
        std::vector<std::string> others;
    };
    const Row rows[] = {
        {"-.-", {".-", "-.", "--", "-..-", "...", "-.--"}},
        {"....", {"...", ".....", "-...", "..-."}},
        {"-", {".", "--", "-."}},
    };
    for (const Row& row : rows) {
        EvidenceScorer scorer{EvidenceTuning{}};
        const Keyed k = keyed(row.sent);
        scorer.characterBegan(k.start, 400);
        const double sent = costOf(scorer, k, row.sent);
        for (const std::string& other : row.others) {
            EXPECT_LT(sent, costOf(scorer, k, other)) << row.sent << " against " << other;
        }
        const std::vector<std::string> patterns{row.sent};
        const auto score = scorer.score(patterns, 0, {k.envelope, k.lastMarkEnd, kDot, kLevels});
        ASSERT_TRUE(score);
        EXPECT_NEAR(score->first, static_cast<double>(k.start), kDot * 0.2) << row.sent;
        EXPECT_NEAR(score->level, 1, 0.05) << row.sent;
    }
}

// Where the envelope stands at the noise level, every reading is less
// likely than silence.
TEST(EvidenceScorer, ZeroInputSaysNothingWasSent)
{
    EvidenceScorer scorer{EvidenceTuning{}};
    Keyed k = keyed("", 500, 300);
    scorer.characterBegan(500, 400);
    for (const char* pattern : {".", "-", "...", "-.-."}) {
        EXPECT_GT(costOf(scorer, k, pattern), 0) << pattern;
    }
}

// Nothing is said of a character whose start is not kept, or which would
// reach back past the envelope kept.
TEST(EvidenceScorer, SaysNothingBeyondWhatItKept)
{
    EvidenceScorer scorer{EvidenceTuning{}};
    const Keyed k = keyed(".-");
    const std::vector<std::string> patterns{".-"};
    EXPECT_FALSE(scorer.knows(0));
    EXPECT_FALSE(scorer.score(patterns, 0, {k.envelope, k.lastMarkEnd, kDot, kLevels}));
    scorer.characterBegan(k.start, 400);
    EXPECT_TRUE(scorer.score(patterns, 0, {k.envelope, k.lastMarkEnd, kDot, kLevels}));
    EXPECT_FALSE(scorer.score(patterns, 1, {k.envelope, k.lastMarkEnd, kDot, kLevels}));
    Keyed old = keyed(".-");
    for (int i = 0; i < 4000; ++i) {
        old.envelope.push(0);
    }
    EXPECT_FALSE(scorer.score(patterns, 0, {old.envelope, old.lastMarkEnd, kDot, kLevels}))
        << "its start has left the envelope kept";
}

} // namespace
