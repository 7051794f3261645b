/*
 * Checks reverse, rotate, rail-fence interleave and split, and characterCount against slow
 * step-by-step procedures over a list of characters, where a character is a surrogate pair or one
 * unit. Sample texts are built with fixed seeds from four character sets, plus long texts of 'x'
 * with a pair or a lone surrogate placed at block edges. Each test walks every sample, so a
 * failure always reproduces. Worked examples pin exact outputs, and a last test checks that the
 * transforms undo each other and keep every character.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/transforms/test_text.h"
#include "transforms/text_transforms.h"

namespace tinkvell::transforms {
namespace {

using Characters = std::vector<TextView>;

using test::printable;

// The text cut into characters: a high surrogate with the low surrogate right
// after it, or one unit.
Characters characters(TextView text)
{
    Characters out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A high surrogate at the end of the text, or one followed by anything but a low
        // surrogate, stands alone; a low before a high never pairs, so "\xDC00\xD800" gives two
        // characters.
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        out.emplace_back(text.substr(i, pair ? 2 : 1));
        // Skips the low half just taken so it is not read again as a lone low surrogate.
        i += pair ? 1 : 0;
    }
    return out;
}

Text joined(const Characters& parts)
{
    Text out;
    for (const TextView part : parts) {
        out += part;
    }
    return out;
}

// The four transforms written out as the step-by-step procedures they are
// defined by, over a list of characters with 1-based positions.
Text modelReverse(TextView text)
{
    const Characters t = characters(text);
    Characters out;
    // Counts s down to 1, not 0, because s is unsigned and s >= 0 would always hold; on an empty
    // text the loop does not run.
    for (std::size_t s = t.size(); s >= 1; --s) {
        out.push_back(t[s - 1]);
    }
    return joined(out);
}

Text modelRotate(TextView text, std::size_t n, RotateDirection direction)
{
    const Characters t = characters(text);
    const std::size_t length = t.size();
    // Counts above the character count are clamped, so rotating "abc" by 5 moves all three
    // characters and gives "abc" back.
    n = std::min(n, length);
    // Forward moves the first n characters to the end, backward the last n to the front: "abcdef"
    // by 2 gives head "ab" and "cdefab" forward, head "abcd" and "efabcd" backward.
    const std::size_t headLength = direction == RotateDirection::Forward ? n : length - n;
    const Characters head(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(headLength));
    const Characters tail(t.begin() + static_cast<std::ptrdiff_t>(headLength), t.end());
    return joined(tail) + joined(head);
}

Text modelInterleave(TextView text)
{
    const Characters t = characters(text);
    const std::size_t length = t.size();
    // h is the first half's length rounded up: 5 characters give h = 3, 6 give h = 3.
    const std::size_t h = (length / 2) * 2 == length ? length / 2 : length / 2 + 1;
    Characters out;
    bool flag = true;
    std::size_t i = 1;
    // Takes alternately from the first half at i and the second half at h + i, advancing i after
    // each second-half pick; for "abcde" (h = 3) the order is t1, t4, t2, t5, t3, giving "adbec",
    // and with an odd length the last step is always a first-half pick.
    for (std::size_t s = 1; s <= length; ++s) {
        if (flag) {
            out.push_back(t[i - 1]);
            flag = false;
        } else {
            out.push_back(t[h + i - 1]);
            flag = true;
            ++i;
        }
    }
    return joined(out);
}

Text modelSplit(TextView text)
{
    const Characters t = characters(text);
    Characters odd;
    Characters even;
    bool flag = true;
    for (std::size_t s = 1; s <= t.size(); ++s) {
        (flag ? odd : even).push_back(t[s - 1]);
        flag = !flag;
    }
    return joined(odd) + joined(even);
}

// A text of `length` characters drawn from `pieces` with a fixed seed.
Text sampleText(std::size_t length, const std::vector<TextView>& pieces, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Text out;
    for (std::size_t i = 0; i < length; ++i) {
        // length counts pieces, not units, so a text drawn from sets with pairs is longer in units
        // than length.
        out += pieces[random() % pieces.size()];
    }
    return out;
}

// Character sets for generated texts. Lone surrogates are kept apart from
// their counterparts so that no transform can join two of them into a pair.
const std::vector<TextView> kLetters = {u"a", u"b", u"c", u"7", u" "};
// The NUL is built with an explicit size of 1, since a view of u"\0" alone would be empty; it
// checks that an embedded zero unit is treated as an ordinary character.
const std::vector<TextView> kMixedPlanes = {u"a",          u"中", u"😀",
                                            u"\U0001D11E", u" ",  TextView(u"\0", 1)};
// \xD800 and \xDBFF are the two ends of the high range, \xDC00 and \xDFFF of the low range, so the
// range checks are tried at both edges.
const std::vector<TextView> kLoneHighs = {u"a", u"😀", u"\xD800", u"\xDBFF", u"b"};
const std::vector<TextView> kLoneLows = {u"a", u"😀", u"\xDC00", u"\xDFFF", u"b"};

struct Sample final {
    const char* name;
    Text text;
};

// Texts of every length from 0 to 40 in each character set.
std::vector<Sample> shortSamples()
{
    std::vector<Sample> out;
    // The seed grows by one per text, so every set and length gets its own text: 4 sets of 41
    // lengths.
    std::uint32_t seed = 1;
    const std::pair<const char*, const std::vector<TextView>*> sets[] = {
        {"letters", &kLetters},
        {"mixed planes", &kMixedPlanes},
        {"lone highs", &kLoneHighs},
        {"lone lows", &kLoneLows}};
    for (const auto& [name, pieces] : sets) {
        for (std::size_t length = 0; length <= 40; ++length) {
            out.push_back({name, sampleText(length, *pieces, seed++)});
        }
    }
    return out;
}

// Long texts around the block sizes of the fast paths (2048 units, 64 units
// when skipping characters), with a pair or a lone surrogate at the edges of
// the blocks.
std::vector<Sample> blockEdgeSamples()
{
    std::vector<Sample> out;
    for (const std::size_t length : {64u, 65u, 2049u, 4097u}) {
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{1}, std::size_t{63}, length / 2 - 1, length / 2,
              length - 65, length - 64, length - 2}) {
            for (const TextView odd : {TextView(u"😀"), TextView(u"\xDC00"), TextView(u"\xD800")}) {
                // For length 64, length - 65 wraps to a huge value and is dropped by at >= length;
                // a two-unit pair at the last unit does not fit and is dropped too.
                if (at >= length || odd.size() > length - at) {
                    continue; // a position below zero for the shortest lengths
                }
                Text text(length, u'x');
                // replace overwrites as many 'x' units as the inserted piece has, so the text
                // stays exactly length units long.
                text.replace(at, odd.size(), odd);
                out.push_back({"block edge", std::move(text)});
            }
        }
    }
    return out;
}

// Short texts, and long texts of pairs and single units mixed.
std::vector<Sample> mixedSamples()
{
    std::vector<Sample> out = shortSamples();
    // The seed is the length itself, so the three long texts differ from each other and from the
    // short ones.
    for (const std::size_t length : {2048u, 4096u, 6145u}) {
        out.push_back(
            {"long mixed", sampleText(length, kMixedPlanes, static_cast<std::uint32_t>(length))});
    }
    return out;
}

std::vector<Sample> allSamples()
{
    std::vector<Sample> out = mixedSamples();
    for (Sample& sample : blockEdgeSamples()) {
        out.push_back(std::move(sample));
    }
    return out;
}

struct Example final {
    const char* operation;
    std::function<Text(TextView)> transform;
    TextView input;
    TextView expected;
};

TEST(TextTransformsTest, WorkedExamples)
{
    // rotateText takes a count and a direction, so these lambdas fix both to fit the one-argument
    // transform of Example.
    const auto forward2 = [](TextView t) { return rotateText(t, 2, RotateDirection::Forward); };
    const auto backward2 = [](TextView t) { return rotateText(t, 2, RotateDirection::Backward); };
    // The interleave and split examples on the long text are each other's inverse; reversing
    // "\xDC00\xD800" turns two lone surrogates into one valid pair.
    const Example examples[] = {
        {"reverse", reverseText, u"abc中", u"中cba"},
        {"reverse", reverseText, u"a😀b", u"b😀a"},
        {"reverse", reverseText, u"", u""},
        {"reverse", reverseText, u"x", u"x"},
        {"reverse", reverseText, u"\xDC00\xD800", u"\xD800\xDC00"},
        {"rotate forward 2", forward2, u"abcdef", u"cdefab"},
        {"rotate backward 2", backward2, u"abcdef", u"efabcd"},
        {"rotate forward 2", forward2, u"😀b😀d", u"😀d😀b"},
        {"rotate backward 2", backward2, u"a😀c\U0001D11E", u"c\U0001D11Ea😀"},
        {"rotate forward 2", forward2, u"x", u"x"},
        {"rotate backward 2", backward2, u"", u""},
        {"interleave", railFenceInterleave, u"TEOGSDYUTAENNHLNETAMSHVAED",
         u"THELONGESTDAYMUSTHAVEANEND"},
        {"interleave", railFenceInterleave, u"abcde", u"adbec"},
        {"interleave", railFenceInterleave, u"abcdef", u"adbecf"},
        {"interleave", railFenceInterleave, u"a😀c中e", u"a中😀ec"},
        {"interleave", railFenceInterleave, u"x", u"x"},
        {"interleave", railFenceInterleave, u"", u""},
        {"split", railFenceSplit, u"THELONGESTDAYMUSTHAVEANEND", u"TEOGSDYUTAENNHLNETAMSHVAED"},
        {"split", railFenceSplit, u"abcde", u"acebd"},
        {"split", railFenceSplit, u"abcdef", u"acebdf"},
        {"split", railFenceSplit, u"a😀c中e", u"ace😀中"},
        {"split", railFenceSplit, u"x", u"x"},
        {"split", railFenceSplit, u"", u""},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(std::string(example.operation) + " \"" + printable(example.input) + "\"");
        EXPECT_EQ(printable(example.transform(example.input)), printable(example.expected));
    }
}

TEST(TextTransformsTest, CharacterCountCountsCodePoints)
{
    const std::pair<TextView, std::size_t> cases[] = {
        {u"", 0},
        {u"abc中", 4},
        {u"a😀b", 3},
        {u"😀😀", 2},
        {u"\xD800", 1},             // lone high
        {u"\xDC00\xD800", 2},       // low before high: two lone surrogates
        {u"\xD800\xD800\xDC00", 2}, // lone high, then a pair
        {u"\xD800\xDC00\xDC00", 2}, // a pair, then a lone low
        {TextView(u"\0a", 2), 2},
    };
    for (const auto& [text, count] : cases) {
        SCOPED_TRACE(printable(text));
        EXPECT_EQ(characterCount(text), count);
    }
}

// Every transform agrees with its step-by-step definition over characters.
TEST(TextTransformsTest, AgreeWithDefinitionsOverCharacters)
{
    for (const Sample& sample : allSamples()) {
        const TextView t = sample.text;
        SCOPED_TRACE(std::string(sample.name) + " \"" + printable(t) + "\"");
        ASSERT_EQ(reverseText(t), modelReverse(t));
        ASSERT_EQ(railFenceInterleave(t), modelInterleave(t));
        ASSERT_EQ(railFenceSplit(t), modelSplit(t));
        // The count is in characters, not units, since rotation moves whole characters.
        const std::size_t length = characterCount(t);
        // Every count for short texts; counts around the skipping steps for long ones.
        std::vector<std::size_t> counts;
        if (length <= 40) {
            // Going up to length + 2 checks counts past the character count against the clamping
            // in modelRotate.
            for (std::size_t n = 0; n <= length + 2; ++n) {
                counts.push_back(n);
            }
        } else {
            counts = {0, 1, 63, 64, 65, length / 2, length - 64, length, length + 1};
        }
        for (const std::size_t n : counts) {
            for (const auto direction : {RotateDirection::Forward, RotateDirection::Backward}) {
                SCOPED_TRACE("rotate by " + std::to_string(n) +
                             (direction == RotateDirection::Forward ? " forward" : " backward"));
                // ASSERT_EQ ends the test at the first mismatch, so one broken sample does not
                // flood the output.
                ASSERT_EQ(rotateText(t, n, direction), modelRotate(t, n, direction));
            }
        }
    }
}

// Whether a transform kept every character of the text: the multiset of
// characters is the same, read again from the result.
bool sameCharacters(TextView before, TextView after)
{
    Characters a = characters(before);
    Characters b = characters(after);
    // Sorting the views orders them by their units, so both lists come out equal exactly when they
    // hold the same characters the same number of times, wherever the views point.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

TEST(TextTransformsTest, InversesAndKeptCharacters)
{
    for (const Sample& sample : mixedSamples()) {
        const TextView t = sample.text;
        SCOPED_TRACE(std::string(sample.name) + " \"" + printable(t) + "\"");
        EXPECT_EQ(railFenceSplit(railFenceInterleave(t)), t);
        EXPECT_EQ(railFenceInterleave(railFenceSplit(t)), t);
        EXPECT_EQ(reverseText(reverseText(t)), t);
        EXPECT_TRUE(sameCharacters(t, reverseText(t)));
        EXPECT_TRUE(sameCharacters(t, railFenceInterleave(t)));
        EXPECT_TRUE(sameCharacters(t, railFenceSplit(t)));
        const std::size_t length = characterCount(t);
        // On an empty text the counts are 1, 0 and 0; a count of 1 exceeds the length and both
        // directions clamp it, so the round trip still returns the text.
        for (const std::size_t n : {std::size_t{1}, length / 3, length - length / 4}) {
            SCOPED_TRACE("rotate by " + std::to_string(n));
            const Text forward = rotateText(t, n, RotateDirection::Forward);
            EXPECT_TRUE(sameCharacters(t, forward));
            EXPECT_EQ(rotateText(forward, n, RotateDirection::Backward), t);
            EXPECT_EQ(rotateText(rotateText(t, n, RotateDirection::Backward), n,
                                 RotateDirection::Forward),
                      t);
        }
        // Rotating by nothing, or by the whole character count, leaves the text as it was.
        EXPECT_EQ(rotateText(t, 0, RotateDirection::Forward), t);
        EXPECT_EQ(rotateText(t, length, RotateDirection::Backward), t);
    }
}

} // namespace
} // namespace tinkvell::transforms
