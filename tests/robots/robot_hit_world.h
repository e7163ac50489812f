// Robots posed by hand for the hit tests: the lower-body and body nodes (and so both hit tubes) stand where a
// test puts them, a shield part can be given any facing, and shots are trails drawn through chosen points.
#pragma once

#include "robot_world.h"

#include "client/engine/assets/model_node.h"
#include "client/world/attack_object.h"
#include "client/world/shots/blade_area.h"
#include "client/world/shots/field_blasts.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>
#include <functional>
#include <vector>

namespace robottest {

using plat::math::Matrix;
using plat::math::Vec3;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A shot that records what the robot told it; OnReflected can be given more to do.
class RecordingShot : public AttackObject {
public:
    void OnHitRobot(const Vec3& point, TrailPoint* node, Combatant* unit) override {
        hits.push_back(point);
        (void)node;
        (void)unit;
    }
    void OnBlocked(const Vec3& shieldPosition, TrailPoint*, Combatant*, const plat::math::Matrix* shield) override {
        blocked.push_back(shieldPosition);
        blockedBy = shield;
    }
    void OnReflected(const Vec3& point, TrailPoint* node, Combatant*) override {
        reflected.push_back(point);
        if (onReflected)
            onReflected(node);
    }

    std::vector<Vec3> hits, blocked, reflected;
    const plat::math::Matrix* blockedBy = nullptr;
    std::function<void(TrailPoint*)> onReflected;
};

class RobotHit : public RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ScriptStillMotions();
        victim = Spawn(kAt.x, 0, kAt.z, kControlNetwork, 1);
        Place(victim, kAt);
    }

    // Both hit tubes stand on the point: hit.x from 0 to 1.9 above it, hitUp.x from 1.9 to 3.3.
    static void Place(Robot* r, const Vec3& at) {
        const Matrix m = plat::math::MatrixTranslation(at.x, at.y, at.z);
        r->lowerModel.world = m;
        r->lowerBodyNode->world = m;
        r->bodyNode->world = m;
        plat::math::MatrixInverse(&r->lowerBodyInverse, m);
        plat::math::MatrixInverse(&r->bodyInverse, m);
    }
    // A raised shield at the point whose forward axis is the direction (a hand stands in for the shield part).
    static void RaiseShield(Robot* r, const Vec3& forward, uint8_t guard = 1) {
        r->shieldNode = r->lowerModel.FindNode("Hand_L.x");
        Matrix m;
        m.m[2][0] = forward.x;
        m.m[2][1] = forward.y;
        m.m[2][2] = forward.z;
        const Vec3 p = r->Position() + Vec3{0, 1.5f, 0};
        m.m[3][0] = p.x;
        m.m[3][1] = p.y;
        m.m[3][2] = p.z;
        r->shieldNode->world = m;
        r->channelState[1].shieldGuard = guard;
    }
    // The direction at the angle (degrees) from the axis, turned about y.
    static Vec3 Turned(const Vec3& axis, float degrees) {
        const float a = degrees * plat::math::kDegToRad;
        return {axis.x * std::cos(a) - axis.z * std::sin(a), 0, axis.x * std::sin(a) + axis.z * std::cos(a)};
    }

    // A shot of the team through the points, oldest first; the newest segment is tested first.
    RecordingShot* Shoot(const std::vector<Vec3>& points, int32_t team, int32_t damage, int32_t modeFlags = 0,
                         Combatant* owner = nullptr, int32_t segments = 1) {
        RecordingShot* s = scene->attackObjects.Create<RecordingShot>(1);
        const Vec3& first = points.front();
        s->Launch(plat::math::MatrixTranslation(first.x, first.y, first.z), 0.1f, int32_t(points.size()), 1, 0, 1,
                  nullptr, kWhite, owner, nullptr, damage, 30, 0.5f, modeFlags, 10, segments, team, 100);
        for (size_t i = 1; i < points.size(); ++i)
            s->trail.AddPoint(points[i]);
        return s;
    }
    // Straight through the victim's hit.x along +x at height 1, a little off its axis (the tube is a 12-gon with a
    // corner on the axis).
    RecordingShot* ShootThrough(int32_t team, int32_t damage, int32_t modeFlags = 0, Combatant* owner = nullptr) {
        return Shoot({kAt + Vec3{-3, 1, 0.1f}, kAt + Vec3{3, 1, 0.1f}}, team, damage, modeFlags, owner);
    }
    BlastArea* BlastAt(const Vec3& at, int32_t team, int32_t damage, int32_t modeBits = 0, Combatant* owner = nullptr) {
        BlastArea* b = scene->fieldObjects.Create<BlastArea>(1);
        b->Launch(at, 2, {}, 0, nullptr, kWhite, owner, 0.7f, damage, 50, 0.3f, modeBits, team);
        return b;
    }
    // An attacker on the +x side whose blade (a whole-pose area) sweeps through the victim at height 1.
    Robot* Attacker(int32_t team) {
        Robot* r = Spawn(kAt.x + 2, 0, kAt.z, kControlNetwork, team);
        Place(r, kAt + Vec3{2, 0, 0});
        r->facing = {-1, 0, 0};
        r->right = {0, 0, 1};
        return r;
    }
    PartAttachedArea2* Blade(Robot* attacker, int32_t hitStop = 7) {
        PartAttachedArea2* a = scene->fieldObjects.Create<PartAttachedArea2>(100);
        a->Launch(kAt, 4, 1, nullptr, nullptr, kWhite, 0, 100, attacker, &attacker->lowerModel.world, hitStop, 10);
        // Now on the -x side of the victim, a frame ago on the +x side, both reaching 2 to either side along z.
        a->quad.world = plat::math::MatrixTranslation(kAt.x - 1, 1, kAt.z - 2);
        a->previous = plat::math::MatrixTranslation(kAt.x + 1, 1, kAt.z - 2);
        return a;
    }

    const Vec3 kAt{1500, 0, 1500};
    Robot* victim = nullptr;
};

} // namespace robottest
