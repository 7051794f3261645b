#pragma once

// The waterfall of the 听码识别 window: the band from kLowHz to kHighHz across,
// time going down (the newest row at the top), each frequency's level in the
// colours decoders' users know (black for the noise floor through blue, cyan
// and yellow to red for the strongest). A click picks the frequency under the
// pointer; a marker shows the frequency being read.
//
// It only draws the rows it is given: the spectra are made on the decoding
// thread, so that a full band costs the window one small image a row.

#include <cstddef>
#include <vector>

#include <QImage>
#include <QRgb>
#include <QWidget>

namespace tinkvell::ui {

class WaterfallView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kLowHz = 200;
    static constexpr double kHighHz = 3000;
    // Frequencies across a row, and the rows it keeps.
    static constexpr std::size_t kBins = 280;
    static constexpr int kRows = 160;

    explicit WaterfallView(QWidget* parent = nullptr);

    // Adds rows of levels (dB of full scale, evenly spaced from kLowHz to
    // kHighHz; any count of them), the last the newest.
    void addRows(const std::vector<std::vector<float>>& rows);

    // Marks the frequency being read (0: none).
    void setMarker(double hz);

    [[nodiscard]] double marker() const noexcept { return m_markerHz; }

    // Forgets every row.
    void clear();

    // How many rows have been drawn since clear() (at most kRows are kept).
    [[nodiscard]] int rowsShown() const noexcept { return m_rowsShown; }

    // The frequency at `x` pixels from the left of a view `width` pixels wide.
    [[nodiscard]] static double frequencyAt(double x, int width) noexcept;

    // The colour of a level `aboveFloorDb` dB over the noise floor.
    [[nodiscard]] static QRgb colourOf(double aboveFloorDb) noexcept;

signals:
    // The user clicked at this frequency.
    void picked(double hz);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_image; // kBins by kRows, the newest row at the top
    double m_markerHz = 0;
    int m_rowsShown = 0;
};

} // namespace tinkvell::ui
