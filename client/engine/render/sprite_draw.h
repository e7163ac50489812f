// The scenes' 2D pictures and texts: drawn through the graphics manager's sprite and fonts under the sprite
// transform of the moment. A test can install a recorder that sees every draw with the transform that placed it,
// with or without a device.
#pragma once

#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstdint>

class Texture;

class SpriteDrawRecorder {
public:
    virtual ~SpriteDrawRecorder() = default;
    // position is the picture's top-left corner before the transform (origin when the caller gave none).
    virtual void Picture(const Texture* texture, const plat::gfx::Rect* source, const plat::math::Vec3& position,
                         uint32_t argb, const plat::math::Matrix& transform) = 0;
    // count is the byte count asked for (-1: up to the NUL).
    virtual void Text(int fontSlot, const char* textCp932, int count, const plat::gfx::Rect& rect, uint32_t format,
                      uint32_t argb, const plat::math::Matrix& transform) = 0;
    // A recorder may answer text measurements itself (true), so that tests know the widths they lay out.
    virtual bool Measure(int fontSlot, const char* textCp932, int count, int* width, int* height) {
        (void)fontSlot;
        (void)textCp932;
        (void)count;
        (void)width;
        (void)height;
        return false;
    }
};

// Null removes it; returns the one it replaces.
SpriteDrawRecorder* SetSpriteDrawRecorder(SpriteDrawRecorder* recorder);

// The transform of the following sprite draws (Transform::SetSpriteTransform comes here).
void SetSpriteDrawTransform(const plat::math::Matrix& transform);
const plat::math::Matrix& SpriteDrawTransform();

// The source rectangle of the picture (the whole one when null) with its top-left corner at the position (the
// origin when null). An empty texture draws nothing.
void DrawSpritePicture(Texture* texture, const plat::gfx::Rect* source, const plat::math::Vec3* position,
                       uint32_t argb);
// The first count bytes of the text (-1: all) with font slot 0-9 into the rectangle; nothing for an empty slot.
void DrawSpriteText(int fontSlot, const char* textCp932, int count, const plat::gfx::Rect& rect, uint32_t format,
                    uint32_t argb);
// Width and height in pixels of the first count bytes (-1: all) in font slot 0-9; 0 x 0 for an empty slot.
void MeasureSpriteText(int fontSlot, const char* textCp932, int count, int* width, int* height);
// Ends the sprite's current batch, before a change of blending.
void FlushSprite();
