// The battle scene's construction, release, accessor, world passes and device callbacks.
#include "client/world/battle_scene.h"

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/sound/sound_manager.h"
#include "client/robots/combatant.h"
#include "client/world/sprite_object.h"
#include "platform/gfx/device.h"

namespace {
// Set by the constructor and cleared by the destructor. It does not own the scene.
BattleScene* g_battle = nullptr;
BattleSetupFn g_setup = nullptr;
} // namespace

// The four lists take serials from one counter, so a serial is not repeated between lists. The
// sources have to be connected before the first object is created.
BattleScene::BattleScene() : loadLock(std::make_unique<std::mutex>()) {
    combatants.serialSource = &nextObjectId;
    attackObjects.serialSource = &nextObjectId;
    effects.serialSource = &nextObjectId;
    fieldObjects.serialSource = &nextObjectId;
    removals.Reset();
    drawQueue.Reset();
    wrecks.Reset();
    nearMapObjects.Reset();
    // There is at most one battle: the first one made is the one world objects find.
    if (!g_battle)
        g_battle = this;
}

// g_battle is cleared last, so code that runs during the release can still find this battle
// through CurrentBattleScene.
BattleScene::~BattleScene() {
    Release();
    tasks.Clear();
    if (g_battle == this)
        g_battle = nullptr;
}

BattleScene* GetBattleScene() {
    if (g_battle)
        return g_battle;
    // The constructor sets g_battle, so a call to GetBattleScene from within Setup returns this
    // scene instead of making a second one.
    BattleScene* scene = new BattleScene();
    // Assigned before Setup, so that a frame step chosen during the set-up is not overwritten.
    scene->frameStep = &BattleScene::Step;
    scene->Setup();
    // The clock starts after the set-up, however long loading took.
    scene->baseTime = BattleClockNow();
    // With zero steps and nothing due later than the base time, FrameWrapper runs the first step
    // at once; after it nextDue becomes 16 ms, cut down from 16.67.
    scene->stepCount = 0;
    scene->nextDue = 0;
    return scene;
}

BattleScene* CurrentBattleScene() {
    return g_battle;
}

void SetBattleSetup(BattleSetupFn setup) {
    g_setup = setup;
}

BattleSetupFn InstalledBattleSetup() {
    return g_setup;
}

// loaders_ has no lock of its own, so start loaders and release the battle from the same thread.
void BattleScene::StartLoader(std::function<void()> body) {
    // A battle that respawns for an hour starts a loader per respawn: ended ones must not pile up unjoined.
    for (size_t i = 0; i < loaders_.size();) {
        // The flag is set after the body has returned, so the join below waits only for the
        // thread's last instructions. The acquire pairs with the release store in the thread.
        if (loaders_[i].ended->load(std::memory_order_acquire)) {
            loaders_[i].thread.join();
            // The next loader moves into slot i, so i is not advanced here.
            loaders_.erase(loaders_.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    // Shared between the thread and its entry, because entries move in memory when the vector
    // grows or erases.
    auto ended = std::make_shared<std::atomic<int32_t>>(0);
    std::thread thread([body = std::move(body), ended] {
        // An exception that leaves the body would end the process, so the body must handle its
        // own.
        body();
        ended->store(1, std::memory_order_release);
    });
    loaders_.push_back(Loader{std::move(thread), std::move(ended)});
}

// May run twice, once by a direct call and again from the destructor: pointers are nulled and the
// lists are left empty. Loaders are joined before the types, meshes and textures they may be
// filling are released.
void BattleScene::Release() {
    App& app = GetApp();
    if (app.envCubeMap) {
        app.envCubeMap->Release();
        app.envCubeMap = nullptr;
    }
    GraphicsManager& gm = GetGraphicsManager();
    // Unhooked early, so a device loss or reset does not call into a battle that is half released.
    gm.lostCallbacks[0] = nullptr;
    gm.resetCallbacks[0] = nullptr;
    if (SoundManagerAlive())
        GetSoundManager().AllocateSounds(0);
    // A loader started but not yet inside the lock would otherwise lock a deleted mutex.
    for (Loader& l : loaders_) {
        // Joining a thread that is not joinable would throw.
        if (l.thread.joinable())
            l.thread.join();
    }
    loaders_.clear();
    if (loadLock) {
        // Waits for any other holder of the lock, since destroying a locked mutex is undefined.
        loadLock->lock();
        loadLock->unlock();
        loadLock.reset();
    }
    shotSurface.Release();
    for (MapCell& cell : cells) {
        cell.waterHeight = kNoWater;
        cell.buildings.Reset();
    }
    for (int i = 0; i < kBattleUnits; ++i)
        robotTypes[i].Release();
    for (RobotType& t : battleshipTypes)
        t.Release();
    for (Mesh& m : meshes)
        m.Release();
    for (Texture& t : effectTextures)
        t.Release();
    for (Texture& t : hudTextures)
        t.Release();
    stage.Release();
    removals.Reset();
    combatants.Reset();
    attackObjects.Reset();
    drawQueue.Reset();
    effects.Reset();
    fieldObjects.Reset();
    wrecks.Reset();
    nearMapObjects.Reset();
    screenTarget.Release();
}

Combatant* BattleScene::FindCombatant(int32_t uniqueId) {
    for (WorldObject* o = combatants.First(); !combatants.IsEnd(o); o = o->next) {
        const int32_t kind = o->Kind();
        if (kind != kKindRobot && kind != kKindBattleship)
            continue;
        // The cast is valid only because the kind was tested above; other kinds are passed over.
        Combatant* c = static_cast<Combatant*>(o);
        if (c->uniqueId == uniqueId)
            return c;
    }
    return nullptr;
}

// While paused the draw queue is not emptied either, so the render passes still have the last
// frame's objects to draw.
void BattleScene::UpdateWorldObjects() {
    if (paused)
        return;
    // Combatants go first, so attack objects home on positions of this frame. Anything a combatant
    // queued for drawing here would be dropped by the reset below.
    UpdateWorldList(combatants, removals);
    // Objects of the other lists queue their meshes during their own update.
    drawQueue.Reset();
    UpdateWorldList(attackObjects, removals);
    UpdateWorldList(effects, removals);
    UpdateWorldList(fieldObjects, removals);
    // Last, after every list that can add to the removals has been updated.
    AdvanceRemovals(removals);
}

void BattleScene::CollideWorldObjects() {
    if (paused)
        return;
    CollideWorldList(combatants);
    CollideWorldList(attackObjects);
    CollideWorldList(fieldObjects);
}

// Walks the queue without emptying it, so GlowDrawQueue can go over the same entries; queued
// objects must stay alive until the next reset.
void BattleScene::RenderDrawQueue() {
    for (DrawQueueEntry* e = drawQueue.First(); !drawQueue.IsEnd(e); e = e->next)
        e->object->Render();
}

void BattleScene::GlowDrawQueue() {
    for (DrawQueueEntry* e = drawQueue.First(); !drawQueue.IsEnd(e); e = e->next)
        e->object->DrawGlow();
}

// Static, as the callback table passes no scene. It lets go of the targets that OnDeviceReset
// makes again in the default pool; under Direct3D 9 rules a device cannot be reset while such
// resources remain.
void BattleScene::OnDeviceLost() {
    BattleScene* s = CurrentBattleScene();
    if (!s)
        return;
    s->screenTarget.Release();
    for (Texture& t : s->bloomTargets)
        t.Release();
    s->shadowTarget.Release();
    s->shadowDepth.reset();
}

void BattleScene::OnDeviceReset() {
    BattleScene* s = CurrentBattleScene();
    if (!s)
        return;
    const App& app = GetApp();
    using plat::gfx::TextureFormat;
    s->screenTarget.CreateBlank(uint32_t(app.width), uint32_t(app.height), 1, plat::gfx::kUsageRenderTarget,
                                TextureFormat::kA8R8G8B8, kPoolDefault);
    for (Texture& t : s->bloomTargets)
        t.CreateBlank(kBloomTargetSize, kBloomTargetSize, 1, plat::gfx::kUsageRenderTarget, TextureFormat::kA8R8G8B8,
                      kPoolDefault);
    // A shadow size of 0 leaves both the shadow target and its depth surface released.
    if (s->shadowSize > 0) {
        const uint32_t size = uint32_t(s->shadowSize);
        s->shadowTarget.CreateBlank(size, size, 1, plat::gfx::kUsageRenderTarget, TextureFormat::kR32F, kPoolDefault);
        if (plat::gfx::Device* device = GetGraphicsManager().device.get())
            s->shadowDepth = device->CreateDepthSurface(s->shadowSize, s->shadowSize);
    }
}
