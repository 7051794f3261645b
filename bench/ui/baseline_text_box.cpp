#include "bench/ui/baseline_text_box.h"

#include <QMimeData>
#include <QTextDocument>
#include <QTextOption>

namespace tinkvell::bench {

namespace {

// Runs longer than this many characters switch the box to wrapping anywhere;
// shorter ones lay out quickly either way.
constexpr qsizetype kLongRun = 2000;

// Whether a line may break before or after the character: white space, and
// the CJK characters, each of which may stand at a line end.
bool offersBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return c.isSpace() || (unit >= 0x2E80 && unit < 0xA000) || (unit >= 0xAC00 && unit < 0xD7A4) ||
           (unit >= 0xF900 && unit < 0xFB00) || (unit >= 0xFF00 && unit < 0xFFF0);
}

bool baselineHasLongRun(QStringView text, qsizetype limit)
{
    qsizetype run = 0;
    for (QChar c : text) {
        run = offersBreak(c) ? 0 : run + 1;
        if (run > limit)
            return true;
    }
    return false;
}

} // namespace

BaselineTextBox::BaselineTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // An emptied box starts again with wrapping at word boundaries.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (document()->isEmpty())
            setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    });
}

QString BaselineTextBox::text() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void BaselineTextBox::setText(const QString& text)
{
    // Whichever way the mode changes, no long run is ever laid out at word boundaries.
    const bool longRun = baselineHasLongRun(text, kLongRun);
    if (longRun)
        setWrapMode(QTextOption::WrapAnywhere);
    setPlainText(text);
    if (!longRun)
        setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void BaselineTextBox::insertFromMimeData(const QMimeData* source)
{
    // A paste that brings a long run switches before it is laid out.
    if (source != nullptr && source->hasText() && baselineHasLongRun(source->text(), kLongRun))
        setWrapMode(QTextOption::WrapAnywhere);
    QPlainTextEdit::insertFromMimeData(source);
}

void BaselineTextBox::setWrapMode(QTextOption::WrapMode mode)
{
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

} // namespace tinkvell::bench
