#pragma once

// A small picture of how long a sender's elements and gaps are, in units of
// the sender's dit: bars for the marks (dits and dahs) above the axis and for
// the gaps below it, with the ideal lengths 1, 3 and 7 marked. Its accessible
// description gives the same counts as text.

#include <QWidget>

#include "keyer/fist_analysis.h"

namespace tinkvell::ui {

class LengthHistogram final : public QWidget {
    Q_OBJECT

public:
    explicit LengthHistogram(QWidget* parent = nullptr);

    // Shows these counts (all zero: an empty picture).
    void setHistogram(const keyer::Histogram& histogram);

    [[nodiscard]] const keyer::Histogram& histogram() const noexcept { return m_histogram; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    keyer::Histogram m_histogram;
};

// The counts as text: the bins that hold anything, marks then gaps.
[[nodiscard]] QString describeHistogram(const keyer::Histogram& histogram);

} // namespace tinkvell::ui
