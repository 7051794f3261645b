// Reading key timings as text: senders at different speeds and with uneven
// timing, a change of speed, the live text while keying, a run read as it
// grows, the marks sorted as the text reads them, and the characters of
// patterns.

#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "codec/pattern_reading.h"
#include "keyer/key_reader.h"
#include "practice/koch.h"
#include "tests/keyer/timeline_maker.h"

namespace {

using tinkvell::keyer::ElementKind;
using tinkvell::keyer::KeyEdge;
using tinkvell::keyer::KeyElement;
using tinkvell::keyer::KeyReader;
using tinkvell::keyer::KeyReading;
using tinkvell::keyer::readKeying;
using tinkvell::keyer::test::TimelineMaker;

// Every letter, digit and mark the lessons teach.
constexpr std::u32string_view kText =
    U"the quick brown fox jumps over the lazy dog 0123456789 paris cq de by1abc ? / = , .";

std::u16string utf16(std::u32string_view text) { return {text.begin(), text.end()}; }

std::string ascii(const std::u16string& text) { return {text.begin(), text.end()}; }

KeyReading readAll(const TimelineMaker& maker) { return readKeying(maker.edges(), maker.now()); }

TEST(KeyReader, SendersAtEverySpeedWithUnevenTimingAreReadRight)
{
    const std::u16string expected = utf16(kText) + u' ';
    for (const double wpm : {5.0, 15.0, 25.0, 40.0}) {
        for (const double spread : {0.0, 0.10, 0.25}) {
            for (std::uint64_t seed = 1; seed <= (spread == 0 ? 1U : 20U); ++seed) {
                TimelineMaker maker(spread, seed);
                maker.key(kText, wpm).wait(8);
                EXPECT_EQ(ascii(readAll(maker).text), ascii(expected))
                    << wpm << " 字/分, spread " << spread << ", seed " << seed;
            }
        }
    }
}

// A learner's first letters, before any speed is known: the unit comes from
// the sender's own shortest marks and spaces.
TEST(KeyReader, FirstLettersAreReadAtAnySpeed)
{
    for (const std::u32string_view text : {U"s", U"o", U"m", U"paris", U"5"}) {
        for (const double wpm : {5.0, 8.0, 25.0, 50.0}) {
            TimelineMaker maker;
            maker.key(text, wpm).wait(8);
            EXPECT_EQ(ascii(readAll(maker).text), ascii(utf16(text) + u' '))
                << ascii(utf16(text)) << " at " << wpm << " 字/分";
        }
    }
}

// The speed changes between words, with and without uneven timing. A change
// by up to a half is followed at once; after a doubling or halving the first
// word at the new speed may be misread, and the reading has caught up by the
// next word.
struct SpeedChange {
    double from;
    double to;
    bool firstWordRight;
};

constexpr std::array kChanges = {
    SpeedChange{20, 13, true},  SpeedChange{13, 20, true},  SpeedChange{25, 16, true},
    SpeedChange{16, 25, true},  SpeedChange{8, 12, true},   SpeedChange{12, 8, true},
    SpeedChange{20, 10, false}, SpeedChange{10, 20, false}, SpeedChange{15, 30, false},
    SpeedChange{30, 15, false}, SpeedChange{5, 10, false},  SpeedChange{50, 25, false},
};

TEST(KeyReader, SpeedChangeMidTextIsFollowedWithinAWord)
{
    constexpr std::string_view kBefore = "cq cq de by1abc ";
    constexpr std::string_view kFirst = "paris ";
    constexpr std::string_view kAfter = "test 73 morse ";
    for (const SpeedChange& change : kChanges) {
        for (const double spread : {0.0, 0.10}) {
            for (std::uint64_t seed = 1; seed <= 20; ++seed) {
                TimelineMaker maker(spread, seed);
                maker.key(U"cq cq de by1abc", change.from)
                    .key(U"paris test 73 morse", change.to)
                    .wait(8);
                const std::string read = ascii(readAll(maker).text);
                const std::string why = std::to_string(change.from) + " to " +
                                        std::to_string(change.to) + " 字/分, spread " +
                                        std::to_string(spread) + ", seed " + std::to_string(seed);
                EXPECT_TRUE(read.starts_with(kBefore)) << read << ": " << why;
                EXPECT_TRUE(read.ends_with(kAfter)) << read << ": " << why;
                if (change.firstWordRight) {
                    EXPECT_EQ(read.substr(kBefore.size()),
                              std::string(kFirst) + std::string(kAfter))
                        << why;
                }
            }
        }
    }
}

TEST(KeyReader, LiveTextShowsALetterAfterTwoUnitsAndAWordAfterFourAndAHalf)
{
    TimelineMaker maker;
    maker.key(U"paris e", 20); // unit 60 ms
    const double up = maker.now();
    struct Moment {
        double unitsAfter;
        std::string_view text;
        bool letterOpen;
    };
    for (const Moment m :
         {Moment{0, "paris ", true}, Moment{1.9, "paris ", true}, Moment{2.1, "paris e", false},
          Moment{4.4, "paris e", false}, Moment{4.6, "paris e ", false}}) {
        const KeyReading reading = readKeying(maker.edges(), up + m.unitsAfter * 60);
        EXPECT_EQ(ascii(reading.text), m.text) << m.unitsAfter << " units after";
        EXPECT_EQ(reading.letterOpen, m.letterOpen) << m.unitsAfter << " units after";
    }

    // A key held down again: its mark is not read until it is let go.
    auto edges = maker.edges();
    edges.push_back({up + 3 * 60, true});
    const KeyReading held = readKeying(edges, up + 30 * 60);
    EXPECT_EQ(ascii(held.text), "paris e");
    EXPECT_TRUE(held.letterOpen);
    EXPECT_NEAR(held.unit, 60, 1e-9);
}

TEST(KeyReader, ElementsAreSortedAndAPauseSeparatesRuns)
{
    TimelineMaker maker;
    maker.key(U"a", 20).wait(50).key(U"e", 20).wait(3); // 50 units of 60 ms: a pause
    const KeyReading reading = readAll(maker);
    EXPECT_EQ(ascii(reading.text), "a e");
    const std::array expected = {
        KeyElement{ElementKind::Dit, 60},
        KeyElement{ElementKind::ElementGap, 60},
        KeyElement{ElementKind::Dah, 180},
        KeyElement{ElementKind::Pause, 3420}, // the wait, then the word gap before "e"
        KeyElement{ElementKind::Dit, 60},
    };
    ASSERT_EQ(reading.elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reading.elements[i].kind, expected[i].kind) << i;
        EXPECT_NEAR(reading.elements[i].length, expected[i].length, 1e-9) << i;
    }
}

// A key held down for two seconds or more (leaning on the key, trying the
// sidetone) sends no element: it reads as nothing, ends the word before it,
// and the words after it are read at the sender's speed.
TEST(KeyReader, AKeyHeldTwoSecondsOrMoreIsAPauseNotAMark)
{
    struct Case {
        const char* what;
        std::u32string_view before;
        double holdMs;
        double unitsBefore; // the space between the words before and the hold
        std::string_view text;
    };
    constexpr std::array kCases = {
        Case{"a minute's hold first", U"", 60000, 0, "paris paris paris paris "},
        Case{"two seconds' hold first", U"", 2000, 0, "paris paris paris paris "},
        Case{"a hold between words", U"cq de", 60000, 7, "cq de paris paris paris paris "},
        Case{"a hold a unit after a letter", U"cq de", 60000, 1, "cq de paris paris paris paris "},
        Case{"a hold a letter gap after a letter", U"cq d", 10000, 3,
             "cq d paris paris paris paris "},
    };
    for (const Case& c : kCases) {
        for (const double spread : {0.0, 0.10}) {
            TimelineMaker maker(spread, 3);
            maker.key(c.before, 15).hold(c.holdMs, c.unitsBefore);
            maker.key(U"paris paris paris paris", 15).wait(8);
            const KeyReading reading = readAll(maker);
            EXPECT_EQ(ascii(reading.text), c.text) << c.what << ", spread " << spread;
            EXPECT_NEAR(reading.unit, 80, 8) << c.what << ", spread " << spread;
        }
    }

    // While it is held, the word before it is over as soon as the hold is a pause.
    TimelineMaker maker;
    maker.key(U"cq de", 15).hold(60000, 1);
    auto edges = maker.edges();
    const double down = edges.back().at - 60000;
    edges.pop_back();
    for (const double heldMs : {1000.0, 2000.0, 30000.0}) {
        const KeyReading reading = readKeying(edges, down + heldMs);
        EXPECT_EQ(ascii(reading.text), heldMs < 2000 ? "cq d" : "cq de ") << heldMs;
        EXPECT_TRUE(reading.letterOpen) << heldMs;
        EXPECT_NEAR(reading.unit, 80, 1e-9) << heldMs;
    }
}

// A run as the sending window reads it, edge by edge and in between, by one
// KeyReader: every reading is the one of the whole timeline so far, through
// the first letters (where the starting unit still changes), a change of
// speed, a key held, a pause and a key down at the moment of reading.
TEST(KeyReader, AGrowingRunReadsAsItsWholeTimeline)
{
    TimelineMaker maker(0.15, 7);
    maker.key(U"cq de by1abc", 20).hold(3000, 1).key(U"paris", 13).wait(40);
    maker.key(U"test 5nn", 25).wait(8);
    const std::vector<KeyEdge>& all = maker.edges();
    const auto same = [](const KeyReading& a, const KeyReading& b) {
        if (a.text != b.text || a.unit != b.unit || a.letterOpen != b.letterOpen ||
            a.elements.size() != b.elements.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.elements.size(); ++i) {
            if (a.elements[i].kind != b.elements[i].kind ||
                a.elements[i].length != b.elements[i].length) {
                return false;
            }
        }
        return true;
    };
    KeyReader reader;
    for (std::size_t n = 1; n <= all.size(); ++n) {
        const std::span<const KeyEdge> edges(all.data(), n);
        for (const double after : {0.0, 50.0, 130.0, 300.0, 2500.0}) {
            const double now = edges.back().at + after;
            const KeyReading whole = readKeying(edges, now);
            ASSERT_TRUE(same(reader.read(edges, now), whole))
                << n << " edges, " << after << " ms after: " << ascii(reader.reading().text)
                << " against " << ascii(whole.text);
        }
    }
    EXPECT_EQ(ascii(reader.reading().text), "cq de by1abc paris test 5nn ");

    // A new run is read from its start.
    TimelineMaker next;
    next.key(U"73", 20).wait(8);
    EXPECT_EQ(ascii(reader.read(next.edges(), next.now()).text), "73 ");
}

// The fist analysis sorts each mark as the text shows it was read, also where
// uneven timing made the reader choose, and where letters ran together or
// fell apart.
TEST(KeyReader, ElementsAreSortedAsTheTextReadsThem)
{
    for (const double spread : {0.1, 0.3, 0.4}) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            TimelineMaker maker(spread, seed);
            maker.key(kText, 15).wait(8);
            const KeyReading reading = readAll(maker);
            std::u16string text;
            std::string pattern;
            const auto endLetter = [&] {
                if (!pattern.empty()) {
                    text +=
                        tinkvell::codec::textOfPattern(pattern, tinkvell::codec::kReadingOptions);
                }
                pattern.clear();
            };
            for (const KeyElement& e : reading.elements) {
                switch (e.kind) {
                case ElementKind::Dit:
                    pattern += '.';
                    break;
                case ElementKind::Dah:
                    pattern += '-';
                    break;
                case ElementKind::ElementGap:
                    break;
                case ElementKind::LetterGap:
                    endLetter();
                    break;
                case ElementKind::WordGap:
                case ElementKind::Pause:
                    endLetter();
                    text += u' ';
                    break;
                }
            }
            endLetter();
            text += u' ';
            EXPECT_EQ(text, reading.text)
                << ascii(reading.text) << ": spread " << spread << ", seed " << seed;
        }
    }
}

TEST(KeyReader, PatternsReadAsTheCodecReadsThem)
{
    for (const char32_t c : tinkvell::practice::kKochOrder) {
        TimelineMaker maker;
        maker.keyPattern(tinkvell::practice::morsePattern(c), 20).wait(7);
        EXPECT_EQ(readAll(maker).text, std::u16string(1, static_cast<char16_t>(c)) + u' ')
            << static_cast<char>(c);
    }
    // Signals read as the translation window reads them with its extended
    // characters, and a pattern that is no character as its error marker.
    struct Case {
        std::string_view pattern;
        std::u16string_view text;
    };
    const Case cases[] = {
        {"...---...", u"<SOS>"}, {"........", u"<HH>"},    {"...-.-", u"<SK>"},
        {"..--", u"(错误)"},     {"---------", u"(错误)"},
    };
    for (const Case& c : cases) {
        TimelineMaker maker;
        maker.keyPattern(c.pattern, 20).wait(7);
        EXPECT_EQ(readAll(maker).text, std::u16string(c.text) + u' ') << c.pattern;
    }
    TimelineMaker maker;
    maker.keyPattern("...---...", 20).keyPattern("..--", 20).keyPattern(".-", 20).wait(7);
    EXPECT_EQ(readAll(maker).text, u"<SOS> (错误) a ");
}

} // namespace
