// Effects: the short-lived pictures of a battle (flashes, sparks, smoke, explosions, burner flames, rings), one
// textured quad each in BattleScene::effects. They move, grow, fade or play a sheet and remove themselves; they
// never collide and cannot be hit.
#pragma once

#include "client/engine/render/billboard_quad.h"
#include "client/world/world_object.h"
#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class Texture;

// Blend modes of effects; any other value is not drawn.
enum EffectBlend : int32_t { kEffectAlpha = 0, kEffectAdditive = 1 };

// Half the diagonal of a unit square: the cull radius per unit of quad width.
constexpr float kHalfDiagonal = 0.707106f;

class Effect : public WorldObject {
public:
    Effect() { part = &quad; }
    ~Effect() override = default;

    int32_t Kind() override { return kKindEffect; }
    const plat::math::Matrix* TargetMatrix() override { return &quad.world; }
    const plat::math::Matrix* WorldMatrix() override { return &quad.world; }

    plat::math::Vec3 Position() const { return quad.Position(); }

    BillboardQuad quad;
    int32_t blendMode = kEffectAlpha;

protected:
    // The launch's common part: the texture, and the position as the translation of the still-identity matrix.
    void Place(const plat::math::Vec3& position, Texture* texture);
    // 1 (remove) when the alpha is below k, else the alpha falls by k.
    int32_t Fade(int32_t k);
    // The alpha moves by the signed step; 1 (remove) when it would fall below 0. Only the low byte is kept, so a
    // rising alpha wraps past 255.
    int32_t StepAlpha(int32_t step);

    // The draw variants: 1 when the quad was drawn; 0 when it lies outside the view volume by the radius, its
    // blend mode is not drawn, it has no picture, or there is no battle.
    int32_t DrawBillboard();
    // As DrawBillboard: the radius comes from the current size, since the sheets grow after launch.
    int32_t DrawSheet();
    // A streak facing the camera with its y axis along the direction.
    int32_t DrawAlongMotion(float radius, const plat::math::Vec3& direction);
    // The same along a fixed direction (the smoke line's).
    int32_t DrawAlongDirection(float radius, const plat::math::Vec3& direction) {
        return DrawAlongMotion(radius, direction);
    }
    // The own matrix, then once more turned 90 degrees about its own y axis.
    int32_t DrawCrossed(float radius);
    int32_t DrawOriented(float radius);

private:
    // The scene when the quad is to be drawn, with the blending set; else null.
    BattleScene* BeginDraw(float radius);
};

// The battle the effects of this frame live in (null outside a battle).
BattleScene* EffectScene();
// Entry n of the battle's effect pictures, or null outside a battle or the table.
Texture* EffectTexture(int32_t n);
