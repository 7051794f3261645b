#pragma once

// The Morse reference: a title, the Morse article in an editable box and a
// "返回" button that hides the window. Edits last while the window is only
// hidden.

#include "ui/windows/article_window.h"

namespace tinkvell::ui {

class Form3 final : public ArticleWindow {
    Q_OBJECT

public:
    explicit Form3(WindowManager& manager);
};

} // namespace tinkvell::ui
