#pragma once

// "抄收练习": copying real traffic. The content (内容) is common words,
// abbreviations and Q codes, callsigns, whole contacts, Chinese phrases in
// telegraph code, or the words of a text file the learner picked; the way
// of copying is 边听边抄 (the run's items sound one after another, each
// station of a contact at its own speed, and Enter or "结束" scores what was
// heard) or 心抄 (one item sounds, then the learner types it and presses
// Enter; the item is shown at once, and the next one follows).
//
// The score box shows the alignment of what was sent and what was copied,
// with every wrong, missed and extra character coloured and named in plain
// lines ("漏抄：…" "多抄：…" "抄错：…") that a screen reader reads as they
// are, the copying speed in 字/分, and then the meanings of the
// abbreviations or the Chinese of the phrases; the chart shows the right
// copies per character.

#include <vector>

#include "practice/copy_content.h"
#include "practice/copy_scoring.h"
#include "ui/practice/practice_mode.h"

namespace tinkvell::ui {

class CopyMode final : public PracticeMode {
    Q_OBJECT

public:
    using PracticeMode::PracticeMode;

    // Items a head-copy run plays.
    static constexpr std::size_t kHeadCopyItems = 10;

    // The words of the text file the 文本文件 content sends, from its first word on.
    void setTextWords(std::vector<std::u32string> words);

    // Whether a text file has been read.
    [[nodiscard]] bool hasText() const noexcept { return !m_textWords.empty(); }

    bool start(const PracticeSettings& settings) override;
    bool keyPressed(const QKeyEvent& event) override;
    void soundFinished() override;
    void soundInterrupted() override;
    void end() override;

protected:
    void playFailed() override;

private:
    bool playItem();
    // The words of the items sounding now, and their speeds.
    [[nodiscard]] std::vector<std::u32string> segmentWords() const;
    [[nodiscard]] practice::Speeds segmentSpeeds() const;
    void judgeHeadCopy();
    void showResult(std::span<const std::u32string> sent, const QString& answer, double seconds);

    std::vector<std::u32string> m_textWords;
    std::size_t m_nextTextWord = 0;
    std::vector<practice::CopyItem> m_items;
    std::size_t m_current = 0;    // the item sounding or to be typed
    std::size_t m_segmentEnd = 0; // past the last item sounding with it (at one speed)
    bool m_heard = false;         // listening: every item has sounded, or the sound broke off
    double m_heardSeconds = 0;    // listening: seconds of the items heard
    std::size_t m_wordsHeard = 0; // listening, once heard: the words begun
    double m_startedAt = 0;       // head copy: when the run began
    QStringList m_headAnswers;    // head copy: the answers typed, one an item
};

} // namespace tinkvell::ui
