#pragma once

// A picture stretched over its whole rectangle, drawn from an SVG file.

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tinkvell::ui {

class PictureBox final : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(const QString& svgPath, QWidget* parent = nullptr);

    // False when the file is missing or is not a picture.
    [[nodiscard]] bool hasPicture() const noexcept { return !m_svg.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray m_svg;
    QPixmap m_rendered; // the picture at the widget's current size and pixel ratio
};

} // namespace tinkvell::ui
