#include <complex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/internal/boxcar_filter.h"
#include "decoder/internal/envelope_history.h"

namespace {

using tinkvell::decoder::internal::BoxcarFilter;
using tinkvell::decoder::internal::boxcarFiltered;
using tinkvell::decoder::internal::EnvelopeHistory;
using Complex = std::complex<double>;

// The mean of the `length` samples up to and including `i`, zeros before the first.
Complex slowMean(const std::vector<Complex>& samples, std::size_t i, std::size_t length)
{
    Complex sum(0, 0);
    for (std::size_t k = 0; k < length && k <= i; ++k) {
        sum += samples[i - k];
    }
    return sum / static_cast<double>(length);
}

std::vector<Complex> noise(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> value(0, 1);
    std::vector<Complex> samples;
    for (std::size_t i = 0; i < n; ++i) {
        samples.emplace_back(value(random), value(random));
    }
    return samples;
}

// A mark as long as the filter rises over its whole length and then stands
// at its level; zero input stays zero.
TEST(BoxcarFilter, RisesOverItsLengthAndHoldsZero)
{
    BoxcarFilter filter(64);
    filter.setLength(10);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(filter.push(Complex(0, 0)), Complex(0, 0)) << i;
    }
    for (int i = 1; i <= 20; ++i) {
        const Complex out = filter.push(Complex(2, 0));
        EXPECT_NEAR(out.real(), 2.0 * std::min(i, 10) / 10, 1e-12) << i;
        EXPECT_EQ(out.imag(), 0);
    }
}

// Against a slow mean at every step, with the length changed on the way (as
// the speed changes): the sum is made again from the samples held.
TEST(BoxcarFilter, MatchesTheMeanAsItsLengthChanges)
{
    const std::vector<Complex> samples = noise(600, 3);
    struct Change {
        std::size_t at;
        std::size_t length;
    };
    const Change changes[] = {{0, 5}, {100, 31}, {250, 1}, {300, 63}, {450, 200}};
    BoxcarFilter filter(64);
    std::size_t length = 5;
    std::size_t next = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (next < std::size(changes) && changes[next].at == i) {
            filter.setLength(changes[next].length);
            length = std::min<std::size_t>(changes[next].length, 63); // held at the longest
            ++next;
            EXPECT_EQ(filter.length(), length);
        }
        const Complex out = filter.push(samples[i]);
        EXPECT_LT(std::abs(out - slowMean(samples, i, length)), 1e-9)
            << "sample " << i << ", length " << length;
    }
}

TEST(BoxcarFilter, FiltersAWholeSequenceFromSilence)
{
    const std::vector<Complex> samples = noise(300, 7);
    for (std::size_t length : {1U, 2U, 17U, 120U}) {
        const std::vector<Complex> out = boxcarFiltered(samples, length);
        ASSERT_EQ(out.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_LT(std::abs(out[i] - slowMean(samples, i, length)), 1e-9)
                << "length " << length << ", sample " << i;
        }
    }
}

TEST(EnvelopeHistory, KeepsTheLastSamplesByPosition)
{
    EnvelopeHistory history(100);
    ASSERT_EQ(history.size(), 128U);
    for (int i = 0; i < 1000; ++i) {
        history.push(i);
    }
    EXPECT_EQ(history.pushed(), 1000U);
    EXPECT_EQ(history.ago(0), 999);
    EXPECT_EQ(history.ago(127), 872);
    EXPECT_EQ(history.at(900), 900);
}

} // namespace
