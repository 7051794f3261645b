// The iambic keyer: what it sends for paddle presses and releases at given
// points of its elements, in modes A and B, and the exact times of its edges.

#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "keyer/iambic_keyer.h"

namespace {

using tinkvell::keyer::IambicKeyer;
using tinkvell::keyer::IambicMode;
using tinkvell::keyer::KeyEdge;
using tinkvell::keyer::KeyTimeline;
using tinkvell::keyer::Millis;
using tinkvell::keyer::Paddle;

constexpr double kWpm = 20;
constexpr Millis kUnit = 60;

// The elements of a timeline as '.' and '-', with every edge checked to fall
// on a whole unit and every space to be one unit.
std::string elementsOf(const KeyTimeline& edges)
{
    std::string elements;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        EXPECT_TRUE(edges[i].down && !edges[i + 1].down);
        const Millis length = edges[i + 1].at - edges[i].at;
        EXPECT_TRUE(length == kUnit || length == 3 * kUnit) << length;
        elements.push_back(length == kUnit ? '.' : '-');
        if (i + 2 < edges.size()) {
            EXPECT_EQ(edges[i + 2].at - edges[i + 1].at, kUnit);
        }
    }
    return elements;
}

std::string run(IambicKeyer& keyer)
{
    keyer.advance(1e6);
    EXPECT_FALSE(keyer.nextChangeAt().has_value());
    return elementsOf(keyer.edges());
}

// Both paddles squeezed at 0 (dit first) and both released at a time given
// in units: a squeeze sends .-.-… from the dit; on release mode A finishes
// the element under way, mode B adds one opposite element.
struct SqueezeCase {
    double releaseUnits;
    std::string_view where;
    std::string_view modeA;
    std::string_view modeB;
};

constexpr std::array kSqueezes = {
    SqueezeCase{0.5, "first dit's mark", ".", ".-"},
    SqueezeCase{1.5, "first dit's space", ".", ".-"},
    SqueezeCase{2.1, "dah's mark, just begun", ".-", ".-."},
    SqueezeCase{4.9, "dah's mark, nearly done", ".-", ".-."},
    SqueezeCase{5.5, "dah's space", ".-", ".-."},
    SqueezeCase{6.5, "second dit's mark", ".-.", ".-.-"},
    SqueezeCase{7.5, "second dit's space", ".-.", ".-.-"},
    SqueezeCase{9, "second dah's mark", ".-.-", ".-.-."},
};

TEST(IambicKeyer, SqueezeAndReleaseAtEveryPointOfAnElement)
{
    for (const SqueezeCase& c : kSqueezes) {
        for (const IambicMode mode : {IambicMode::A, IambicMode::B}) {
            IambicKeyer keyer(mode, kWpm);
            keyer.setPaddle(Paddle::Dit, true, 0);
            keyer.setPaddle(Paddle::Dah, true, 0);
            keyer.setPaddle(Paddle::Dit, false, c.releaseUnits * kUnit);
            keyer.setPaddle(Paddle::Dah, false, c.releaseUnits * kUnit);
            EXPECT_EQ(run(keyer), mode == IambicMode::A ? c.modeA : c.modeB)
                << "released in the " << c.where << ", mode "
                << (mode == IambicMode::A ? 'A' : 'B');
        }
    }
}

// Single paddles and the element memory, the same in both modes: each step
// presses or releases a paddle at a time in units.
struct Step {
    Paddle paddle;
    bool pressed;
    double atUnits;
};

struct MemoryCase {
    std::string_view what;
    std::array<Step, 4> steps;
    int stepCount;
    std::string_view sent;
};

const std::array kMemory = {
    MemoryCase{"dit paddle held for 5 units repeats dits",
               {{{Paddle::Dit, true, 0}, {Paddle::Dit, false, 5}}},
               2,
               "..."},
    MemoryCase{"dah paddle tapped sends one whole dah",
               {{{Paddle::Dah, true, 0}, {Paddle::Dah, false, 0.5}}},
               2,
               "-"},
    MemoryCase{"dah tapped during a dit's mark is remembered",
               {{{Paddle::Dit, true, 0},
                 {Paddle::Dit, false, 0.4},
                 {Paddle::Dah, true, 0.5},
                 {Paddle::Dah, false, 0.7}}},
               4,
               ".-"},
    MemoryCase{"dit tapped during a dah's space is remembered",
               {{{Paddle::Dah, true, 0},
                 {Paddle::Dah, false, 1},
                 {Paddle::Dit, true, 3.2},
                 {Paddle::Dit, false, 3.5}}},
               4,
               "-."},
    MemoryCase{"dit tapped again during its own space sends another dit",
               {{{Paddle::Dit, true, 0},
                 {Paddle::Dit, false, 0.5},
                 {Paddle::Dit, true, 1.2},
                 {Paddle::Dit, false, 1.6}}},
               4,
               ".."},
    MemoryCase{"dah pressed while dits repeat comes next, then dits again",
               {{{Paddle::Dit, true, 0},
                 {Paddle::Dah, true, 2.5},
                 {Paddle::Dah, false, 3.5},
                 {Paddle::Dit, false, 9.5}}},
               4,
               "..-."},
};

TEST(IambicKeyer, SinglePaddlesAndElementMemory)
{
    for (const MemoryCase& c : kMemory) {
        for (const IambicMode mode : {IambicMode::A, IambicMode::B}) {
            IambicKeyer keyer(mode, kWpm);
            for (int i = 0; i < c.stepCount; ++i) {
                const Step& s = c.steps[static_cast<std::size_t>(i)];
                keyer.setPaddle(s.paddle, s.pressed, s.atUnits * kUnit);
            }
            EXPECT_EQ(run(keyer), c.sent) << c.what << (mode == IambicMode::A ? " (A)" : " (B)");
        }
    }
}

TEST(IambicKeyer, EdgesFallOnTheClockAndRepeatedPressesChangeNothing)
{
    IambicKeyer keyer(IambicMode::A, kWpm);
    keyer.setPaddle(Paddle::Dah, true, 1000);
    EXPECT_TRUE(keyer.keyDown());
    EXPECT_EQ(keyer.nextChangeAt(), 1000 + 3 * kUnit);
    // The operating system repeating a held key.
    for (int i = 1; i < 5; ++i) {
        keyer.setPaddle(Paddle::Dah, true, 1000 + i * 30);
    }
    keyer.advance(1000 + 3 * kUnit);
    EXPECT_FALSE(keyer.keyDown());
    EXPECT_EQ(keyer.nextChangeAt(), 1000 + 4 * kUnit);
    keyer.setPaddle(Paddle::Dah, false, 1000 + 3.5 * kUnit);
    keyer.advance(5000);
    EXPECT_EQ(keyer.edges(), (KeyTimeline{{1000, true}, {1000 + 3 * kUnit, false}}));
}

TEST(IambicKeyer, SpeedIsKeptWithinFiveToSixty)
{
    EXPECT_EQ(IambicKeyer(IambicMode::A, 5).unit(), 240);
    EXPECT_EQ(IambicKeyer(IambicMode::A, 50).unit(), 24);
    EXPECT_EQ(IambicKeyer(IambicMode::A, 60).unit(), 20);
    EXPECT_EQ(IambicKeyer(IambicMode::A, 2).unit(), 240);
    EXPECT_EQ(IambicKeyer(IambicMode::A, 80).unit(), 20);
}

} // namespace
