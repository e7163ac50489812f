// What a drone or a remote arm takes when its robot sends it out.
#include "client/world/units/unit_launch.h"

#include "client/engine/app/app.h"

void TakeLaunchOrders(AttackObject& unit, Combatant* firer, Combatant* aim, int32_t side, int16_t points,
                      Mesh* bodyMesh, uint8_t bodyRenderMode) {
    unit.owner = firer;
    unit.target = aim;
    unit.team = side;
    unit.hitPoints = points;
    unit.mesh = bodyMesh;
    if (!GetApp().disableShader)
        unit.renderMode = bodyRenderMode;
}

void ClearHitValues(AttackObject& unit) {
    unit.damage = unit.downValue = unit.modeFlags = unit.reHitFrames = 0;
    unit.knockBack = 0;
    unit.segmentCount = 1;
}
