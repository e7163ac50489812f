// The battle: a scene that holds the whole battle world (types, stage and cells, tables of textures and meshes,
// camera, render targets, world lists, loading lock) and runs it on its own 60 Hz clock.
#pragma once

#include "client/engine/app/scene.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/texture.h"
#include "client/engine/render/camera.h"
#include "client/engine/render/frustum.h"
#include "client/engine/render/mesh_instance.h"
#include "client/engine/render/transform.h"
#include "client/robots/robot_type.h"
#include "client/world/map_cell.h"
#include "client/world/stage_record.h"
#include "client/world/world_object.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Battleship;
class Combatant;
class Robot;
class ScoreboardTask;
namespace plat::gfx {
class DepthSurface;
}

constexpr int kBattleUnits = 20;
constexpr int kBattleTeams = 21;
constexpr int kBattleTextures = 100;
constexpr int kBattleMeshes = 100;
constexpr int kBloomTargets = 4;
constexpr int kBloomTargetSize = 128;
constexpr int kGlowMaterials = 100;
constexpr int kShotNameBytes = 256;
// Milliseconds of one battle step.
constexpr double kBattleStepMs = 16.666666;

class BattleScene : public Scene {
public:
    using StepFn = int32_t (BattleScene::*)();

    BattleScene();
    ~BattleScene() override;

    int FrameStep() override { return FrameWrapper(); }
    // One main-loop turn: runs the frame step when it is due, keeps the clock and decides whether the next
    // step is drawn. Always 0.
    int32_t FrameWrapper();
    // The drawing frame steps: -1 when a task switched scenes (this object is gone), else 0.
    int32_t Step();
    int32_t StepStereo();
    // Fills a new battle for App::gameMode (run once by GetBattleScene; client/battle/battle_setup.cpp).
    void Setup();
    // The online frame steps (client/battle/online_steps.cpp): waiting for every player's set-up, the lockstep,
    // the repair of a divergence, and the step after the own player left. Results as Step's, and 1 for a held
    // frame (the clock re-bases).
    int32_t NetWaitStep();
    int32_t NetStep();
    int32_t NetRepairStep();
    int32_t NetLeftStep();
    // 1 when every active slot's input for frame - delay was found and applied, 0 when one is missing
    // (client/battle/online_inputs.cpp).
    int32_t GatherInputs();
    // The unit's snapshot block for the slot, sent on the lobby connection (client/battle/robot_snapshot.cpp).
    void SendRobotState(int32_t slot, Combatant* unit);
    // Rebuilds the battle from the received snapshots and App::hostSync (client/battle/battle_reset.cpp).
    void ResetBattle();
    void Release();
    // The robot or battleship with this unique id, or null.
    Combatant* FindCombatant(int32_t uniqueId);
    // Slot 0 of the graphics manager's device-lost and device-reset tables while a battle runs.
    static void OnDeviceLost();
    static void OnDeviceReset();

    // Map queries (the cell under the point only). CollideSphere: 1 when the sphere was pushed; push = the
    // move to apply; touched buildings go from entry 0 on, at most 5 (the caller clears the array).
    int32_t CollideSphere(float x, float y, float z, float radius, BuildingNode** touched, plat::math::Vec3* push);
    // 1 when a map or building surface lies along the ray from start toward end (not limited to the segment):
    // nearest = its distance, building = the building hit when that is the nearest (else null).
    int32_t RayQuery(const plat::math::Vec3& start, const plat::math::Vec3& end, float* nearest,
                     BuildingNode** building);
    // Whether the strip (p0, p1, p2), (p1, p2, p3) cuts the mesh placed by world; hit = the world-space point.
    int32_t QuadHitsMesh(const plat::math::Vec3 points[4], const Mesh& mesh, const plat::math::Matrix& world,
                         plat::math::Vec3* hit);

    // The world pass of a frame that is not paused: combatants, the draw queue emptied, attack objects,
    // effects, field objects, then the removals count down.
    void UpdateWorldObjects();
    // Collision steps of combatants, attack objects and field objects not removed (nothing while paused).
    void CollideWorldObjects();
    void QueueDraw(SpriteObject* object) { ::QueueDraw(drawQueue, object); }
    // The mesh and glow passes over the draw queue.
    void RenderDrawQueue();
    void GlowDrawQueue();

    // The digit font (HUD picture 16): a value of at most eight digits and its sign, or the cells of a short
    // text ('0' to '9', then the cells after them), placed by scaling (scale) and translation (x, y) in layout
    // units; each cell advances x by (cell width + extra spacing) x scale.
    void DrawNumber(int32_t value, float x, float y, float scale, float extraSpacing, uint32_t argb);
    void DrawDigitText(const char* text, int32_t length, float x, float y, float scale, float extraSpacing,
                       uint32_t argb);

    // Starts a loader thread; loaders that have ended are joined here, and Release joins every one left before it
    // deletes the loading lock.
    void StartLoader(std::function<void()> body);

    // Robot types and units (client/robots/robot_spawn.cpp). LoadRobotType loads a type once, under the
    // loading lock; CreateRobot makes a unit in the combatant list (key team + 1) with a new unique id and spawns
    // it; SpawnRobot (re)makes an existing robot a fresh unit of the type (onThread 1: loaded on a loader thread).
    void LoadRobotType(int32_t typeIndex);
    Robot* CreateRobot(int32_t typeIndex, float x, float y, float z, float hpMultiplier, int32_t team,
                       uint8_t controlSource, int32_t colourSet, float yawDegrees);
    void SpawnRobot(Robot* robot, int32_t typeIndex, float x, float y, float z, float hpMultiplier, int32_t team,
                    uint8_t controlSource, int32_t colourSet, float yawDegrees, int32_t onThread);
    // A battleship of type row typeRow in the combatant list (key team + 1) with a new unique id, its type loaded
    // on this thread at its first use (client/robots/battleship_spawn.cpp); null for a row outside the table.
    Battleship* SpawnBattleship(int32_t typeRow, float x, float y, float z, float hpMultiplier, int32_t team,
                                uint8_t controlSource, int32_t reserved, float yawDegrees);

    uint64_t baseTime = 0;    // clock value the steps count from
    uint64_t lastStepEnd = 0; // clock value after the last step
    uint32_t stepCount = 0;   // steps since the clock was last re-based
    uint32_t fps = 0;
    int64_t nextDue = 0; // ms after baseTime at which the next step is due
    StepFn frameStep = nullptr;
    RobotType robotTypes[kRobotTypeCount];
    uint32_t nextCombatantId = 0;
    RobotType battleshipTypes[kBattleshipTypeCount];
    Combatant* units[kBattleUnits] = {};
    Combatant* flagships[2] = {};
    int32_t ownUnit = 0;
    StageRecord stage;
    MapCell cells[kMapCells * kMapCells];
    float scroll[3] = {};
    MeshInstance sky;
    Texture effectTextures[kBattleTextures];
    Texture hudTextures[kBattleTextures];
    Mesh meshes[kBattleMeshes];
    Camera camera;
    int32_t cameraMode = 0;
    int32_t viewedUnit = 0;
    int32_t freeCamera = 0;
    Texture shotSurface;
    uint32_t frameCounter = 0;
    uint8_t keys[kKeyStateSize] = {};
    int32_t lastSentFrame = -1;
    // The frame number whose ping or frame rate went out last: each goes once per frame number, not per held step.
    int32_t lastStatsFrame = -1;
    // The slot whose unit sends the snapshots of the repair under way (-1 none).
    int32_t repairHost = -1;
    Texture screenTarget;
    Texture bloomTargets[kBloomTargets];
    Transform spriteTransform;
    int32_t shadowsOn = 0;
    int32_t shadowSize = 0;
    Texture shadowTarget;
    std::unique_ptr<plat::gfx::DepthSurface> shadowDepth;
    plat::math::Matrix lightViewProj;
    plat::math::Matrix lightViewProjBias;
    int32_t paused = 0;
    RemovalList removals;
    WorldObjectList combatants;
    WorldObjectList attackObjects;
    DrawQueue drawQueue;
    WorldObjectList effects;
    WorldObjectList fieldObjects;
    TaskList<WreckEntry> wrecks;
    plat::gfx::Material glowMaterials[kGlowMaterials] = {};
    int32_t cameraShake = 0;
    int32_t shakePhase = 0;
    int32_t timer = 0;
    int32_t chatMode = 0;
    int32_t teamStartUnits[kBattleTeams] = {};
    int32_t teamUnitsLeft[kBattleTeams] = {};
    int32_t teamScores[kBattleTeams] = {};
    ScoreboardTask* scoreboard = nullptr;
    Frustum frustum;
    float savedFrustumFar = 0;
    float mapLodBias = 0;
    char text[kShotNameBytes] = {};
    float stereoSeparation = 0.1f;
    TaskList<WreckEntry> nearMapObjects;
    int32_t pilotLineCooldown = 0;
    std::unique_ptr<std::mutex> loadLock;
    int32_t preloadType = 0;

    // The one counter of the four world lists' serials.
    uint32_t nextObjectId = 0;

private:
    // Clear, light, eye, projection, frustum, the 3D and 2D task passes; the caller began the scene.
    void DrawFrame(float projectionAspect);
    // One press of PrintScreen saves one picture of the drawn frame.
    void ScreenshotStep();
    void DrawDigitCell(int32_t cell, float x, float y, float scale, uint32_t argb);
    void StereoEye(int eye, const plat::math::Matrix& cameraWorld);

    uint8_t shotLatch_ = 0;
    uint8_t stereoShotLatch_ = 0;
    uint8_t stereoShotRequested_ = 0;
    struct Loader {
        std::thread thread;
        std::shared_ptr<std::atomic<int32_t>> ended;
    };
    std::vector<Loader> loaders_;
};

// The battle, made and set up on first use (the clock starts after the set-up).
BattleScene* GetBattleScene();
// The battle when one exists, else null (never makes one).
BattleScene* CurrentBattleScene();

// A set-up that BattleScene::Setup runs in place of the battle's own (tests supply theirs; null restores it).
using BattleSetupFn = void (*)(BattleScene& scene);
void SetBattleSetup(BattleSetupFn setup);
BattleSetupFn InstalledBattleSetup();

// The battle clock in 64-bit milliseconds; tests install their own (null restores the real one).
using BattleClockFn = uint64_t (*)();
BattleClockFn SetBattleClock(BattleClockFn clock);
uint64_t BattleClockNow();
// Late steps counted since the clock was last re-based for them; kept across battles.
int32_t& BattleLateSteps();

// "ScreenShot/Shot%03d.png" under the start directory: the first free name from 0 to 999 into out (created
// folder included); -1 when all are taken.
int32_t FindFreeShotName(const char* patternCp932, char* out, size_t outBytes);
