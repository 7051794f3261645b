#include "ui/widgets/length_histogram.h"

#include <algorithm>

#include <QPainter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr int kMargin = 4;
constexpr int kAxisLabelHeight = 12;
constexpr std::array kIdealUnits = {1, 3, 7};

QString binsText(const std::array<int, keyer::kHistogramBins>& bins)
{
    QStringList parts;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        if (bins[i] == 0) {
            continue;
        }
        const double from = static_cast<double>(i) * keyer::kHistogramBinUnits;
        const QString range = i + 1 == bins.size()
                                  ? u"%1 点以上"_s.arg(from, 0, 'f', 2)
                                  : u"%1–%2 点"_s.arg(from, 0, 'f', 2)
                                        .arg(from + keyer::kHistogramBinUnits, 0, 'f', 2);
        parts.append(u"%1 %2 个"_s.arg(range).arg(bins[i]));
    }
    return parts.isEmpty() ? u"无"_s : parts.join(u"，"_s);
}

} // namespace

QString describeHistogram(const keyer::Histogram& histogram)
{
    return u"按点计的长度分布，理想长度 1、3、7 点。元素：%1。间隔：%2。"_s.arg(
        binsText(histogram.marks), binsText(histogram.gaps));
}

LengthHistogram::LengthHistogram(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(u"长度分布"_s);
    setAccessibleDescription(describeHistogram(m_histogram));
    setToolTip(u"上方是点和划的长度，下方是间隔的长度，以点为单位；竖线是理想长度 1、3、7 点"_s);
}

void LengthHistogram::setHistogram(const keyer::Histogram& histogram)
{
    m_histogram = histogram;
    setAccessibleDescription(describeHistogram(m_histogram));
    update();
}

void LengthHistogram::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRectF area =
        QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin - kAxisLabelHeight);
    const double axisY = area.center().y();
    const double binWidth = area.width() / keyer::kHistogramBins;
    const int most =
        std::max({1, *std::max_element(m_histogram.marks.begin(), m_histogram.marks.end()),
                  *std::max_element(m_histogram.gaps.begin(), m_histogram.gaps.end())});
    const double scale = (area.height() / 2 - 1) / most;

    for (std::size_t i = 0; i < keyer::kHistogramBins; ++i) {
        const double x = area.left() + static_cast<double>(i) * binWidth;
        const double markHeight = m_histogram.marks[i] * scale;
        const double gapHeight = m_histogram.gaps[i] * scale;
        painter.fillRect(QRectF(x, axisY - markHeight, binWidth - 1, markHeight),
                         QColor(0x2a, 0x6f, 0xb0));
        painter.fillRect(QRectF(x, axisY, binWidth - 1, gapHeight), QColor(0xd0, 0x80, 0x30));
    }

    painter.setPen(palette().text().color());
    painter.drawLine(QPointF(area.left(), axisY), QPointF(area.right(), axisY));
    const double unitsWide = keyer::kHistogramBins * keyer::kHistogramBinUnits;
    for (const int ideal : kIdealUnits) {
        const double x = area.left() + area.width() * ideal / unitsWide;
        painter.setPen(QPen(Qt::darkGreen, 1, Qt::DashLine));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(palette().text().color());
        painter.drawText(QRectF(x - 10, area.bottom(), 20, kAxisLabelHeight + kMargin),
                         Qt::AlignCenter, QString::number(ideal));
    }
}

} // namespace tinkvell::ui
