// Drawing and updates of the battle's small 2D tasks.
#include "client/world/battle_ui_tasks.h"

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/sprite_draw.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using plat::math::Matrix;
using plat::math::MatrixScaling;
using plat::math::MatrixTranslation;

namespace {

constexpr uint32_t kWhite = 0x00FFFFFFu;

// Only the low eight bits survive the shift: 128 gives 0x80000000, and 256 gives 0.
uint32_t AlphaOf(int32_t alpha) {
    return uint32_t(alpha) << 24;
}

// The transform is shared by the scene's sprites, so each draw sets it first and leaves it changed
// for the next.
void SetBattleSpriteTransform(BattleScene& scene, const Matrix& m) {
    scene.spriteTransform.world = m;
    scene.spriteTransform.SetSpriteTransform();
}

// Scaling to the window's size: a one-pixel picture then covers it.
Matrix WindowCover() {
    const App& app = GetApp();
    return MatrixScaling(float(app.width), float(app.height), 1.0f);
}

} // namespace

Matrix LayoutScaling() {
    const App& app = GetApp();
    return MatrixScaling(app.scaleX, app.scaleY, 1.0f);
}

void ScreenFadeTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    SetBattleSpriteTransform(*scene, WindowCover());
    // The colour part is zero, which tints the white dot black; only the alpha varies.
    DrawSpritePicture(&scene->hudTextures[kDotTextureSlot], nullptr, nullptr, AlphaOf(alpha));
}

void ColorRectTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // Applied left to right: the dot grows to the rectangle's size, moves to its place in layout
    // units, then everything is scaled to the window. With x 100, width 50 and scaleX 2 it covers
    // window pixels 200 to 300.
    SetBattleSpriteTransform(*scene, MatrixScaling(width, height, 1.0f) * MatrixTranslation(x, y, 0) * LayoutScaling());
    // Alpha 128, red 255, green 128 and blue 0 pack to 0x80FF8000.
    const uint32_t argb = AlphaOf(alpha) | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    DrawSpritePicture(&scene->hudTextures[kDotTextureSlot], nullptr, nullptr, argb);
}

void CenteredPictureTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // Integer halves keep the corner on a whole layout unit: a picture 301 wide starts at 512 -
    // 150 = 362.
    const int32_t halfWidth = int32_t(picture.info.width / 2);
    const int32_t halfHeight = int32_t(picture.info.height / 2);
    SetBattleSpriteTransform(*scene,
                             MatrixTranslation(float(512 - halfWidth), float(384 - halfHeight), 0) * LayoutScaling());
    DrawSpritePicture(&picture, nullptr, nullptr, AlphaOf(alpha) | kWhite);
}

void PictureTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    // The picture is only borrowed, so its owner must keep it alive while this task can draw.
    if (!scene || !picture)
        return;
    const float width = float(picture->info.width);
    const float height = float(picture->info.height);
    const plat::gfx::Rect whole = {0, 0, int(picture->info.width), int(picture->info.height)};
    // The picture's centre is moved to the origin first, so scaling works around the centre and
    // (x, y) stays the midpoint. A width of 200 at scaleX 0.5 and x 512 spans 462 to 562.
    SetBattleSpriteTransform(*scene, MatrixTranslation(-width / 2, -height / 2, 0) * MatrixScaling(scaleX, scaleY, 1) *
                                         MatrixTranslation(x, y, 0) * LayoutScaling());
    DrawSpritePicture(picture, &whole, nullptr, AlphaOf(alpha) | kWhite);
}

void FrameLinesTask::Draw3D() {
    GraphicsManager& gm = GetGraphicsManager();
    if (!visible || !gm.device)
        return;
    using plat::gfx::RenderState;
    gm.device->SetRenderState(RenderState::kLighting, 0);
    gm.device->SetRenderState(RenderState::kFogEnable, 0);
    gm.DrawLine2D(x1, y1, x2, y2, colour, plat::math::MatrixIdentity());
    // Lighting and fog are switched on, not put back to earlier values; tasks later in the 3D pass
    // start with both on.
    gm.device->SetRenderState(RenderState::kLighting, 1);
    gm.device->SetRenderState(RenderState::kFogEnable, 1);
}

void MessageBoxTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || !visible)
        return;
    SetBattleSpriteTransform(*scene, WindowCover());
    // The cover is drawn before the text, so it darkens the scene but not the message. Its alpha
    // of 200 leaves about a fifth of the picture visible.
    DrawSpritePicture(&scene->effectTextures[kDotTextureSlot], nullptr, nullptr, kMessageBoxCover);
    SetBattleSpriteTransform(*scene, LayoutScaling());
    const plat::gfx::Rect screen = {0, 0, int(kLayoutWidth), int(kLayoutHeight)};
    DrawSpriteText(kMessageBoxFont, text, -1, screen, plat::gfx::kTextCenter | plat::gfx::kTextVCenter, 0xFFFFFFFFu);
}

int TextLabelTask::Update() {
    ++frameCount;
    if (style != kLabelTypedOut)
        return TaskRemoveFlag(removeFlag);
    const int32_t length = int32_t(strnlen(text, sizeof text));
    // A two-byte step can pass the end, and a shorter text can leave the count too high; both are
    // pulled back here.
    if (shownLength >= length) {
        shownLength = length;
        return TaskRemoveFlag(removeFlag);
    }
    // An interval below one frame would divide by zero: it types every frame.
    const int32_t interval = std::max(typingInterval, 1);
    // The counter was already raised above, so with an interval of 5 and a new label the first
    // character appears on the fifth update.
    if (frameCount % interval == 0) {
        const unsigned char next = static_cast<unsigned char>(text[std::max(shownLength, 0)]);
        // CP932 characters can take two bytes; stepping over both keeps half a character from
        // being drawn.
        shownLength += plat::os::IsCp932LeadByte(next) ? 2 : 1;
    }
    return TaskRemoveFlag(removeFlag);
}

void TextLabelTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    // A style other than these two draws nothing.
    if (!scene || !visible || (style != kLabelPlain && style != kLabelTypedOut))
        return;
    int count = -1;
    if (style == kLabelTypedOut) {
        // A lead byte at the very end, or a length set from outside, would reach past the text.
        const int32_t length = int32_t(strnlen(text, sizeof text));
        count = std::clamp(shownLength, 0, length);
    }
    // A shadow goes first, one layout unit right and down: black, with the label's own alpha, so
    // both fade together.
    SetBattleSpriteTransform(*scene, MatrixTranslation(x + 1, y + 1, 0) * LayoutScaling());
    DrawSpriteText(fontIndex, text, count, rect, uint32_t(textFormat), colour & 0xFF000000u);
    SetBattleSpriteTransform(*scene, MatrixTranslation(x, y, 0) * LayoutScaling());
    DrawSpriteText(fontIndex, text, count, rect, uint32_t(textFormat), colour);
}

// Null becomes an empty text. shownLength is not reset, so a typed-out label goes on from its
// current count unless the caller clears it.
void TextLabelTask::SetText(const char* textCp932) {
    std::snprintf(text, sizeof text, "%s", textCp932 ? textCp932 : "");
}
