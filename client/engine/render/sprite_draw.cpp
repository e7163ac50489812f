// Sprite pictures and texts with the optional recorder.
#include "client/engine/render/sprite_draw.h"

#include "client/engine/assets/texture.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/gfx/font.h"
#include "platform/gfx/sprite.h"
#include "platform/math/matrix.h"

#include <cmath>

namespace {
// Borrowed, not owned: whoever installs a recorder must remove it before destroying it.
SpriteDrawRecorder* g_recorder = nullptr;
// Kept apart from the sprite so that the recorder and the text filter choice can read it when no
// sprite exists.
plat::math::Matrix g_transform = plat::math::MatrixIdentity();
} // namespace

SpriteDrawRecorder* SetSpriteDrawRecorder(SpriteDrawRecorder* recorder) {
    SpriteDrawRecorder* old = g_recorder;
    g_recorder = recorder;
    return old;
}

void SetSpriteDrawTransform(const plat::math::Matrix& transform) {
    g_transform = transform;
    // The sprite is gone while the device is lost or released.
    if (plat::gfx::Sprite* sprite = GetGraphicsManager().sprite.get())
        sprite->SetTransform(transform);
}

const plat::math::Matrix& SpriteDrawTransform() {
    return g_transform;
}

// Pictures without an image are dropped before the recorder sees them; everything else is recorded
// even when the sprite cannot draw.
void DrawSpritePicture(Texture* texture, const plat::gfx::Rect* source, const plat::math::Vec3* position,
                       uint32_t argb) {
    if (!texture || !texture->HasImage())
        return;
    const plat::math::Vec3 at = position ? *position : plat::math::Vec3{0, 0, 0};
    if (g_recorder)
        g_recorder->Picture(texture, source, at, argb, g_transform);
    // Drawing happens only between the sprite's begin and end; outside them the call stops after
    // recording.
    plat::gfx::Sprite* sprite = GetGraphicsManager().sprite.get();
    if (!sprite || !sprite->IsBegun())
        return;
    if (plat::gfx::GpuTexture* gpu = texture->GetGpuTexture())
        sprite->Draw(gpu, source, nullptr, &at, argb);
}

void DrawSpriteText(int fontSlot, const char* textCp932, int count, const plat::gfx::Rect& rect, uint32_t format,
                    uint32_t argb) {
    if (fontSlot < 0 || fontSlot >= kFontSlots || !textCp932)
        return;
    // The recorder comes before the font check, so a text in an empty slot is still reported.
    if (g_recorder)
        g_recorder->Text(fontSlot, textCp932, count, rect, format, argb, g_transform);
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.fonts[fontSlot])
        return;
    // DrawText takes the rectangle through a pointer, so it gets a copy instead of the caller's
    // constant one.
    plat::gfx::Rect r = rect;
    // Glyphs shrunk by a small window lose strokes under point sampling (which the battle's pictures want):
    // shrunk text is filtered.
    plat::gfx::Sprite* sprite = gm.sprite.get();
    // Only the diagonal is looked at: a scale of 0.5 counts as shrunk, and so does a rotation by
    // 60 degrees, whose cosine is 0.5.
    const bool shrunk = std::fabs(g_transform.m[0][0]) < 1.0f || std::fabs(g_transform.m[1][1]) < 1.0f;
    if (!shrunk || !sprite || !sprite->IsBegun() || !gm.device) {
        gm.fonts[fontSlot]->DrawText(sprite, textCp932, count, &r, format, argb);
        return;
    }
    using plat::gfx::SamplerState;
    plat::gfx::Device& d = *gm.device;
    const uint32_t minFilter = d.GetSamplerState(0, SamplerState::kMinFilter);
    const uint32_t magFilter = d.GetSamplerState(0, SamplerState::kMagFilter);
    // Pictures already batched must be drawn under the old filter, hence this flush before the
    // change. The flush after DrawText sends the text out while the linear filter is still set.
    sprite->Flush();
    d.SetSamplerState(0, SamplerState::kMinFilter, plat::gfx::kFilterLinear);
    d.SetSamplerState(0, SamplerState::kMagFilter, plat::gfx::kFilterLinear);
    gm.fonts[fontSlot]->DrawText(sprite, textCp932, count, &r, format, argb);
    sprite->Flush();
    d.SetSamplerState(0, SamplerState::kMinFilter, minFilter);
    d.SetSamplerState(0, SamplerState::kMagFilter, magFilter);
}

// Both sizes are zeroed first, so every early exit leaves 0 x 0. An installed recorder is asked
// before the real font and ends the call by returning true.
void MeasureSpriteText(int fontSlot, const char* textCp932, int count, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (fontSlot < 0 || fontSlot >= kFontSlots || !textCp932)
        return;
    if (g_recorder && g_recorder->Measure(fontSlot, textCp932, count, width, height))
        return;
    if (plat::gfx::Font* font = GetGraphicsManager().fonts[fontSlot].get())
        font->Measure(textCp932, count, width, height);
}

// Batched pictures are drawn with the states in force at the flush, so this must come before the
// state change, not after.
void FlushSprite() {
    if (plat::gfx::Sprite* sprite = GetGraphicsManager().sprite.get())
        sprite->Flush();
}
