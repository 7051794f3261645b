#include "ui/windows/form3.h"

#include "ui/framework/resources.h"

namespace tinkvell::ui {

namespace {

const ArticleLayout kLayout{
    .caption = u"摩尔斯电码表",
    .widthTwips = 9570,
    .heightTwips = 6315,
    .title = {3000, 120, 3855, 615},
    .article = resource::kMorseReference,
    .articleBox = {360, 840, 8895, 4695},
    .articleFont = {.points = 12},
    .backButton = {3000, 5640, 3735, 495},
};

} // namespace

Form3::Form3(WindowManager& manager) : ArticleWindow(manager, WindowId::Form3, kLayout) {}

} // namespace tinkvell::ui
