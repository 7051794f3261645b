#pragma once

// The learner's record: what the program has learnt about one learner over
// many sittings, kept in a file the learner chose. It holds the course state
// (the course, the lesson reached, the counts of every character heard) and
// one entry per finished practice. The file is JSON in UTF-8:
//
//   { "format": "tinkvell-record", "version": 1,
//     "course": { "name": "koch", "lesson": 5, "characters": [ … ] },
//     "practices": [ { "time": "…", "mode": "koch", … }, … ] }
//
// "version" is the format's major version, an integer. A reader refuses a
// larger one; fields it does not know in a file of its own version (added by
// a later program of the same major version) are kept and written back as
// they were. Every field is described in README.md.
//
// Reading never throws: a file that is not a record, is cut short or is not
// JSON, is of a newer version, is over 64 MiB or has a value out of range
// comes back as an error of its own kind (the last one naming the field).

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinkvell::record {

// Objects keep their fields in the order read or written, so a file read and
// written back keeps its look.
using Json = nlohmann::ordered_json;

inline constexpr std::string_view kFormatName = "tinkvell-record";
inline constexpr int kFormatVersion = 1;
// A record file larger than this is refused unread.
inline constexpr std::size_t kMaximumBytes = std::size_t{64} << 20U;
// The default course: the Koch order of the listening practice, lessons 1 to 40. The others
// ("licw", "cwacademy", "own") are named as practice::courseName() names them.
inline constexpr std::string_view kKochCourse = "koch";
inline constexpr int kLessonCount = 40;

// The ways of practising a record keeps, with their names in the file.
enum class Mode {
    Koch,         // "koch": 科赫练习
    Recognition,  // "recognition": 单字符速认
    Callsigns,    // "callsigns": 呼号练习
    CodeGroups,   // "code-groups": 数字码组
    EchoDrill,    // "echo": 跟发
    FistAnalysis, // "fist": 手法分析
    Contest,      // "contest": 模拟比赛 (right: QSOs checked right, total: QSOs logged)
};

// The mode's name in the file.
[[nodiscard]] std::string_view modeName(Mode mode) noexcept;

// Whether the mode is listening (it counts toward the course's character counts); the sending
// window's modes are not.
[[nodiscard]] bool isListening(Mode mode) noexcept;

// What one character saw: times sent (or played), times copied right, and the reaction times
// measured (单字符速认), as their count and mean.
// The JSON library's destructor takes nested values apart through a std::vector (so that deep
// documents do not overflow the stack): only running out of memory there could throw from the
// implicit destructors below, which then ends the program as any exception out of a destructor.
struct CharacterResult final { // NOLINT(bugprone-exception-escape)
    char32_t character = 0;
    long long sent = 0;
    long long right = 0;
    long long reactions = 0;
    double reactionSeconds = 0; // the mean of the reactions; 0 without any
    Json extra = Json();        // unknown fields, kept as read (null when there are none)

    friend bool operator==(const CharacterResult&, const CharacterResult&) = default;
};

// The figures of a keyed stretch, lengths in units of the sender's own mean dit.
struct FistFigures final { // NOLINT(bugprone-exception-escape): as CharacterResult
    double wpm = 0;
    double dahDitRatio = 0;
    double ditSpread = 0;
    double dahSpread = 0;
    double elementGapSpread = 0;
    double letterGapSpread = 0;
    double wordGapSpread = 0;
    Json extra = Json(); // unknown fields, kept as read (null when there are none)

    friend bool operator==(const FistFigures&, const FistFigures&) = default;
};

// One finished practice. Fields at zero (or empty) mean "not part of this mode".
struct Practice final { // NOLINT(bugprone-exception-escape): as CharacterResult
    std::string time;   // local date and time, "2026-03-01T20:15:03+08:00"
    Mode mode = Mode::Koch;
    int lesson = 0;          // the lesson practised (科赫练习, 单字符速认)
    std::string course;      // and its course when not Koch's ("licw", "cwacademy", "own")
    std::string order;       // the own order practised ("own"), as written ("kmr<SK>")
    int characterWpm = 0;    // 字/分 of the characters
    int effectiveWpm = 0;    // 字/分 with the stretched gaps
    long long right = 0;     // characters (or callsigns) right
    long long total = 0;     // characters (or callsigns) scored
    bool passed = false;     // Koch: the lesson was passed and the next one opened
    int callsignBestWpm = 0; // the fastest callsign copied right
    std::vector<CharacterResult> characters;
    std::optional<FistFigures> fist;
    Json extra = Json(); // unknown fields, kept as read (null when there are none)

    friend bool operator==(const Practice&, const Practice&) = default;
};

// Where the learner is in the course, and every character's counts over all listening practices.
struct Course final { // NOLINT(bugprone-exception-escape): as CharacterResult
    std::string name{kKochCourse};
    int lesson = 1;                     // reached in the course named
    std::string order;                  // the learner's own order, as written ("kmr<SK>")
    std::map<std::string, int> lessons; // the lesson reached in each course left for another
    std::map<char32_t, CharacterResult> characters;
    Json extra = Json(); // unknown fields, kept as read (null when there are none)

    friend bool operator==(const Course&, const Course&) = default;
};

class Record final {
public:
    Course course;
    Json extra = Json(); // unknown top-level fields (null when there are none)

    [[nodiscard]] const std::vector<Practice>& practices() const noexcept { return m_practices; }

    // Appends a finished practice and folds it into the course: its characters' counts (listening
    // modes), the course practised (科赫练习 and 单字符速认; the one left keeps its lesson in
    // `lessons`), and for a passed lesson the next one as the one reached.
    void addPractice(Practice practice);

    // Appends a practice read from a file, leaving the course as it is.
    void appendRead(Practice practice);

    // The record as the file's text. Each practice is turned into text once and kept, so saving
    // after one more practice costs little more than copying the text.
    [[nodiscard]] std::string toText() const;

    friend bool operator==(const Record& a, const Record& b)
    {
        return a.course == b.course && a.extra == b.extra && a.m_practices == b.m_practices;
    }

private:
    std::vector<Practice> m_practices;
    mutable std::vector<std::string> m_practiceTexts; // the first practices' text, in order
};

// Why a file could not be read as a record.
enum class ReadError {
    NotARecord,   // JSON, but no "format": "tinkvell-record" object
    Truncated,    // the JSON text ends before it is complete
    InvalidJson,  // not JSON text (or not UTF-8)
    NewerVersion, // written by a later program with a larger major version
    TooLarge,     // over kMaximumBytes
    BadValue,     // a field missing, of the wrong type or out of range (named in `field`)
};

struct ReadResult final {
    std::optional<Record> record; // empty on error
    ReadError error = ReadError::NotARecord;
    std::string field;        // BadValue: the field, e.g. "practices[3].lesson"
    long long version = 0;    // NewerVersion: the file's version
    std::size_t position = 0; // InvalidJson: the byte where reading stopped (0: not known)
};

// Reads a record from the file's bytes.
[[nodiscard]] ReadResult readRecord(std::string_view bytes);

// The characters of a course, lesson n using the first n + 1: its fixed order, or for "own" the
// order given; empty for an unknown course or an order that cannot be one.
[[nodiscard]] std::u32string courseCharacters(std::string_view name, std::string_view order);

// The course's characters, as courseCharacters() with its name and order.
[[nodiscard]] std::u32string courseCharacters(const Course& course);

// The lesson the course has reached in the course named (with the own order given): 1 for one
// not practised yet, or an own order other than the one the record holds.
[[nodiscard]] int lessonReached(const Course& course, std::string_view name,
                                std::string_view order);

// A character as UTF-8 (nothing for a value that is no Unicode scalar).
[[nodiscard]] std::string utf8(char32_t character);

} // namespace tinkvell::record
