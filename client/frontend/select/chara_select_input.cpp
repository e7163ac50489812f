// The selection scene's input task: the turning camera, F4 for the glow, and the keys of the robot ring, the
// pilot ring and the stage choice.
#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/select/chara_select_tasks.h"
#include "client/frontend/select/select_ring.h"
#include "platform/math/matrix.h"

namespace {

// Runs the selection scene by keyboard. Each Update turns the camera, checks the glow key and then
// hands over to the handler for the scene's state. Enter leads from the robot ring to the pilot
// ring and on to the stage choice or straight to the battle fade, depending on the game mode; Esc
// leads back one step, and from the robot ring to the title. The chosen indices live in the scene,
// and the pilot and stage are copied to the App when confirmed.
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyLeft = 37;
constexpr uint8_t kKeyRight = 39;
constexpr uint8_t kKeyF4 = 115;
// These are the repeat intervals handed to KeyPressed: 100 seconds for F4, 10 for Enter and 1 for
// the arrows and Esc.
constexpr uint32_t kOncePerPressMs = 100000;
constexpr uint32_t kEnterRepeatMs = 10000;
constexpr uint32_t kMoveRepeatMs = 1000;

constexpr float kSpinStep = 0.3f;
constexpr float kCameraPitch = 0.5247928f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int32_t kSeCategory = 0;

int32_t Pressed(const CharaSelectScene& scene, uint8_t key, uint32_t repeatMs) {
    return KeyPressed(scene.keys, key, repeatMs);
}

void PlaceCamera(CharaSelectScene& scene) {
    using namespace plat::math;
    scene.spinAngle += kSpinStep;
    // The offset comes first and is then pitched by about 30 degrees and turned, so the camera
    // circles the model at the origin instead of turning on the spot. At 0.3 degrees a call, a
    // full round takes 1200 calls.
    scene.camera.world = MatrixTranslation(0, 1, -2.5f) * MatrixRotationX(kCameraPitch) *
                         MatrixRotationY(scene.spinAngle * kDegreesToRadians);
    scene.camera.SetView();
    scene.previewModel.world = MatrixIdentity();
    scene.previewModel.UpdateWorld();
}

void ToggleGlow(CharaSelectScene& scene) {
    if (!Pressed(scene, kKeyF4, kOncePerPressMs))
        return;
    App& app = GetApp();
    // Switching off always works; switching on is refused while shaders are disabled.
    if (app.hdr)
        app.hdr = 0;
    else if (!app.disableShader)
        app.hdr = 1;
}

} // namespace

int CharaSelectInputTask::Update() {
    CharaSelectScene* scene = CurrentCharaSelectScene();
    if (!scene)
        return kTaskKeep;
    PlaceCamera(*scene);
    ToggleGlow(*scene);
    // A state changed by a key is handled from the next frame.
    switch (scene->state) {
    case kSelectRobotRing:
        return UpdateRobotRing(*scene);
    case kSelectPilotRing:
        UpdatePilotRing(*scene);
        return kTaskKeep;
    case kSelectStage:
        return UpdateStage(*scene);
    default:
        return kTaskKeep;
    }
}

int CharaSelectInputTask::UpdateRobotRing(CharaSelectScene& scene) {
    App& app = GetApp();
    if (Pressed(scene, kKeyEnter, kEnterRepeatMs)) {
        // The entries are loaded before the state changes because the pilot ring checks their
        // names when Enter is pressed.
        app.pilots.LoadSelectEntries();
        scene.state = kSelectPilotRing;
        // The pilot ring's handler does not move this ring, so it is put straight at its goal
        // instead of stopping halfway.
        scene.robotRingPos = float(scene.robotIndex);
    }
    int32_t step = 0;
    // Left wins when both arrows are pressed.
    if (Pressed(scene, kKeyLeft, kMoveRepeatMs))
        step = -1;
    else if (Pressed(scene, kKeyRight, kMoveRepeatMs))
        step = 1;
    if (step) {
        scene.robotIndex = StepIndex(scene.robotIndex, step, scene.RobotCount());
        GetSoundManager().Play(kSelectTurnSound, kSeCategory, 0);
        // Drops the old model at once. The new one is loaded below when the ring has come to rest,
        // so robots that are merely passed by are not loaded.
        scene.previewModel.Release();
    }
    if (Pressed(scene, kKeyEsc, kMoveRepeatMs)) {
        scene.state = kSelectLeaving;
        // The fade needs its Init call to get an overlay. Returning right after it keeps this
        // frame from moving the ring or loading a preview.
        scene.tasks.CreateOf<SelectBackToTitleTask>(kSelectTaskKey)->Init();
        return kTaskSceneSwitched;
    }
    scene.robotRingPos = MoveRing(scene.robotRingPos, scene.robotIndex, kRobotRingPositions);
    if (RingRestsAt(scene.robotRingPos, scene.robotIndex, kRobotRingPositions) && !scene.previewModel.root)
        scene.LoadPreview(scene.robotIndex);
    return kTaskKeep;
}

void CharaSelectInputTask::UpdatePilotRing(CharaSelectScene& scene) {
    App& app = GetApp();
    // Steps over the ring's fixed positions, not over the pilots found, so an empty position can
    // be reached.
    if (Pressed(scene, kKeyLeft, kMoveRepeatMs))
        scene.pilotIndex = StepIndex(scene.pilotIndex, -1, kPilotRingPositions);
    else if (Pressed(scene, kKeyRight, kMoveRepeatMs))
        scene.pilotIndex = StepIndex(scene.pilotIndex, 1, kPilotRingPositions);
    scene.pilotRingPos = MoveRing(scene.pilotRingPos, scene.pilotIndex, kPilotRingPositions);
    // A position whose pilot has no name cannot be confirmed; Enter does nothing there.
    if (Pressed(scene, kKeyEnter, kEnterRepeatMs) && app.pilots.sets[scene.pilotIndex].name[0]) {
        app.pilotIndex = scene.pilotIndex;
        scene.pilotRingPos = float(scene.pilotIndex);
        switch (app.gameMode) {
        case kGameModeSurvival:
        case kGameModePractice:
            scene.state = kSelectStage;
            // Loaded on entry, since the stage handler loads a picture only when the choice moves.
            scene.LoadStagePicture(scene.stageIndex);
            break;
        case kGameModeTeamBattle:
        case kGameModeBlitzTactics:
            // These modes skip the stage choice; WriteBattleStart sets their stage to 0 at the end
            // of the fade.
            scene.StartBattleFade(app.gameMode);
            scene.state = kSelectStarting;
            break;
        default:
            break;
        }
    }
    if (Pressed(scene, kKeyEsc, kMoveRepeatMs)) {
        scene.state = kSelectRobotRing;
        scene.pilotRingPos = float(scene.pilotIndex);
    }
}

int CharaSelectInputTask::UpdateStage(CharaSelectScene& scene) {
    App& app = GetApp();
    if (Pressed(scene, kKeyEnter, kEnterRepeatMs)) {
        scene.state = kSelectStarting;
        // Stored before the fade starts; WriteBattleStart leaves this value alone in the modes
        // that come through here.
        app.stageIndex = scene.stageIndex;
        scene.StartBattleFade(app.gameMode);
        // From here on the camera and the spin stand still.
        return kTaskRemove;
    }
    int32_t step = 0;
    if (Pressed(scene, kKeyLeft, kMoveRepeatMs))
        step = -1;
    else if (Pressed(scene, kKeyRight, kMoveRepeatMs))
        step = 1;
    if (step) {
        scene.stageIndex = StepIndex(scene.stageIndex, step, scene.StageCount());
        // Reloaded with each step so that the picture matches the index. Esc is looked at only in
        // a frame without a step.
        scene.LoadStagePicture(scene.stageIndex);
    } else if (Pressed(scene, kKeyEsc, kMoveRepeatMs)) {
        scene.state = kSelectPilotRing;
    }
    return kTaskKeep;
}
