#include "ui/widgets/waterfall_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// The span of levels over the floor that the palette spreads over.
constexpr double kSpanDb = 40;
// The row's floor: the level this share of its frequencies stays under (the
// noise, as a few signals never fill a fifth of the band).
constexpr double kFloorShare = 0.2;

struct Stop final {
    double at;
    int red;
    int green;
    int blue;
};

// Black, blue, cyan, yellow, red.
constexpr std::array kPalette{Stop{0.0, 0, 0, 0}, Stop{0.25, 0, 0, 200}, Stop{0.5, 0, 220, 230},
                              Stop{0.75, 250, 240, 0}, Stop{1.0, 255, 0, 0}};

} // namespace

WaterfallView::WaterfallView(QWidget* parent)
    : QWidget(parent), m_image(static_cast<int>(kBins), kRows, QImage::Format_RGB32)
{
    m_image.fill(Qt::black);
    setAccessibleName(u"瀑布图"_s);
    setToolTip(u"瀑布图：横向为频率（200～3000 Hz），向下为时间，颜色越亮信号越强；"
               u"点击一个信号，就识别这个信号"_s);
    setCursor(Qt::CrossCursor);
}

void WaterfallView::addRows(const std::vector<std::vector<float>>& rows)
{
    const auto width = static_cast<std::size_t>(m_image.width());
    const std::size_t rowBytes = width * sizeof(QRgb);
    for (const std::vector<float>& levels : rows) {
        if (levels.empty()) {
            continue;
        }
        // Everything moves down one row; the new one goes on top.
        for (int y = m_image.height() - 1; y > 0; --y) {
            std::memcpy(m_image.scanLine(y), m_image.constScanLine(y - 1), rowBytes);
        }
        std::vector<float> sorted = levels;
        const auto floorAt =
            static_cast<std::ptrdiff_t>(kFloorShare * static_cast<double>(sorted.size()));
        std::nth_element(sorted.begin(), sorted.begin() + floorAt, sorted.end());
        const double floor = sorted[static_cast<std::size_t>(floorAt)];
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(0));
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t i = x * levels.size() / width;
            line[x] = colourOf(levels[i] - floor);
        }
        ++m_rowsShown;
    }
    if (!rows.empty()) {
        update();
    }
}

void WaterfallView::setMarker(double hz)
{
    if (hz != m_markerHz) {
        m_markerHz = hz;
        update();
    }
}

void WaterfallView::clear()
{
    m_image.fill(Qt::black);
    m_rowsShown = 0;
    update();
}

double WaterfallView::frequencyAt(double x, int width) noexcept
{
    const double share = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    return kLowHz + share * (kHighHz - kLowHz);
}

QRgb WaterfallView::colourOf(double aboveFloorDb) noexcept
{
    const double at = std::clamp(aboveFloorDb / kSpanDb, 0.0, 1.0);
    std::size_t i = 1;
    while (i + 1 < kPalette.size() && kPalette[i].at < at) {
        ++i;
    }
    const Stop& a = kPalette[i - 1];
    const Stop& b = kPalette[i];
    const double t = (at - a.at) / (b.at - a.at);
    const auto mix = [t](int from, int to) {
        return static_cast<int>(std::lround(from + (to - from) * t));
    };
    return qRgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

void WaterfallView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_image);
    if (m_markerHz >= kLowHz && m_markerHz <= kHighHz) {
        const double x = (m_markerHz - kLowHz) / (kHighHz - kLowHz) * width();
        painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

void WaterfallView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit picked(frequencyAt(event->position().x(), width()));
}

} // namespace tinkvell::ui
