// Numbers and short texts in the battle's digit font.
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"

#include "client/engine/render/sprite_draw.h"
#include "platform/math/matrix.h"

namespace {

constexpr int kDigitFontSlot = 16;
constexpr int kDigitCellWidth = 46;
constexpr int kDigitCellHeight = 64;
constexpr int kMinusCell = 10;
constexpr int32_t kDigitLimit = 99999999;
constexpr int kMaxDigits = 8;

} // namespace

// (x, y) is the cell's top left corner in layout units. Cells lie side by side in one row, so cell
// 3 is cut from x 138 to 184.
void BattleScene::DrawDigitCell(int32_t cell, float x, float y, float scale, uint32_t argb) {
    spriteTransform.world =
        plat::math::MatrixScaling(scale, scale, 1.0f) * plat::math::MatrixTranslation(x, y, 0) * LayoutScaling();
    spriteTransform.SetSpriteTransform();
    const plat::gfx::Rect source = {cell * kDigitCellWidth, 0, (cell + 1) * kDigitCellWidth, kDigitCellHeight};
    DrawSpritePicture(&hudTextures[kDigitFontSlot], &source, nullptr, argb);
}

void BattleScene::DrawNumber(int32_t value, float x, float y, float scale, float extraSpacing, uint32_t argb) {
    // Keeps the number within the eight entries of digits, and makes the negation below free of
    // overflow.
    if (value < -kDigitLimit || value > kDigitLimit)
        return;
    const float advance = (float(kDigitCellWidth) + extraSpacing) * scale;
    if (value < 0) {
        DrawDigitCell(kMinusCell, x, y, scale, argb);
        x += advance;
        value = -value;
    }
    int32_t digits[kMaxDigits];
    int count = 0;
    // Digits come out lowest first and are drawn in reverse. For -305 the minus cell is drawn,
    // digits becomes 5, 0, 3, and the output is 3, 0, 5. The loop runs at least once, so zero
    // shows as 0.
    do {
        digits[count++] = value % 10;
        value /= 10;
    } while (value > 0);
    while (count > 0) {
        DrawDigitCell(digits[--count], x, y, scale, argb);
        x += advance;
    }
}

// Draws exactly length bytes without stopping at a NUL, so the caller must keep length within the
// text.
void BattleScene::DrawDigitText(const char* text, int32_t length, float x, float y, float scale, float extraSpacing,
                                uint32_t argb) {
    if (!text)
        return;
    const float advance = (float(kDigitCellWidth) + extraSpacing) * scale;
    // Only cells that lie wholly inside the picture exist; the others keep their place but draw nothing.
    const int32_t cells = int32_t(hudTextures[kDigitFontSlot].info.width) / kDigitCellWidth;
    for (int32_t i = 0; i < length; ++i) {
        // Characters map by their distance from '0': ':' gives 10, the minus cell, while '-' gives
        // -3 and leaves a gap.
        const int32_t cell = int32_t(static_cast<unsigned char>(text[i])) - '0';
        if (cell >= 0 && cell < cells)
            DrawDigitCell(cell, x, y, scale, argb);
        x += advance;
    }
}
