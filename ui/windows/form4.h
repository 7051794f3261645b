#pragma once

// The cipher-methods reference: a title, the cipher article in an editable
// box and a "返回" button that hides the window. Edits last while the window
// is only hidden.

#include "ui/windows/article_window.h"

namespace tinkvell::ui {

class Form4 final : public ArticleWindow {
    Q_OBJECT

public:
    explicit Form4(WindowManager& manager);
};

} // namespace tinkvell::ui
