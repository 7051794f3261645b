#pragma once

// The result of a practice run as a bar chart: one bar per character, its
// full height the times the character was sent and its filled part the times
// it was copied right; weak characters (copied right less than 90 % of the
// time) are filled in a warning colour and their label is bold. In instant
// recognition a second row of bars shows each character's mean reaction time.
//
// The chart is painted with the palette and font of the widget, so it reads
// at any scale factor. Screen readers get the same figures as text: the
// accessible description (and the tool tip) lists every bar.

#include <vector>

#include <QString>
#include <QWidget>

namespace tinkvell::ui {

struct ChartBar final {
    QString label;       // the character as shown
    int sent = 0;        // times sent (or played)
    int right = 0;       // times copied right
    double seconds = -1; // mean reaction time; negative when not measured
    bool weak = false;   // to be practised more

    friend bool operator==(const ChartBar&, const ChartBar&) = default;
};

class ResultChart final : public QWidget {
    Q_OBJECT

public:
    explicit ResultChart(QWidget* parent = nullptr);

    // Shows the bars under a title ("抄对次数" and the like); an empty list clears the chart.
    void setBars(const QString& title, std::vector<ChartBar> bars);

    [[nodiscard]] const std::vector<ChartBar>& bars() const noexcept { return m_bars; }

    // The figures as text, as screen readers get them.
    [[nodiscard]] QString figures() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] bool hasTimes() const;

    QString m_title;
    std::vector<ChartBar> m_bars;
};

} // namespace tinkvell::ui
