#include "ui/widgets/controls.h"

#include <limits>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextOption>

#include "ui/widgets/kit_button.h"
#include "ui/widgets/picture_box.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/text_box.h"

namespace tinkvell::ui {

namespace {

// Settings every kit button is created with.
constexpr int kKitButtonStyle = 13;
constexpr int kKitBackColor = 0;
constexpr int kKitPictureEffectOnOver = 0;
constexpr int kKitPictureEffectOnDown = 0;
constexpr int kKitCaptionEffects = 0;
constexpr int kKitTooltipBackColor = 0;

// Name, geometry and font shared by every control.
template <class W>
W* place(W* widget, const char* name, TwipsRect rect, const FontSpec& font)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(toPixels(rect));
    widget->setFont(makeFont(font));
    return widget;
}

} // namespace

QString familyName(FontFace face)
{
    return face == FontFace::KaiTi ? QStringLiteral("楷体") : QStringLiteral("宋体");
}

QFont makeFont(const FontSpec& wanted)
{
    QFont font(familyName(wanted.face));
    font.setPointSizeF(wanted.points);
    font.setBold(wanted.bold);
    // Song and Kai glyphs gain little from the auto-hinter, and hinting every
    // glyph that is measured or drawn took about a quarter of the start-up time.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleHint(wanted.face == FontFace::KaiTi ? QFont::Cursive : QFont::Serif);
    return font;
}

QLabel* addLabel(QWidget* parent, const char* name, TwipsRect rect, const QString& text,
                 const FontSpec& font)
{
    auto* label = place(new QLabel(text, parent), name, rect, font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

TextBox* addTextBox(QWidget* parent, const char* name, TwipsRect rect, const QString& text,
                    const FontSpec& font, const QString& accessibleName, Editing editing)
{
    // The text goes in after the font, so that it is laid out once, in its own font.
    auto* box = place(new TextBox(parent), name, rect, font);
    box->setText(text);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setReadOnly(editing == Editing::ReadOnly);
    box->setTabChangesFocus(true);
    box->setAccessibleName(accessibleName);
    return box;
}

QLineEdit* addLineBox(QWidget* parent, const char* name, TwipsRect rect, const QString& text,
                      const FontSpec& font, const QString& accessibleName)
{
    auto* box = place(new QLineEdit(parent), name, rect, font);
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setText(text);
    box->setAccessibleName(accessibleName);
    return box;
}

KitButton* addKitButton(QWidget* parent, const char* name, TwipsRect rect, const QString& caption,
                        const FontSpec& font)
{
    auto* button = place(new KitButton(caption, parent), name, rect, font);
    button->setButtonStyle(kKitButtonStyle);
    button->setBackColor(kKitBackColor);
    button->setPictureEffectOnOver(kKitPictureEffectOnOver);
    button->setPictureEffectOnDown(kKitPictureEffectOnDown);
    button->setCaptionEffects(kKitCaptionEffects);
    button->setTooltipBackColor(kKitTooltipBackColor);
    button->setAccessibleName(caption);
    return button;
}

QRadioButton* addOptionButton(QWidget* parent, const char* name, TwipsRect rect,
                              const QString& caption, const FontSpec& font, bool selected)
{
    auto* option = place(new QRadioButton(caption, parent), name, rect, font);
    option->setChecked(selected);
    option->setAccessibleName(caption);
    return option;
}

QPushButton* addPushButton(QWidget* parent, const char* name, TwipsRect rect,
                           const QString& caption, const FontSpec& font)
{
    auto* button = place(new PushButton(caption, parent), name, rect, font);
    button->setAccessibleName(caption);
    return button;
}

void copyOnClick(QAbstractButton* button, const TextBox* box)
{
    // The box is the context: the connection goes with whichever of the two goes first.
    QObject::connect(button, &QAbstractButton::clicked, box,
                     [box] { QGuiApplication::clipboard()->setText(box->text()); });
}

PictureBox* addPicture(QWidget* parent, const char* name, TwipsRect rect, const QString& svgPath)
{
    auto* picture = new PictureBox(svgPath, parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(toPixels(rect));
    picture->lower();
    return picture;
}

} // namespace tinkvell::ui
