// The world's frame: the four lists updated with their deferred removals, the sky over the camera, the sinking
// wrecks, the texture scrolls; then the collisions and every combatant's place on the screen; and the timers.
#include "client/battle/battle_frame_tasks.h"
#include "client/battle/game_mode.h"
#include "client/battle/screen/pause_menu_task.h"

#include "client/battle/battle_hooks.h"
#include "client/engine/app/random.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/combatant.h"
#include "client/robots/robot_effects.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/window/key_map.h"

namespace {

using plat::math::Vec3;

// Runs the battle world frame by frame through four tasks that share one scene. BattleUpdate takes
// the Escape key, moves the world lists and then sinks the wrecks; CollisionPass collides the
// lists and projects the combatants to the screen; the two timer tasks count frames. Each task
// tests scene->paused for itself and does its work just while it is clear, so setting that one
// flag stops them all.
constexpr uint32_t kEscOncePerPress = 999999;
constexpr float kSkyScale = 350.0f;
constexpr float kSkyHeight = -20.0f;
constexpr float kMapScrollStep = 0.0005f;
constexpr float kBackdropScrollStep = 0.01f;

constexpr float kWreckShake = 0.1f;
constexpr float kWreckSink = 0.02f;
constexpr int32_t kWreckSmokeEvery = 5;
constexpr int kWreckPuffs = 5;
constexpr float kPuffDistance = 2.0f;
constexpr float kPuffSize = 8.0f;
constexpr float kPuffSpread = 0.3f;
constexpr float kPuffRise = 0.2f;
constexpr int32_t kPuffTexture = 11;
constexpr uint32_t kPuffColour = 0xC8FFFFFFu;
constexpr int32_t kPuffAlphaStep = -4;
constexpr float kPuffGrowth = 0.005f;

// A draw as a value in [-1, 1).
float Signed(uint32_t draw) {
    return RandomFraction(draw) * 2.0f - 1.0f;
}

void WreckSmoke(BattleScene& scene, const Vec3& at) {
    for (int i = 0; i < kWreckPuffs; ++i) {
        // Drawn in this order on every client.
        const float u1 = Signed(RandomNext());
        const float u2 = Signed(RandomNext());
        const float u3 = RandomFraction(RandomNext());
        const Vec3 d = plat::math::Normalize({u2, 0, u1});
        SmokePuff puff;
        puff.position = {at.x + kPuffDistance * d.x, 0, at.z + kPuffDistance * d.z};
        puff.size = kPuffSize;
        puff.velocity = {kPuffSpread * u2, kPuffRise * u3, kPuffSpread * u1};
        puff.blend = 0;
        puff.texture = kPuffTexture;
        puff.colour = kPuffColour;
        puff.alphaStep = kPuffAlphaStep;
        puff.growth = kPuffGrowth;
        LaunchSmokePuff(scene, puff);
    }
}

// Drops what is left over at the wrap and starts again from 0. The two tests differ when the value
// lands exactly on 1.0: with wrapAtOne it is reset at once, without it that value is kept for one
// more frame.
void AdvanceScroll(float* value, float step, bool wrapAtOne) {
    *value += step;
    if (wrapAtOne ? *value >= 1.0f : *value > 1.0f)
        *value = 0;
}

} // namespace

// sinkCount is the number of frames a wreck has left. From 10 it sinks 0.02 per frame, 0.2 in all,
// smokes when the count reaches 5 and 0, and is then marked gone and taken off the list.
void SinkWrecks(BattleScene& scene) {
    TaskList<WreckEntry>& wrecks = scene.wrecks;
    WreckEntry* e = wrecks.First();
    while (!wrecks.IsEnd(e)) {
        BuildingNode* b = e->building;
        if (!b) {
            // Erase hands back the entry to go on with, so the removed one is not read again.
            e = wrecks.Erase(e);
            continue;
        }
        // Even and odd counts push in opposite directions, so two frames cancel out and the wreck
        // shakes without wandering off. The parity is read before the count goes down.
        b->position.x += b->sinkCount % 2 == 0 ? kWreckShake : -kWreckShake;
        b->sinkCount -= 1;
        b->position.y -= kWreckSink;
        if (b->sinkCount % kWreckSmokeEvery == 0)
            WreckSmoke(scene, b->position);
        if (b->sinkCount > 0) {
            e = e->next;
            continue;
        }
        b->state = kBuildingGone;
        e = wrecks.Erase(e);
    }
}

int BattleUpdate::Update() {
    // A press is taken only while the world runs: one made while a frame is held for the network opens the menu
    // when the hold ends, instead of being used up by the held frame.
    if (!scene->paused && KeyPressed(scene->keys, plat::window::vk::kEscape, kEscOncePerPress)) {
        // Offline the flag set here already stops this same frame at the test below. Online the
        // world has to keep step with the other clients, so it runs on under the menu.
        if (GetApp().gameMode != kGameModeOnline)
            scene->paused = 1;
        OpenPauseMenu(*scene);
    }
    if (scene->paused)
        return kTaskKeep;
    UpdateWorldList(scene->combatants, scene->removals);
    const Vec3 eye = scene->camera.Position();
    scene->sky.world = plat::math::MatrixScaling(kSkyScale, kSkyScale, kSkyScale);
    // The translation sits in row 3, and writing it after the scaling keeps it unscaled. The sky
    // follows the eye in x and z but stays at a fixed height.
    scene->sky.world.m[3][0] = eye.x;
    scene->sky.world.m[3][1] = kSkyHeight;
    scene->sky.world.m[3][2] = eye.z;
    scene->drawQueue.Reset();
    UpdateWorldList(scene->attackObjects, scene->removals);
    UpdateWorldList(scene->effects, scene->removals);
    UpdateWorldList(scene->fieldObjects, scene->removals);
    // The four lists share one removal record, so it is advanced once per frame, after the last of
    // them has been updated.
    AdvanceRemovals(scene->removals);
    SinkWrecks(*scene);
    AdvanceScroll(&scene->scroll[0], kMapScrollStep, true);
    AdvanceScroll(&scene->scroll[1], kMapScrollStep, true);
    AdvanceScroll(&scene->scroll[2], kBackdropScrollStep, false);
    return kTaskKeep;
}

// The effects list takes no part in collisions. Screen positions are worked out after the
// collisions, from where the objects stand then.
int CollisionPass::Update() {
    if (scene->paused)
        return kTaskKeep;
    CollideWorldList(scene->combatants);
    CollideWorldList(scene->attackObjects);
    CollideWorldList(scene->fieldObjects);
    const GraphicsManager& gm = GetGraphicsManager();
    WorldObjectList& list = scene->combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        const int32_t kind = o->Kind();
        // Also guards the cast to Combatant further down, which is made for these two kinds.
        if (kind != kKindRobot && kind != kKindBattleship)
            continue;
        const plat::math::Matrix* m = o->TargetMatrix();
        // Without a matrix the unit keeps the screen position of an earlier frame.
        if (!m)
            continue;
        Vec3 screen;
        gm.WorldToScreen(&screen, *m, scene->camera.view, gm.projection);
        Combatant* c = static_cast<Combatant*>(o);
        c->screenPosition[0] = screen.x;
        c->screenPosition[1] = screen.y;
        c->screenPosition[2] = screen.z;
    }
    return kTaskKeep;
}

int TimerCountUpTask::Update() {
    if (!scene->paused)
        ++scene->timer;
    return kTaskKeep;
}

// Stops at 0 and does not go below it.
int TimerCountDownTask::Update() {
    if (!scene->paused && scene->timer > 0)
        --scene->timer;
    return kTaskKeep;
}
