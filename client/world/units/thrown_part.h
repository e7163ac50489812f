// The thrown part: a robot part thrown like a boomerang. It spins while its ribbon flies straight, homes on the
// target for its lifetime, turns back at its end or at its first touch of the map or a shield, flies back to its
// owner and docks into place; the part is hidden on the robot meanwhile and reached through its robot
// (RobotPartLink).
#pragma once

#include "client/engine/render/transform.h"
#include "client/world/attack_object.h"
#include "client/world/robot_part_link.h"
#include "platform/math/types.h"

#include <cstdint>

class ModelNode;

enum ThrownPartState : int32_t { kThrowOut = 0, kThrowBack = 1, kThrowDock = 2 };

// The base's speed, turn rate and lifetime are the flight's (the lifetime only outbound).
class ThrownPart : public AttackObject {
public:
    ThrownPart() { spin.SetIdentity(); }

    // AttackObject::Launch with 3 trail points and no texture whatever is asked; the start is the spin pose too.
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed, float turnRate,
                int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target,
                int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames,
                int32_t segmentCount, int32_t team, int32_t lifetime);
    // The owner's part that flies (hidden from now on), two values nobody reads, and the body drawn.
    void Attach(ModelNode* part, int32_t unused1, int32_t unused2, Mesh* bodyMesh, uint8_t bodyRenderMode);
    int32_t Update() override;
    // The body is drawn at the spin pose.
    void Render() override;
    void DrawGlow() override;
    uint64_t Digest(uint64_t h) const override;

    // A burst of sparks; the part flies on.
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    // Curls off the shield; the part turns back.
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    // A burst of sparks; the part turns back.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnReflected(const plat::math::Vec3&, TrailPoint*, Combatant*) override {}
    void OnHitAttack(const plat::math::Vec3&) override {}
    void OnShotDown(const plat::math::Vec3&) override {}

    plat::math::Matrix dockStart;
    int32_t state = kThrowOut;
    Transform spin;
    plat::math::Vec3 anchor;
    float dockBlend = 0;
    RobotPartLink part;

private:
    void Outbound();
    void Back();
    void DockStep();
    // Without its owner the part ends and shows on the robot again.
    int32_t EndThrow();
    void Burst(const plat::math::Vec3& point, bool tall);
    void SpinAtFlight();
};
