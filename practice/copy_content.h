#pragma once

// What "抄收练习" sends: common English words drawn by how often they are
// used, CW abbreviations and Q codes with their meaning in Chinese,
// callsigns, whole contacts as they are sent on the air (a rag-chew and a
// contest exchange, each station at its own speed), common Chinese phrases
// as four-digit telegraph codes, and the words of a text file the learner
// picked. Everything is drawn from a seeded generator, so a seed gives the
// same run on every machine.
//
// A run is a list of items: a word, an abbreviation, a callsign, one
// station's over, one phrase, or words of the file. Every item's text is in
// the form it is sent: lower-case words of characters the practice sounds
// (letters, digits, the codec's marks, and a procedure signal as the one
// character of prosigns.h), separated by single spaces.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "practice/random.h"
#include "practice/timing.h"

namespace tinkvell::practice {

enum class CopyContent : std::uint8_t {
    CommonWords,      // 常用词
    Abbreviations,    // 缩语与Q简语
    Callsigns,        // 呼号
    Contacts,         // 通联
    TelegraphPhrases, // 中文电码句子
    TextFile,         // 文本文件
};

struct CopyItem final {
    std::u32string text;  // as sent
    std::u16string note;  // shown after scoring: a meaning, a phrase in Chinese; empty when none
    int characterWpm = 0; // the station's own speed; 0 for the speed chosen

    friend bool operator==(const CopyItem&, const CopyItem&) = default;
};

struct CommonWord final {
    std::u32string_view word;
    int count = 0; // how often the word was found in the source
};

// The most common English words, most frequent first (their source and licence are in the
// header of common_words.inc).
[[nodiscard]] std::span<const CommonWord> commonWords() noexcept;

// One common word, each drawn as often as its count says.
[[nodiscard]] std::u32string drawCommonWord(Pcg32& random);

struct Abbreviation final {
    std::u32string_view text;
    std::u16string_view meaning; // in Chinese
};

// CW abbreviations and Q codes, each with its meaning.
[[nodiscard]] std::span<const Abbreviation> abbreviations() noexcept;

// Common Chinese phrases whose every character has a telegraph code.
[[nodiscard]] std::span<const std::u16string_view> telegraphPhrases() noexcept;

// The phrase as sent: the four code digits of each character as one word; its note is the
// phrase. Characters without a code are left out.
[[nodiscard]] CopyItem telegraphPhraseItem(std::u16string_view phrase);

enum class ContactKind : std::uint8_t {
    RagChew, // CQ, calls, RST, name, QTH, rig, power, weather, 73
    Contest, // a runner's CQ TEST and a few callers' exchanges
};

// One contact, over by over, each station at its own speed within 3 字/分 of `wpm` (and
// within 5..60).
[[nodiscard]] std::vector<CopyItem> drawContact(Pcg32& random, ContactKind kind, int wpm);

// A run's items of any content but the text file: as many as fit in `minutes` at the speeds
// (at least one; a contact is always whole), or exactly `count` of them when `count` is not 0.
// Contacts alternate between a rag-chew and a contest.
[[nodiscard]] std::vector<CopyItem> drawCopyItems(Pcg32& random, CopyContent content, Speeds speeds,
                                                  int minutes, std::size_t count = 0);

// Seconds the items take one after another, each at its own speed.
[[nodiscard]] double itemsSeconds(std::span<const CopyItem> items, Speeds speeds) noexcept;

// The words of the items, as the scoring takes them.
[[nodiscard]] std::vector<std::u32string> wordsOf(std::span<const CopyItem> items);

// The largest text file read, in bytes.
inline constexpr std::size_t kMaximumTextFileBytes = std::size_t{16} * 1024 * 1024;

enum class TextFileProblem : std::uint8_t {
    None,
    Empty,         // no bytes, or only white space
    TooLarge,      // more than kMaximumTextFileBytes
    Binary,        // a NUL byte, or other control characters
    NotUtf8,       // bytes that are not UTF-8
    NothingToSend, // text, but not one character that can be sent
};

// A text file read for copying.
struct CopyText final {
    TextFileProblem problem = TextFileProblem::None;
    std::vector<std::u32string> words; // in the file's order, in the form sent
    std::u32string skipped; // the characters that cannot be sent, each once, in order of appearance
};

// The file's bytes read as UTF-8 text (a byte-order mark at its start aside): every character
// the codec sends with its extended characters, in its sent form (letters in lower case,
// full-width and Chinese marks as the plain mark), a signal written as "<SK>" as its one
// character, words split at white space; every other character is left out and named once in
// `skipped`.
[[nodiscard]] CopyText readCopyText(std::string_view bytes);

// Items from the words, from `next` on (going round to the first word after the last): one
// word each when `oneWordEach`, else one item of as many words as fit in `minutes` at the
// speeds (at least one). `next` moves past the words taken.
[[nodiscard]] std::vector<CopyItem> textFileItems(std::span<const std::u32string> words,
                                                  std::size_t& next, Speeds speeds, int minutes,
                                                  bool oneWordEach, std::size_t count = 1);

} // namespace tinkvell::practice
