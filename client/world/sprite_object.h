// The ribbon-drawn world object that may also carry a mesh: the base of the streaks and of every attack object.
#pragma once

#include "client/world/trail_part.h"
#include "client/world/world_object.h"

#include <cstdint>

class Mesh;
class Texture;

enum RibbonBlend : int32_t { kRibbonAlpha = 0, kRibbonAdditive = 1 };
enum SpriteRenderMode : uint8_t { kRenderPlain = 0, kRenderEffect = 1 };

class SpriteObject : public WorldObject {
public:
    SpriteObject() { part = &trail; }
    ~SpriteObject() override = default;

    int32_t Update() override { return 0; }
    // The ribbon with the camera of the running battle; blend modes other than 0 and 1 draw nothing.
    int32_t Draw() override;
    int32_t Kind() override { return kKindSprite; }
    const plat::math::Matrix* TargetMatrix() override { return &trail.world; }
    const plat::math::Matrix* WorldMatrix() override { return &trail.world; }
    // The mesh pass (the object queued itself this frame); nothing without a mesh.
    virtual void Render();
    // The glow pass: the mesh once as it is and once with its diffuse, ambient and emissive blacked out, so
    // only highlights and what the texture brings glow.
    virtual void DrawGlow();

    // The launch the streaks share: ribbon settings, start pose and the first point.
    void Launch(const plat::math::Matrix& start, float width, int32_t points, int32_t blend, Texture* ribbonTexture,
                uint32_t argb);

    TrailPart trail;
    float halfWidth = 0;
    uint8_t ribbonStyle = 4;
    float ribbonScale = 0.999998f;
    uint32_t colour = 0;
    int32_t blendMode = kRibbonAlpha;
    Mesh* mesh = nullptr;
    uint8_t renderMode = kRenderPlain;
};
