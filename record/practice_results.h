#pragma once

// A finished practice of the listening and sending windows as an entry of the
// learner's record. The time is left empty; whoever keeps the record stamps it.

#include <span>
#include <string_view>
#include <vector>

#include "keyer/echo_drill.h"
#include "keyer/fist_analysis.h"
#include "practice/callsigns.h"
#include "practice/recognition.h"
#include "practice/scoring.h"
#include "practice/statistics.h"
#include "practice/timing.h"
#include "record/learner_record.h"

namespace tinkvell::record {

// A scored Koch session of a lesson: its accuracy, whether it passed, the counts of the
// characters sent.
[[nodiscard]] Practice kochPractice(const practice::SessionScore& score, int lesson,
                                    practice::Speeds speeds);

// A run of instant recognition: per character the times played, recognised in time and the mean
// reaction time.
[[nodiscard]] Practice recognitionPractice(std::span<const practice::RecognitionCount> counts,
                                           int lesson, int characterWpm);

// A callsign run started at `startWpm`: callsigns copied right, the fastest of them, the counts
// of their characters.
[[nodiscard]] Practice callsignPractice(std::span<const practice::CallsignCopy> copies,
                                        int startWpm);

// Scored code groups.
[[nodiscard]] Practice codeGroupPractice(const practice::SessionScore& score,
                                         practice::Speeds speeds);

// An echo drill (finished or ended early): each prompted character keyed right or not.
[[nodiscard]] Practice echoPractice(const keyer::EchoDrill& drill);

// The analysis of a keyed stretch.
[[nodiscard]] Practice fistPractice(const keyer::FistAnalysis& analysis);

// The course's character counts as the statistics the listening practice draws its groups by, so
// that a character weak over all the recorded practices comes more often.
[[nodiscard]] practice::RunStatistics courseStatistics(const Course& course);

// Bounds of a difficulty taken from the record, so that no character is all but never drawn and
// none crowds out the rest.
inline constexpr double kEasiestFromRecord = 10.0;
inline constexpr double kHardestFromRecord = 200.0;

// The difficulties 单字符速认 starts the characters at, from the course's reaction times: a
// character with measured reactions starts at the start difficulty × its mean reaction time /
// the time allowed (between kEasiestFromRecord and kHardestFromRecord), one without any at the
// start difficulty.
[[nodiscard]] std::vector<double> startingDifficulties(const Course& course,
                                                       std::u32string_view characters);

} // namespace tinkvell::record
