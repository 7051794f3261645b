#include "ui/windows/form4.h"

#include "ui/framework/resources.h"

namespace tinkvell::ui {

namespace {

const ArticleLayout kLayout{
    .caption = u"加密方法表",
    .widthTwips = 10020,
    .heightTwips = 5850,
    .title = {3600, 120, 2895, 615},
    .article = resource::kCipherMethods,
    .articleBox = {360, 720, 9375, 4335},
    .articleFont = {},
    .backButton = {3000, 5160, 3735, 495},
};

} // namespace

Form4::Form4(WindowManager& manager) : ArticleWindow(manager, WindowId::Form4, kLayout) {}

} // namespace tinkvell::ui
