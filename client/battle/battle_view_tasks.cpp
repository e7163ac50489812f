// The camera follows the viewed unit and the sound listener follows the camera; both run while paused too.
#include "client/battle/battle_frame_tasks.h"

#include "client/engine/sound/sound_manager.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"

namespace {

using plat::math::Vec3;

// Listener velocity from one frame's camera move.
constexpr float kListenerVelocityScale = 6.0f;

Vec3 Row(const plat::math::Matrix& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

} // namespace

int CameraUpdate::Update() {
    Camera& camera = scene->camera;
    camera.previous = camera.world;
    const int32_t viewed = scene->viewedUnit;
    if (viewed < 0 || viewed >= kBattleUnits || !scene->units[viewed])
        return kTaskKeep;
    // A robot places it behind itself, a battleship at its own distance.
    scene->units[viewed]->UpdateCamera();
    return kTaskKeep;
}

int ListenerUpdate::Update() {
    if (!SoundManagerAlive())
        return kTaskKeep;
    plat::audio::Listener* listener = GetSoundManager().listener;
    if (!listener)
        return kTaskKeep;
    const Camera& camera = scene->camera;
    const Vec3 now = Row(camera.world, 3);
    const Vec3 before = Row(camera.previous, 3);
    using plat::audio::Apply;
    listener->SetPosition(now, Apply::kDeferred);
    listener->SetVelocity({(now.x - before.x) * kListenerVelocityScale, (now.y - before.y) * kListenerVelocityScale,
                           (now.z - before.z) * kListenerVelocityScale},
                          Apply::kDeferred);
    listener->SetOrientation(Row(camera.world, 2), Row(camera.world, 1), Apply::kDeferred);
    listener->CommitDeferredSettings();
    return kTaskKeep;
}
