// The robot after every unit has moved: the others react to it, the ground ray keeps it standing or lets it fall,
// and the body sphere keeps it out of the map. Also the booster flames and their loop sound.
#include "client/engine/sound/sound_manager.h"
#include "client/robots/robot.h"
#include "client/robots/robot_effects.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"

#include <cfloat>

using plat::math::Vec3;

namespace {

// The ground ray runs from 1 above the robot's origin to 2 below it, so it still finds ground the
// robot has sunk into by less than 1.
constexpr float kRayAbove = 1.0f;
constexpr float kRayBelow = 2.0f;
constexpr float kTakeOffHeight = 2.0f;
constexpr float kBodyCentreHeight = 1.0f;
constexpr int32_t kBurnerLoopSound = 5;

} // namespace

void Robot::Collide() {
    // Set before the scene check, so without a scene or a hit the ground counts as out of reach.
    groundDistance = FLT_MAX;
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    WorldObjectList& units = scene->combatants;
    // o->next is read after the call, so HitByAttack must leave o linked in the list.
    for (WorldObject* o = units.First(); !units.IsEnd(o); o = o->next) {
        if (!o->removed)
            o->HitByAttack(this);
    }

    plat::math::Matrix& world = lowerModel.world;
    const Vec3 at{world.m[3][0], world.m[3][1], world.m[3][2]};
    float hit = FLT_MAX;
    // The hit is measured from the ray's start: 1.25 gives 0.25 above ground, 0.5 gives -0.5, sunk
    // in.
    if (scene->RayQuery({at.x, at.y + kRayAbove, at.z}, {at.x, at.y - kRayBelow, at.z}, &hit, nullptr) &&
        hit - kRayAbove < groundDistance)
        groundDistance = hit - kRayAbove;

    const float g = groundDistance;
    // A reference into the world matrix: changing y moves the robot itself.
    float& y = world.m[3][1];
    if (groundState == 1) {
        // A rising robot cannot land, so a jump is not cancelled on its first frames. Subtracting
        // a negative g lifts it onto the surface.
        if (g <= 0 && velocity.y <= 0) {
            groundState = 2;
            velocity.y = 0;
            y -= g;
        }
    } else if (g >= kTakeOffHeight || velocity.y > 0) {
        // A g between 0 and 2 without upward speed changes nothing, so small drops do not put a
        // grounded robot in the air.
        groundState = 1;
    } else if (g <= 0) {
        groundState = 0;
        velocity.y = 0;
        y -= g;
    }

    Vec3 push;
    // Tested after the ground correction, with the sphere centred 1 above the corrected origin.
    if (scene->CollideSphere(world.m[3][0], world.m[3][1] + kBodyCentreHeight, world.m[3][2], bodyRadius, nullptr,
                             &push)) {
        world.m[3][0] += push.x;
        world.m[3][1] += push.y;
        world.m[3][2] += push.z;
        // Only set on contact; nothing in this method clears it.
        wallContact = 1;
    }
}

void Robot::UpdateBurners(int32_t index, float size) {
    if (index < 0 || index >= kRobotPartNodes)
        return;
    const Vec3 p = Position();
    // All burner indices share one loop sound: while it plays it is only moved along with the
    // robot, otherwise it is started again.
    if (burnerSound && burnerSound->buffer && burnerSound->buffer->IsPlaying()) {
        if (burnerSound->buffer3D)
            burnerSound->buffer3D->SetPosition(p, plat::audio::Apply::kDeferred);
    } else {
        SoundManager& sm = GetSoundManager();
        // The loop is played only if the manager holds enough sounds for index 5 to exist.
        if (sm.count > kBurnerLoopSound)
            burnerSound = sm.Play3D(kBurnerLoopSound, p.x, p.y, p.z, 0, 1);
    }
    BattleScene* scene = CurrentBattleScene();
    if (scene && burnerNodes[index])
        LaunchBurnerFlames(*scene, burnerNodes[index], size, this);
}
