#include "ui/widgets/picture_box.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/framework/log.h"
#include "ui/framework/resources.h"

namespace tinkvell::ui {

PictureBox::PictureBox(const QString& svgPath, QWidget* parent) : QWidget(parent)
{
    ensureResources();
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcTinkvell).noquote()
            << QStringLiteral("cannot read picture %1: %2").arg(svgPath, file.errorString());
    } else if (m_svg = file.readAll(); !QSvgRenderer(m_svg).isValid()) {
        qCWarning(lcTinkvell).noquote()
            << QStringLiteral("picture %1 is not a valid SVG file").arg(svgPath);
        m_svg.clear();
    }
    setAttribute(Qt::WA_OpaquePaintEvent, hasPicture());
}

void PictureBox::paintEvent(QPaintEvent* /*event*/)
{
    if (!hasPicture()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_rendered.size() != pixels) {
        m_rendered = QPixmap(pixels);
        m_rendered.fill(Qt::transparent);
        QPainter painter(&m_rendered);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(m_svg);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        m_rendered.setDevicePixelRatio(ratio);
    }
    QPainter(this).drawPixmap(0, 0, m_rendered);
}

} // namespace tinkvell::ui
