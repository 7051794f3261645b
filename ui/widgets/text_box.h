#pragma once

// The multi-line text box of every window: plain text only, wrapped at the box
// edge, read and written exactly as the user sees it.
//
// Qt lays out a run without break opportunities (say a 300,000-digit binary
// number) in time that grows with the square of its length when it wraps at
// word boundaries, so the box wraps anywhere while it holds such a run; a run
// that long fills whole lines anyway, so only the other words' line ends change.

#include <QPlainTextEdit>
#include <QTextOption>

namespace tinkvell::ui {

class TextBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);

    // The whole text, every character as it is; paragraph breaks read as "\n".
    // (toPlainText() would also turn no-break spaces into spaces.)
    [[nodiscard]] QString text() const;

    // Replaces the whole text.
    void setText(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    void setWrapMode(QTextOption::WrapMode mode);
};

// Whether the text holds a run of more than `limit` characters that offers no
// place to break a line (no white space, no CJK character).
[[nodiscard]] bool hasLongUnbreakableRun(QStringView text, qsizetype limit);

} // namespace tinkvell::ui
