#include "ui/widgets/kit_button.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include "ui/widgets/push_button.h"

namespace tinkvell::ui {

namespace detail {

namespace {

// Space between the border and the caption, in pixels.
constexpr int kCaptionMargin = 2;
constexpr qreal kCornerRadius = 3.0;

// Colours of one state of the button.
struct KitColours final {
    QColor top;
    QColor bottom;
    QColor border;
    QColor caption;
};

constexpr KitColours kNormal{QColor(0xFB, 0xFC, 0xFE), QColor(0xE4, 0xE9, 0xF1),
                             QColor(0x7D, 0x8B, 0x9E), QColor(0x1E, 0x29, 0x3B)};
constexpr KitColours kHover{QColor(0xF2, 0xF8, 0xFF), QColor(0xD3, 0xE5, 0xFA),
                            QColor(0x2F, 0x6F, 0xC4), QColor(0x10, 0x2A, 0x4C)};
constexpr KitColours kPressed{QColor(0xB9, 0xD2, 0xF1), QColor(0xCF, 0xE0, 0xF6),
                              QColor(0x1F, 0x4F, 0x96), QColor(0x0B, 0x1F, 0x3A)};
constexpr KitColours kDisabled{QColor(0xF1, 0xF1, 0xF1), QColor(0xE6, 0xE6, 0xE6),
                               QColor(0xB4, 0xB4, 0xB4), QColor(0x9A, 0x9A, 0x9A)};
constexpr QColor kFocusRing(0x2F, 0x6F, 0xC4);

// The colours for a button state.
const KitColours& coloursFor(const QStyleOptionButton& option)
{
    if (!(option.state & QStyle::State_Enabled)) {
        return kDisabled;
    }
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        return kPressed;
    }
    if (option.state & QStyle::State_MouseOver) {
        return kHover;
    }
    return kNormal;
}

} // namespace

CaptionLayout layoutCaption(const QString& caption, const QFontMetrics& metrics, const QRect& area)
{
    const bool fitsOnOneLine = metrics.horizontalAdvance(caption) <= area.width();
    const int flags = Qt::AlignCenter | (fitsOnOneLine ? Qt::TextSingleLine : Qt::TextWrapAnywhere);
    return {flags, metrics.boundingRect(area, flags, caption)};
}

} // namespace detail

KitButton::KitButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

detail::CaptionLayout KitButton::captionLayout() const
{
    const int m = detail::kCaptionMargin;
    return detail::layoutCaption(text(), fontMetrics(), rect().adjusted(m, m, -m, -m));
}

QSize KitButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(Qt::TextSingleLine, text());
    const int m = 2 * detail::kCaptionMargin + 6;
    return caption + QSize(m, m);
}

QSize KitButton::minimumSizeHint() const { return {0, 0}; }

void KitButton::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const detail::KitColours& colours = detail::coloursFor(option);
    const bool pressed = option.state & (QStyle::State_Sunken | QStyle::State_On);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0.0, colours.top);
    fill.setColorAt(1.0, colours.bottom);
    painter.setPen(QPen(colours.border, 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, detail::kCornerRadius, detail::kCornerRadius);

    if (hasFocus()) {
        painter.setPen(QPen(detail::kFocusRing, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(1.75, 1.75, -1.75, -1.75), detail::kCornerRadius - 1,
                                detail::kCornerRadius - 1);
    }

    const detail::CaptionLayout layout = captionLayout();
    const int m = detail::kCaptionMargin;
    QRect area = rect().adjusted(m, m, -m, -m);
    if (pressed) {
        area.translate(0, 1);
    }
    painter.setPen(colours.caption);
    painter.setFont(font());
    painter.drawText(area, layout.flags, text());
}

void KitButton::keyPressEvent(QKeyEvent* event)
{
    if (isPlainEnter(*event)) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace tinkvell::ui
