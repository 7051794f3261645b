#pragma once

// A session's score as text for a box in a fixed-pitch font: the accuracy,
// a table of the lesson's characters (sent, copied right, share right), the
// characters to be drawn more often, and the groups side by side (sent,
// typed) with a line of "^" under every error. In the aligned groups "_"
// stands where nothing was sent or nothing was typed.
//
//   正确率：80 %（抄对 8 / 10）
//   (a line saying so when the answer was cut to its limits)
//
//   字符  发送  抄对  正确率
//   k        5     5   100 %
//   m        5     3    60 %
//
//   下次多练：m
//
//   组  发送   抄收
//    1  kmkmm  kmkmm
//    2  mkmkm  mk_kk
//                  ^ ^

#include <span>
#include <string>
#include <string_view>

#include "practice/scoring.h"

namespace tinkvell::practice {

// The score as text, naming the weak characters (the run's, among the lesson's) to practise more;
// a note for a sent group (the character a code group stands for) is shown at the end of its line.
[[nodiscard]] std::u16string scoreReport(const SessionScore& score,
                                         std::u32string_view weakCharacters,
                                         std::span<const std::u32string> notes = {});

// The text as UTF-16.
[[nodiscard]] std::u16string toUtf16(std::u32string_view text);

} // namespace tinkvell::practice
