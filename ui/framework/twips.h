#pragma once

// Screen lengths in twips (1440 to the inch, 15 to the pixel at 96 dots per
// inch) and their conversion to Qt's device-independent pixels. Qt's own
// high-DPI scaling takes it from there.

#include <QRect>
#include <QSize>

namespace tinkvell::ui {

inline constexpr int kTwipsPerPixel = 15;

// Twips as device-independent pixels, rounded to the nearest pixel (halves away from zero).
[[nodiscard]] constexpr int twipsToPixels(int twips) noexcept
{
    const int half = kTwipsPerPixel / 2;
    return twips >= 0 ? (twips + half) / kTwipsPerPixel : -((-twips + half) / kTwipsPerPixel);
}

// Device-independent pixels as twips.
[[nodiscard]] constexpr int pixelsToTwips(int pixels) noexcept { return pixels * kTwipsPerPixel; }

// A control's place and size as a control table gives it: left, top, width, height.
struct TwipsRect final {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The rectangle in device-independent pixels.
[[nodiscard]] constexpr QRect toPixels(TwipsRect rect) noexcept
{
    return {twipsToPixels(rect.left), twipsToPixels(rect.top), twipsToPixels(rect.width),
            twipsToPixels(rect.height)};
}

// A width and height in twips as a size in device-independent pixels.
[[nodiscard]] constexpr QSize twipsSize(int width, int height) noexcept
{
    return {twipsToPixels(width), twipsToPixels(height)};
}

} // namespace tinkvell::ui
