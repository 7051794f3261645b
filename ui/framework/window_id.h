#pragma once

// The names of the program's windows.

#include <array>
#include <cstddef>

#include <QString>

namespace tinkvell::ui {

enum class WindowId {
    Form1,             // usage notice
    Form2,             // translation
    Form3,             // Morse reference
    Form4,             // cipher-methods reference
    Form5,             // author
    Form6,             // main menu
    Form7,             // encryption
    Form8,             // decryption
    Form9,             // web translation side panel
    ListeningPractice, // 听音练习, object name "Form10"
    SendingPractice,   // 发报练习, object name "Form11"
    Decoding,          // 听码识别 (reading Morse from sound), object name "Form12"
    LearningRecord,    // 学习记录 (the learner's record), object name "Form13"
    Contest,           // 模拟比赛 (the contest simulator), object name "Form14"
};

inline constexpr std::array kAllWindows = {
    WindowId::Form1,           WindowId::Form2,
    WindowId::Form3,           WindowId::Form4,
    WindowId::Form5,           WindowId::Form6,
    WindowId::Form7,           WindowId::Form8,
    WindowId::Form9,           WindowId::ListeningPractice,
    WindowId::SendingPractice, WindowId::Decoding,
    WindowId::LearningRecord,  WindowId::Contest,
};

// Position of the window in kAllWindows.
[[nodiscard]] constexpr std::size_t windowIndex(WindowId id) noexcept
{
    return static_cast<std::size_t>(id);
}

// The window's object name, "Form1" to "Form14".
[[nodiscard]] inline QString windowName(WindowId id)
{
    return QStringLiteral("Form%1").arg(windowIndex(id) + 1);
}

} // namespace tinkvell::ui
