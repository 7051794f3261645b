#pragma once

// What assistive technology (screen readers, dictation, on-screen keyboards,
// automation) reads and sets in a TextBox: everything Qt offers for a stock
// QPlainTextEdit (the Text and EditableText interfaces, the editable,
// read-only and multi-line states, text-change and caret events), with every
// offset counted in the text as TextBox::text() gives it. The box holds a long
// paragraph in pieces, and the breaks between them are not in the text; Qt's
// own events count them, so the events of a TextBox are translated before
// they reach the platform.

#include <memory>

#include <QAccessibleWidget>

namespace tinkvell::ui {

class TextBox;

// Makes Qt use TextBoxAccessible for every TextBox and translate their
// events; once per program, later calls do nothing.
void installTextBoxAccessibility();

// The event of the box with its document positions counted in the text, and
// the text it carries as text() reads it; nullptr for an event that carries
// none. (Qt sends such events only while assistive technology listens.)
[[nodiscard]] std::unique_ptr<QAccessibleEvent> inTextOffsets(TextBox* box,
                                                              QAccessibleEvent* event);

class TextBoxAccessible final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box);

    void* interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] QString text(QAccessible::Text type) const override;
    // The Value is the whole text; setting it replaces the text as one undoable step.
    void setText(QAccessible::Text type, const QString& text) override;

    // Text, in offsets of the text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    [[nodiscard]] int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // EditableText: each call is one step that Ctrl+Z takes back; nothing
    // changes in a read-only box.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    [[nodiscard]] TextBox* box() const;
    [[nodiscard]] int offset(int position) const;
};

} // namespace tinkvell::ui
