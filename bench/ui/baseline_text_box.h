#pragma once

// The windows' text box as it was before it held long paragraphs in pieces:
// kept here unchanged as the baseline that the text box benchmark measures
// the current box against in the same run.

#include <QPlainTextEdit>
#include <QTextOption>

namespace tinkvell::bench {

class BaselineTextBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit BaselineTextBox(QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    void setWrapMode(QTextOption::WrapMode mode);
};

} // namespace tinkvell::bench
