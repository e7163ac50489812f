// Drawing of the message box and the full-screen picture.
#include "client/frontend/message_box_task.h"

#include "client/frontend/layout_draw.h"

namespace {
// Each Draw2D stretches a picture over the whole layout; the message box draws its text
// afterwards, so the text lies above the shade.
constexpr uint32_t kBoxShade = 0xC8000000u;
} // namespace

void LoginMessageBoxTask::Draw2D() {
    layout::DrawPictureSized(dot, nullptr, 0, 0, layout::kWidth, layout::kHeight, kBoxShade);
    const int w = layout::TextWidth(kFontMedium, text);
    // A text 200 wide starts at (1024 - 200) / 2 = 412; the 12 is half the font's 24 px.
    layout::DrawText(kFontMedium, text, (layout::kWidth - static_cast<float>(w)) / 2, layout::kHeight / 2 - 12,
                     layout::kWhite);
}

void FullScreenPictureTask::Draw2D() {
    layout::DrawPictureSized(picture, nullptr, 0, 0, layout::kWidth, layout::kHeight);
}
