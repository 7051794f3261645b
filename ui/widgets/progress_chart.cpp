#include "ui/widgets/progress_chart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr int kMarginPixels = 4;
constexpr double kBarShare = 0.7;
// Few enough points to mark each one; more draw as the line alone.
constexpr std::size_t kMarkedPoints = 60;
constexpr double kMarkRadius = 2.5;

// The polyline as drawn: where several points fall in one pixel column, only the first, the
// lowest, the highest and the last of them, in their order, which draws the same picture with
// far fewer segments for a long record.
QPolygonF thinned(const QPolygonF& polygon)
{
    if (polygon.size() < 4) {
        return polygon;
    }
    QPolygonF kept;
    qsizetype start = 0;
    while (start < polygon.size()) {
        const auto column = static_cast<long long>(std::floor(polygon[start].x()));
        qsizetype end = start;
        qsizetype lowest = start;
        qsizetype highest = start;
        while (end < polygon.size() &&
               static_cast<long long>(std::floor(polygon[end].x())) == column) {
            lowest = polygon[end].y() > polygon[lowest].y() ? end : lowest;
            highest = polygon[end].y() < polygon[highest].y() ? end : highest;
            ++end;
        }
        std::array<qsizetype, 4> picks = {start, std::min(lowest, highest),
                                          std::max(lowest, highest), end - 1};
        for (std::size_t i = 0; i < picks.size(); ++i) {
            if (i == 0 || picks[i] != picks[i - 1]) {
                kept.append(polygon[picks[i]]);
            }
        }
        start = end;
    }
    return kept;
}

QString figure(double value) { return QString::number(value, 'g', 4); }

} // namespace

ProgressChart::ProgressChart(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setSummary({}, true);
}

QColor ProgressChart::accuracyColour(double share)
{
    // Hue 0 (red) to 1/3 (green); the steps in between stay apart in lightness too.
    const double clamped = std::clamp(share, 0.0, 1.0);
    return QColor::fromHsvF(static_cast<float>(clamped / 3.0), 0.75F,
                            static_cast<float>(0.75 + 0.2 * clamped));
}

void ProgressChart::setSummary(const QString& summary, bool empty)
{
    m_empty = empty;
    const QString text = empty ? u"暂无数据"_s : summary;
    setAccessibleDescription(text);
    setToolTip(text);
    update();
}

void ProgressChart::showLines(const QString& summary, std::vector<ChartLine> lines, double places,
                              double top, const QString& unit)
{
    m_kind = Kind::Lines;
    m_lines = std::move(lines);
    m_places = places;
    m_top = top;
    m_unit = unit;
    for (const ChartLine& line : m_lines) {
        for (const QPointF& point : line.points) {
            m_top = std::max(m_top, point.y());
        }
    }
    const bool empty = std::all_of(m_lines.begin(), m_lines.end(),
                                   [](const ChartLine& line) { return line.points.empty(); });
    setSummary(summary, empty);
}

void ProgressChart::showGrid(const QString& summary, QStringList rows, int columns,
                             std::vector<double> cells)
{
    m_kind = Kind::Grid;
    m_labels = std::move(rows);
    m_columns = columns;
    m_values = std::move(cells);
    setSummary(summary, m_labels.isEmpty() || columns == 0);
}

void ProgressChart::showBars(const QString& summary, QStringList labels, std::vector<double> values,
                             const QString& unit)
{
    m_kind = Kind::Bars;
    m_labels = std::move(labels);
    m_values = std::move(values);
    m_unit = unit;
    m_top = m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
    setSummary(summary, m_labels.isEmpty());
}

void ProgressChart::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    const QRectF area =
        QRectF(rect()).adjusted(kMarginPixels, kMarginPixels, -kMarginPixels, -kMarginPixels);
    painter.setPen(palette().color(QPalette::Text));
    if (m_empty) {
        painter.drawText(area, Qt::AlignCenter, accessibleDescription());
        return;
    }
    switch (m_kind) {
    case Kind::Lines:
        paintLines(painter, area);
        break;
    case Kind::Grid:
        paintGrid(painter, area);
        break;
    case Kind::Bars:
        paintBars(painter, area);
        break;
    case Kind::None:
        break;
    }
}

QRectF ProgressChart::paintAxis(QPainter& painter, QRectF area, double top)
{
    const QFontMetrics metrics(font());
    const QString topText = figure(top) + m_unit;
    const double left = metrics.horizontalAdvance(topText) + kMarginPixels;
    const double line = metrics.height();
    const QRectF plot = area.adjusted(left, line / 2, 0, -line / 2);
    painter.drawText(QRectF(area.left(), plot.top() - line / 2, left - 2, line),
                     Qt::AlignRight | Qt::AlignVCenter, topText);
    painter.drawText(QRectF(area.left(), plot.bottom() - line / 2, left - 2, line),
                     Qt::AlignRight | Qt::AlignVCenter, u"0"_s);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    return plot;
}

void ProgressChart::paintLines(QPainter& painter, QRectF area)
{
    const QFontMetrics metrics(font());
    // The legend on the first line, each name in its line's colour.
    double x = area.left();
    for (const ChartLine& line : m_lines) {
        painter.setPen(line.colour);
        painter.drawText(QPointF(x, area.top() + metrics.ascent()), u"■ "_s + line.name);
        x += metrics.horizontalAdvance(u"■ "_s + line.name) + 2 * metrics.averageCharWidth();
    }
    painter.setPen(palette().color(QPalette::Text));
    const QRectF plot = paintAxis(painter, area.adjusted(0, metrics.height(), 0, 0), m_top);
    const double xScale = m_places > 1 ? plot.width() / (m_places - 1) : 0;
    const double yScale = m_top > 0 ? plot.height() / m_top : 0;
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ChartLine& line : m_lines) {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(line.points.size()));
        for (const QPointF& point : line.points) {
            polygon.append(
                QPointF(plot.left() + point.x() * xScale, plot.bottom() - point.y() * yScale));
        }
        painter.setPen(QPen(line.colour, 1.5));
        painter.drawPolyline(thinned(polygon));
        if (line.points.size() <= kMarkedPoints) {
            painter.setBrush(line.colour);
            for (const QPointF& point : polygon) {
                painter.drawEllipse(point, kMarkRadius, kMarkRadius);
            }
            painter.setBrush(Qt::NoBrush);
        }
    }
}

void ProgressChart::paintGrid(QPainter& painter, QRectF area)
{
    const QFontMetrics metrics(font());
    double labelWidth = 0;
    for (const QString& label : m_labels) {
        labelWidth = std::max<double>(labelWidth, metrics.horizontalAdvance(label));
    }
    labelWidth += kMarginPixels;
    const double cellWidth = (area.width() - labelWidth) / m_columns;
    const double cellHeight = area.height() / static_cast<double>(m_labels.size());
    const QColor text = palette().color(QPalette::Text);
    for (qsizetype row = 0; row < m_labels.size(); ++row) {
        const double y = area.top() + static_cast<double>(row) * cellHeight;
        if (cellHeight >= metrics.height() * 0.8) {
            painter.setPen(text);
            painter.drawText(QRectF(area.left(), y, labelWidth - 2, cellHeight),
                             Qt::AlignRight | Qt::AlignVCenter, m_labels[row]);
        }
        for (int column = 0; column < m_columns; ++column) {
            const double share = m_values[static_cast<std::size_t>(row * m_columns + column)];
            const QRectF cell(area.left() + labelWidth + column * cellWidth, y, cellWidth,
                              cellHeight);
            if (share >= 0) {
                painter.fillRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), accuracyColour(share));
            }
        }
    }
}

void ProgressChart::paintBars(QPainter& painter, QRectF area)
{
    const QFontMetrics metrics(font());
    const QRectF plot = paintAxis(painter, area.adjusted(0, 0, 0, -metrics.height()), m_top);
    const double slot = plot.width() / static_cast<double>(m_labels.size());
    const double yScale = m_top > 0 ? plot.height() / m_top : 0;
    const QColor bar(0x15, 0x65, 0xc0);
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const double height = m_values[static_cast<std::size_t>(i)] * yScale;
        const double left = plot.left() + static_cast<double>(i) * slot;
        painter.fillRect(QRectF(left + slot * (1 - kBarShare) / 2, plot.bottom() - height,
                                slot * kBarShare, height),
                         bar);
        painter.drawText(QRectF(left, plot.bottom(), slot, metrics.height()), Qt::AlignCenter,
                         m_labels[i]);
    }
}

FigureTable::FigureTable(QObject* parent) : QAbstractTableModel(parent) {}

void FigureTable::setFigures(QStringList headers, int rows, Cell cell)
{
    beginResetModel();
    m_headers = std::move(headers);
    m_rows = rows;
    m_cell = std::move(cell);
    endResetModel();
}

int FigureTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int FigureTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant FigureTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    return m_cell(index.row(), index.column());
}

QVariant FigureTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_headers.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_headers[section];
}

} // namespace tinkvell::ui
