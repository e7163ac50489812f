// The twenty passes in their drawing order, and what several of them share.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class Mesh;

void FogPass(BattleScene& scene);
void ShadowMapBegin(BattleScene& scene);
void RobotShadowPass(BattleScene& scene);
void MapShadowPass(BattleScene& scene);
void ShadowMapEnd(BattleScene& scene);
void MapPass(BattleScene& scene);
void RobotPass(BattleScene& scene);
void SkyPass(BattleScene& scene);
void DrawQueuePass(BattleScene& scene);
void BloomBegin(BattleScene& scene);
void RobotGlowPass(BattleScene& scene);
void QueueGlowPass(BattleScene& scene);
void BloomBlur(BattleScene& scene);
void BackdropPass(BattleScene& scene);
void TranslucentBegin(BattleScene& scene);
void EffectPass(BattleScene& scene);
void AttackObjectPass(BattleScene& scene);
void TranslucentEnd(BattleScene& scene);
void NearMapObjectPass(BattleScene& scene);
void BloomComposite(BattleScene& scene);

// The cell row or column of a world coordinate, truncated toward zero.
int32_t CellIndex(float coordinate);
// Shadows drawn this frame: switched on, with a shadow target to draw into.
bool ShadowsActive(BattleScene& scene);
// Bloom drawn this frame: switched on, with the screen-sized and the four small glow targets.
bool BloomActive(BattleScene& scene);
// The shadowed-scene technique with the shadow texture's size, for the map and the near objects.
void BeginShadowedScene(const BattleScene& scene);
// The light matrices of an object placed by world, then the effect's own matrices.
void SetShadowedMatrices(const BattleScene& scene, const plat::math::Matrix& world);
