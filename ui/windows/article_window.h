#pragma once

// What the two reference windows share: a title, an article from the
// program's resources in an editable box with a vertical scroll bar, and a
// "返回" button that hides the window. Edits last while the window is only
// hidden. Each window gives its sizes, places and article in an ArticleLayout.

#include "ui/framework/managed_window.h"
#include "ui/widgets/controls.h"

class QLabel;
class QPlainTextEdit;

namespace tinkvell::ui {

class KitButton;

// One reference window's control table; the caption is also the title's text.
struct ArticleLayout final {
    const char16_t* caption;
    int widthTwips;
    int heightTwips;
    TwipsRect title;      // Label1
    const char* article;  // resource path of the article
    TwipsRect articleBox; // Text1
    FontSpec articleFont;
    TwipsRect backButton; // jcbutton1
};

class ArticleWindow : public ManagedWindow {
    Q_OBJECT

protected:
    ArticleWindow(WindowManager& manager, WindowId id, const ArticleLayout& layout);

private:
    QLabel* m_Label1 = nullptr;
    QPlainTextEdit* m_Text1 = nullptr;
    KitButton* m_jcbutton1 = nullptr;
};

} // namespace tinkvell::ui
