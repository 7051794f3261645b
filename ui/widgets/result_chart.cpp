#include "ui/widgets/result_chart.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// Colours that keep their meaning on a light or a dark palette.
const QColor kRightColour(0x2e, 0x7d, 0x32); // green: copied right
const QColor kWeakColour(0xd8, 0x43, 0x15);  // orange-red: a weak character
const QColor kTimeColour(0x15, 0x65, 0xc0);  // blue: reaction time
constexpr int kSentAlpha = 60;               // the unfilled part of a bar
constexpr double kBarShare = 0.7;            // of each bar's slot
constexpr int kGapPixels = 2;

} // namespace

ResultChart::ResultChart(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(u"结果图"_s);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ResultChart::setBars(const QString& title, std::vector<ChartBar> bars)
{
    m_title = title;
    m_bars = std::move(bars);
    const QString text = figures();
    setAccessibleDescription(text);
    setToolTip(text);
    update();
}

bool ResultChart::hasTimes() const
{
    return std::any_of(m_bars.begin(), m_bars.end(),
                       [](const ChartBar& bar) { return bar.seconds >= 0; });
}

QString ResultChart::figures() const
{
    QStringList parts;
    for (const ChartBar& bar : m_bars) {
        QString part = u"%1：%2 次，对 %3 次"_s.arg(bar.label).arg(bar.sent).arg(bar.right);
        if (bar.seconds >= 0) {
            part += u"，平均反应 %1 秒"_s.arg(bar.seconds, 0, 'f', 2);
        }
        if (bar.weak) {
            part += u"（需多练）"_s;
        }
        parts.append(part);
    }
    return m_title.isEmpty() ? parts.join(u"；"_s) : m_title + u"。"_s + parts.join(u"；"_s);
}

void ResultChart::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_bars.empty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QRect area = rect().adjusted(kGapPixels, kGapPixels, -kGapPixels, -kGapPixels);

    painter.setPen(palette().color(QPalette::Text));
    const QRect titleRect(area.left(), area.top(), area.width(), line);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);

    const bool times = hasTimes();
    const int labelsTop = area.bottom() - line + 1;
    const int plotTop = titleRect.bottom() + kGapPixels;
    const int plotBottom = labelsTop - kGapPixels;
    const int plotHeight = plotBottom - plotTop;
    if (plotHeight <= 2) {
        return;
    }
    // With reaction times: the upper part copies, the lower part times.
    const int countHeight = times ? plotHeight * 3 / 5 : plotHeight;
    const int timeTop = plotTop + countHeight + kGapPixels;
    const int timeHeight = plotBottom - timeTop;

    int most = 1;
    double slowest = 0;
    for (const ChartBar& bar : m_bars) {
        most = std::max(most, bar.sent);
        slowest = std::max(slowest, bar.seconds);
    }
    const double slot = static_cast<double>(area.width()) / static_cast<double>(m_bars.size());
    const int barWidth = std::max(1, static_cast<int>(slot * kBarShare));

    QFont bold = font();
    bold.setBold(true);
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const ChartBar& bar = m_bars[i];
        const int centre = area.left() + static_cast<int>(slot * (static_cast<double>(i) + 0.5));
        const int left = centre - barWidth / 2;
        const QColor fill = bar.weak ? kWeakColour : kRightColour;

        const int sentHeight = countHeight * bar.sent / most;
        QColor sentColour = fill;
        sentColour.setAlpha(kSentAlpha);
        painter.fillRect(QRect(left, plotTop + countHeight - sentHeight, barWidth, sentHeight),
                         sentColour);
        const int rightHeight = countHeight * bar.right / most;
        painter.fillRect(QRect(left, plotTop + countHeight - rightHeight, barWidth, rightHeight),
                         fill);

        if (times && bar.seconds >= 0 && slowest > 0 && timeHeight > 0) {
            const int height = std::max(1, static_cast<int>(timeHeight * bar.seconds / slowest));
            painter.fillRect(QRect(left, timeTop, barWidth, height), kTimeColour);
        }

        painter.setFont(bar.weak ? bold : font());
        painter.setPen(bar.weak ? kWeakColour : palette().color(QPalette::Text));
        painter.drawText(
            QRect(centre - static_cast<int>(slot / 2), labelsTop, static_cast<int>(slot), line),
            Qt::AlignCenter, bar.label);
    }
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    if (times) {
        painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter,
                         u"蓝：平均反应时间（最长 %1 秒）"_s.arg(slowest, 0, 'f', 2));
    } else {
        const bool anyWeak =
            std::any_of(m_bars.begin(), m_bars.end(), [](const ChartBar& bar) { return bar.weak; });
        painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter,
                         u"深色：抄对　浅色：发送%1（最多 %2 次）"_s
                             .arg(anyWeak ? u"　橙红：需多练"_s : QString())
                             .arg(most));
    }
}

} // namespace tinkvell::ui
