// The sprite transform maps layout pixels to window pixels by the App's scale factors.
#include "client/frontend/layout_draw.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/texture.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/gfx/font.h"
#include "platform/gfx/sprite.h"
#include "platform/math/matrix.h"

namespace layout {

namespace {

// Sets the sprite transform so that pre-transform pixels scaled by (sx, sy) land at layout (x, y).
plat::gfx::Sprite* PlaceSprite(float x, float y, float sx, float sy) {
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Sprite* sprite = gm.sprite.get();
    // Outside a sprite pass there is nothing to draw into; callers take null as a reason to draw
    // nothing.
    if (!sprite || !sprite->IsBegun())
        return nullptr;
    const App& app = GetApp();
    // Scaling comes before translation, so the position is scaled by the App's factor alone. With
    // scaleX 0.5, sx 2 and x 100, pixel 10 lands at 10 * 2 * 0.5 + 50 = 60.
    sprite->SetTransform(plat::math::MatrixScaling(sx * app.scaleX, sy * app.scaleY, 1.0f) *
                         plat::math::MatrixTranslation(x * app.scaleX, y * app.scaleY, 0.0f));
    return sprite;
}

plat::gfx::Font* FontIn(int slot) {
    // A bad slot gives null, just like an empty one, so callers need a single check.
    if (slot < 0 || slot >= kFontSlots)
        return nullptr;
    return GetGraphicsManager().fonts[slot].get();
}

} // namespace

void DrawPicture(Texture* texture, float x, float y, float scale, uint32_t colour) {
    if (!texture)
        return;
    const float w = static_cast<float>(texture->rect.right - texture->rect.left);
    const float h = static_cast<float>(texture->rect.bottom - texture->rect.top);
    DrawPictureSized(texture, nullptr, x, y, w * scale, h * scale, colour);
}

void DrawPictureSized(Texture* texture, const plat::gfx::Rect* source, float x, float y, float width, float height,
                      uint32_t colour) {
    if (!texture || !texture->HasImage())
        return;
    plat::gfx::GpuTexture* gpu = texture->GetGpuTexture();
    const float fileW = static_cast<float>(texture->rect.right - texture->rect.left);
    const float fileH = static_cast<float>(texture->rect.bottom - texture->rect.top);
    // Keeps zero sizes away from the divisions below.
    if (!gpu || fileW <= 0 || fileH <= 0 || width <= 0 || height <= 0)
        return;
    // The device may hold the picture at another size than its file's.
    const float kx = static_cast<float>(gpu->Width()) / fileW, ky = static_cast<float>(gpu->Height()) / fileH;
    plat::gfx::Rect r{0, 0, gpu->Width(), gpu->Height()};
    // Moves the source from file pixels to the device's pixels, dropping fractions. For a file 100
    // wide held at 128, kx is 1.28 and a left edge of 50 becomes 64.
    if (source)
        r = {static_cast<int>(source->left * kx), static_cast<int>(source->top * ky),
             static_cast<int>(source->right * kx), static_cast<int>(source->bottom * ky)};
    const float rw = static_cast<float>(r.right - r.left), rh = static_cast<float>(r.bottom - r.top);
    // A very thin source can shrink to nothing in the conversion above, and the scale below
    // divides by these sizes.
    if (rw <= 0 || rh <= 0)
        return;
    plat::gfx::Sprite* sprite = PlaceSprite(x, y, width / rw, height / rh);
    if (sprite)
        sprite->Draw(gpu, &r, nullptr, nullptr, colour);
}

void DrawText(int fontSlot, const char* text, float x, float y, uint32_t colour) {
    plat::gfx::Font* font = FontIn(fontSlot);
    if (!font || !text)
        return;
    plat::gfx::Sprite* sprite = PlaceSprite(x, y, 1.0f, 1.0f);
    if (!sprite)
        return;
    // The transform does the positioning, so the rectangle starts at the origin; with clipping
    // off, its size doesn't cut the text.
    plat::gfx::Rect r{0, 0, 4096, 1024};
    font->DrawText(sprite, text, -1, &r, plat::gfx::kTextNoClip, colour);
}

void DrawShadowText(int fontSlot, const char* text, float x, float y, uint32_t colour) {
    // The black copy goes first so that the coloured text covers it.
    DrawText(fontSlot, text, x + 1, y + 1, kBlack);
    DrawText(fontSlot, text, x, y, colour);
}

int TextWidth(int fontSlot, const char* text, int n) {
    plat::gfx::Font* font = FontIn(fontSlot);
    if (!font || !text)
        return 0;
    int w = 0, h = 0;
    // Measured before any window scaling. DrawText places text at scale 1, so these pixels are
    // layout pixels.
    font->Measure(text, n, &w, &h);
    return w;
}

// Reverses the scaling in PlaceSprite: at scaleX 0.5, window 300 is layout 600. A scale of zero or
// less returns the window value instead of dividing.
float ToLayoutX(int windowX) {
    const float s = GetApp().scaleX;
    return s > 0 ? static_cast<float>(windowX) / s : static_cast<float>(windowX);
}

float ToLayoutY(int windowY) {
    const float s = GetApp().scaleY;
    return s > 0 ? static_cast<float>(windowY) / s : static_cast<float>(windowY);
}

} // namespace layout
