#pragma once

// The learner's progress as a picture: lines over the practices (accuracy,
// speed, the fist's figures), a grid of characters against the recent
// practices coloured by accuracy, or bars (reaction time per character).
// The x axis of the lines is the place of a practice in the record, so ten
// thousand practices draw as one polyline per series.
//
// Screen readers get the same figures from FigureTable, a table model that
// makes each cell's text only when it is asked for, so that a table of ten
// thousand practices costs nothing until it is read; the chart's accessible
// description sums up what it shows.

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tinkvell::ui {

// One line of a line chart: x is the place of the practice, y its figure.
struct ChartLine final {
    QString name;
    QColor colour;
    std::vector<QPointF> points;
};

class ProgressChart final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressChart(QWidget* parent = nullptr);

    // Lines over `places` practices, the y axis from 0 to at least `top` (in `unit`).
    void showLines(const QString& summary, std::vector<ChartLine> lines, double places, double top,
                   const QString& unit);

    // A grid: one row per label, `columns` columns, cells row by row as shares from 0 to 1
    // (a negative cell is left empty).
    void showGrid(const QString& summary, QStringList rows, int columns, std::vector<double> cells);

    // One bar per label, from 0 to the largest value (in `unit`).
    void showBars(const QString& summary, QStringList labels, std::vector<double> values,
                  const QString& unit);

    // What the chart shows in words (also its accessible description); "暂无数据" when empty.
    [[nodiscard]] QString summary() const { return accessibleDescription(); }

    // The colour of a share copied right in the grid, from red (0) to green (1).
    [[nodiscard]] static QColor accuracyColour(double share);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Kind { None, Lines, Grid, Bars };

    void setSummary(const QString& summary, bool empty);
    void paintLines(QPainter& painter, QRectF area);
    void paintGrid(QPainter& painter, QRectF area);
    void paintBars(QPainter& painter, QRectF area);
    // Draws the y axis with its top figure; returns the area left for the plot.
    QRectF paintAxis(QPainter& painter, QRectF area, double top);

    Kind m_kind = Kind::None;
    bool m_empty = true;
    std::vector<ChartLine> m_lines;
    double m_places = 0;
    double m_top = 0;
    QString m_unit;
    QStringList m_labels;
    int m_columns = 0;
    std::vector<double> m_values;
};

// A read-only table whose cells are made as they are asked for.
class FigureTable final : public QAbstractTableModel {
    Q_OBJECT

public:
    using Cell = std::function<QString(int row, int column)>;

    explicit FigureTable(QObject* parent = nullptr);

    // Shows `rows` rows under the headers, cell(row, column) giving each cell's text.
    void setFigures(QStringList headers, int rows, Cell cell);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

private:
    QStringList m_headers;
    int m_rows = 0;
    Cell m_cell;
};

} // namespace tinkvell::ui
