#pragma once

// Helpers that create a window's controls from its control table: each takes
// the parent window, the control's name (also its objectName), its place and
// size in twips, its text and its font, in the order of the table's columns.
//
//   m_Label1 = addLabel(this, "Label1", {2160, 120, 4215, 495}, u"本产品使用须知："_s,
//                       {.points = 18, .bold = true});
//
// Text boxes take the caption of the label beside them as their accessible
// name; buttons are named by their caption.

#include <QFont>
#include <QString>

#include "ui/framework/twips.h"
#include "ui/widgets/text_box.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tinkvell::ui {

class KitButton;
class PictureBox;

enum class FontFace {
    SongTi, // "宋体"
    KaiTi,  // "楷体"
};

// A font as a control table gives it; {} is the default font, "宋体" 9 pt.
struct FontSpec final {
    double points = 9.0;
    FontFace face = FontFace::SongTi;
    bool bold = false;
};

enum class Editing { Editable, ReadOnly };

// The family name of a face: "宋体" or "楷体".
[[nodiscard]] QString familyName(FontFace face);

// The Qt font for a font as a control table gives it.
[[nodiscard]] QFont makeFont(const FontSpec& wanted);

// A label, wrapping inside its rectangle.
QLabel* addLabel(QWidget* parent, const char* name, TwipsRect rect, const QString& text,
                 const FontSpec& font = {});

// A multi-line plain-text box with a vertical scroll bar, wrapping at its edge (inside long runs
// too).
TextBox* addTextBox(QWidget* parent, const char* name, TwipsRect rect, const QString& text,
                    const FontSpec& font, const QString& accessibleName,
                    Editing editing = Editing::Editable);

// A one-line text box without a length limit.
QLineEdit* addLineBox(QWidget* parent, const char* name, TwipsRect rect, const QString& text,
                      const FontSpec& font, const QString& accessibleName);

// A kit button with the kit settings every kit button uses.
KitButton* addKitButton(QWidget* parent, const char* name, TwipsRect rect, const QString& caption,
                        const FontSpec& font = {});

// An option button; the option buttons of one window exclude each other.
QRadioButton* addOptionButton(QWidget* parent, const char* name, TwipsRect rect,
                              const QString& caption, const FontSpec& font = {},
                              bool selected = false);

// A plain push button in the platform's style, pressed by Enter as well as Space.
QPushButton* addPushButton(QWidget* parent, const char* name, TwipsRect rect,
                           const QString& caption, const FontSpec& font = {});

// A click on the button puts the box's whole text on the clipboard, an empty text too.
void copyOnClick(QAbstractButton* button, const TextBox* box);

// A picture from an SVG file stretched over the rectangle, behind the controls created before it.
PictureBox* addPicture(QWidget* parent, const char* name, TwipsRect rect, const QString& svgPath);

} // namespace tinkvell::ui
