#pragma once

// The kit button: every "jcbutton" of the program. A real QPushButton (focus,
// Space and Enter, accessibility) with its own look: one flat style with
// distinct hover, pressed and focus states. Its caption is drawn on one line
// when it fits and otherwise wrapped anywhere, centred, so that tall narrow
// buttons show one or two characters per line. It carries the kit's settings
// as properties and a text tag, and has no logic of its own.

#include <QPushButton>
#include <QString>

class QFontMetrics;

namespace tinkvell::ui {

namespace detail {

// How a caption is drawn inside an area.
struct CaptionLayout final {
    int flags = 0; // Qt alignment and wrapping flags for QPainter::drawText
    QRect bounds;  // the rectangle the drawn caption covers
};

// One centred line when the caption fits the area's width, else wrapped anywhere and centred.
[[nodiscard]] CaptionLayout layoutCaption(const QString& caption, const QFontMetrics& metrics,
                                          const QRect& area);

} // namespace detail

class KitButton final : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int ButtonStyle READ buttonStyle WRITE setButtonStyle)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int PictureEffectOnOver READ pictureEffectOnOver WRITE setPictureEffectOnOver)
    Q_PROPERTY(int PictureEffectOnDown READ pictureEffectOnDown WRITE setPictureEffectOnDown)
    Q_PROPERTY(int CaptionEffects READ captionEffects WRITE setCaptionEffects)
    Q_PROPERTY(int TooltipBackColor READ tooltipBackColor WRITE setTooltipBackColor)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)

public:
    explicit KitButton(const QString& caption = {}, QWidget* parent = nullptr);

    [[nodiscard]] int buttonStyle() const noexcept { return m_buttonStyle; }
    void setButtonStyle(int value) noexcept { m_buttonStyle = value; }
    [[nodiscard]] int backColor() const noexcept { return m_backColor; }
    void setBackColor(int value) noexcept { m_backColor = value; }
    [[nodiscard]] int pictureEffectOnOver() const noexcept { return m_pictureEffectOnOver; }
    void setPictureEffectOnOver(int value) noexcept { m_pictureEffectOnOver = value; }
    [[nodiscard]] int pictureEffectOnDown() const noexcept { return m_pictureEffectOnDown; }
    void setPictureEffectOnDown(int value) noexcept { m_pictureEffectOnDown = value; }
    [[nodiscard]] int captionEffects() const noexcept { return m_captionEffects; }
    void setCaptionEffects(int value) noexcept { m_captionEffects = value; }
    [[nodiscard]] int tooltipBackColor() const noexcept { return m_tooltipBackColor; }
    void setTooltipBackColor(int value) noexcept { m_tooltipBackColor = value; }

    // A free text kept for the window that owns the button.
    [[nodiscard]] const QString& tag() const noexcept { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Where the caption is drawn, in the button's coordinates.
    [[nodiscard]] detail::CaptionLayout captionLayout() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter and Return click the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_buttonStyle = 0;
    int m_backColor = 0;
    int m_pictureEffectOnOver = 0;
    int m_pictureEffectOnDown = 0;
    int m_captionEffects = 0;
    int m_tooltipBackColor = 0;
    QString m_tag;
};

} // namespace tinkvell::ui
