#include "ui/widgets/text_box_accessible.h"

#include <memory>

#include <QAccessible>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/widgets/text_box.h"

namespace tinkvell::ui {

namespace {

QAccessibleInterface* accessibleTextBox(const QString& className, QObject* object)
{
    if (className == QLatin1String(TextBox::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType()) {
        return new TextBoxAccessible(static_cast<TextBox*>(object));
    }
    return nullptr;
}

// The handler that was installed before ours, if any.
QAccessible::UpdateHandler& previousHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

int toInt(qsizetype value) { return static_cast<int>(value); }

} // namespace

std::unique_ptr<QAccessibleEvent> inTextOffsets(TextBox* box, QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
        const int from = insert->changePosition();
        const int to = from + toInt(insert->textInserted().size());
        auto result = std::make_unique<QAccessibleTextInsertEvent>(
            box, toInt(box->textOffset(from)), box->textBetween(from, to));
        result->setCursorPosition(toInt(box->textOffset(box->textCursor().position())));
        return result;
    }
    case QAccessible::TextRemoved: {
        // The removed characters are gone; Qt reports them as spaces too.
        auto* remove = static_cast<QAccessibleTextRemoveEvent*>(event);
        auto result = std::make_unique<QAccessibleTextRemoveEvent>(
            box, toInt(box->textOffset(remove->changePosition())), remove->textRemoved());
        result->setCursorPosition(toInt(box->textOffset(box->textCursor().position())));
        return result;
    }
    case QAccessible::TextUpdated: {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        const int from = update->changePosition();
        const int to = from + toInt(update->textInserted().size());
        auto result = std::make_unique<QAccessibleTextUpdateEvent>(
            box, toInt(box->textOffset(from)), update->textRemoved(), box->textBetween(from, to));
        result->setCursorPosition(toInt(box->textOffset(box->textCursor().position())));
        return result;
    }
    case QAccessible::TextSelectionChanged: {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        auto result = std::make_unique<QAccessibleTextSelectionEvent>(
            box, toInt(box->textOffset(selection->selectionStart())),
            toInt(box->textOffset(selection->selectionEnd())));
        result->setCursorPosition(toInt(box->textOffset(selection->cursorPosition())));
        return result;
    }
    case QAccessible::TextCaretMoved: {
        auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
        return std::make_unique<QAccessibleTextCursorEvent>(
            box, toInt(box->textOffset(caret->cursorPosition())));
    }
    default:
        return nullptr;
    }
}

namespace {

// Hands every event on as Qt would, those of a text box in text offsets.
void translateTextBoxEvents(QAccessibleEvent* event)
{
    std::unique_ptr<QAccessibleEvent> own;
    if (auto* box = qobject_cast<TextBox*>(event->object()); box != nullptr) {
        own = inTextOffsets(box, event);
    }
    QAccessibleEvent* outgoing = own != nullptr ? own.get() : event;
    if (QAccessible::UpdateHandler previous = previousHandler(); previous != nullptr) {
        previous(outgoing);
        return;
    }
    // Without an earlier handler Qt gives the event to the platform's bridge;
    // it does so only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(outgoing);
    QAccessible::installUpdateHandler(translateTextBoxEvents);
}

} // namespace

void installTextBoxAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleTextBox);
        previousHandler() = QAccessible::installUpdateHandler(translateTextBoxEvents);
        return true;
    }();
    Q_UNUSED(installed);
}

TextBoxAccessible::TextBoxAccessible(TextBox* box)
    : QAccessibleWidget(box, QAccessible::EditableText)
{
}

TextBox* TextBoxAccessible::box() const { return static_cast<TextBox*>(widget()); }

int TextBoxAccessible::offset(int position) const { return toInt(box()->textOffset(position)); }

void* TextBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !box()->isReadOnly();
    state.readOnly = box()->isReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TextBoxAccessible::text(QAccessible::Text type) const
{
    return type == QAccessible::Value ? box()->text() : QAccessibleWidget::text(type);
}

void TextBoxAccessible::setText(QAccessible::Text type, const QString& text)
{
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
    } else if (!box()->isReadOnly()) {
        box()->setText(text);
    }
}

void TextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    const QTextCursor cursor = box()->textCursor();
    if (selectionIndex == 0 && cursor.hasSelection()) {
        *startOffset = offset(cursor.selectionStart());
        *endOffset = offset(cursor.selectionEnd());
    }
}

int TextBoxAccessible::selectionCount() const { return box()->textCursor().hasSelection() ? 1 : 0; }

void TextBoxAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextBoxAccessible::removeSelection(int)
{
    QTextCursor cursor = box()->textCursor();
    cursor.clearSelection();
    box()->setTextCursor(cursor);
}

void TextBoxAccessible::setSelection(int, int startOffset, int endOffset)
{
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(box()->documentPosition(startOffset));
    cursor.setPosition(box()->documentPosition(endOffset), QTextCursor::KeepAnchor);
    box()->setTextCursor(cursor);
}

int TextBoxAccessible::cursorPosition() const { return offset(box()->textCursor().position()); }

void TextBoxAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(box()->documentPosition(position));
    box()->setTextCursor(cursor);
}

QString TextBoxAccessible::text(int startOffset, int endOffset) const
{
    box()->finishFilling();
    return box()->textBetween(box()->documentPosition(startOffset),
                              box()->documentPosition(endOffset));
}

int TextBoxAccessible::characterCount() const
{
    box()->finishFilling();
    return offset(box()->document()->characterCount() - 1);
}

QRect TextBoxAccessible::characterRect(int at) const
{
    QTextCursor cursor(box()->document());
    cursor.setPosition(box()->documentPosition(at));
    QRect rect = box()->cursorRect(cursor);
    rect.setWidth(box()->fontMetrics().averageCharWidth());
    return rect.translated(box()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int TextBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inside = box()->viewport()->mapFromGlobal(point);
    return offset(box()->cursorForPosition(inside).position());
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    setSelection(0, startIndex, endIndex);
    box()->ensureCursorVisible();
}

QString TextBoxAccessible::attributes(int at, int* startOffset, int* endOffset) const
{
    *startOffset = at;
    *endOffset = at;
    return {};
}

void TextBoxAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TextBoxAccessible::insertText(int at, const QString& text) { replaceText(at, at, text); }

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (!box()->isReadOnly()) {
        box()->replaceTextRange(startOffset, endOffset, text);
    }
}

} // namespace tinkvell::ui
