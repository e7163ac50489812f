// The selection scene's fades: in from black at the start, out to black before the battle or the title, and what
// each kind of start writes into the App.
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/render/sprite_draw.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/select/chara_select_tasks.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"

#include <string>
#include <vector>

namespace {

// Fades the selection scene through a black overlay and writes the battle setup. The fade tasks
// own the alpha count and pass it to the overlay task, which draws it; an overlay alpha of -1
// tells that task to go. The fade-in ends by opening the robot ring, the fade-out by calling
// Complete, where a start task fills the App through WriteBattleStart before switching scenes and
// the title task just switches.
constexpr int32_t kFadeInLastStep = 7;
constexpr int32_t kNoRobot = -1;

// A robot folder index from one draw.
int32_t RandomRobot(int32_t robotCount) {
    // With no folders this returns -1 and takes no draw. Otherwise the remainder stays below the
    // count: a draw of 13 with 5 folders gives 3.
    if (robotCount <= 0)
        return kNoRobot;
    return int32_t(RandomNext() % uint32_t(robotCount));
}

bool Held(const uint8_t* keys, uint8_t key) {
    return (keys[key] & 0x80) != 0;
}

} // namespace

void CharaSelectOverlayTask::Draw2D() {
    CharaSelectScene* scene = CurrentCharaSelectScene();
    if (!scene)
        return;
    const App& app = GetApp();
    SetSpriteDrawTransform(plat::math::MatrixScaling(float(app.width), float(app.height), 1.0f));
    // Only the alpha byte is set, so the colour is black: alpha 128 gives 0x80000000. An alpha of
    // -1 would come out as opaque black.
    DrawSpritePicture(&scene->textures[kSelectDotTexture], nullptr, nullptr, uint32_t(alpha) << 24);
}

int CharaSelectFadeInTask::Update() {
    overlay->alpha = alpha & 0xFF;
    const int32_t before = alpha;
    alpha -= kSelectFadeStep;
    // Tests the value from before the step, so the count may pass below zero on the last step
    // without being shown.
    if (before >= kFadeInLastStep)
        return kTaskKeep;
    alpha = 0;
    if (CharaSelectScene* scene = CurrentCharaSelectScene())
        scene->state = kSelectRobotRing;
    // The overlay comes later in this update pass and removes itself.
    overlay->alpha = -1;
    return kTaskRemove;
}

void SelectFadeOutTask::Init() {
    alpha = 0;
    CharaSelectScene* scene = CurrentCharaSelectScene();
    if (!scene)
        return;
    overlay = scene->tasks.CreateOf<CharaSelectOverlayTask>(kSelectOverlayKey);
    overlay->alpha = 0;
}

int SelectFadeOutTask::Update() {
    // Takes the value from before the step, which is still below 256 here. Without a scene there
    // is no overlay, but the count runs on and Complete is still reached.
    if (overlay)
        overlay->alpha = alpha & 0xFF;
    alpha += kSelectFadeStep;
    if (alpha < 256)
        return kTaskKeep;
    alpha = 255;
    if (overlay)
        overlay->alpha = -1;
    return Complete();
}

void WriteBattleStart(int32_t gameMode, int32_t robotIndex, const uint8_t* keys) {
    App& app = GetApp();
    const int32_t robots = app.robotFolders.count;
    int32_t* slots = app.battleRobots;
    slots[0] = robotIndex;
    switch (gameMode) {
    case kGameModeSurvival:
    case kGameModeTeamBattle: {
        slots[1] = kNoRobot;
        // Two separate draws, so both slots can get the same robot.
        const int32_t second = RandomRobot(robots);
        const int32_t third = RandomRobot(robots);
        slots[2] = second;
        slots[3] = third;
        if (gameMode == kGameModeTeamBattle)
            app.stageIndex = 0;
        break;
    }
    case kGameModePractice:
        slots[1] = RandomRobot(robots);
        break;
    case kGameModeBlitzTactics:
        slots[1] = slots[2] = slots[3] = kNoRobot;
        app.stageIndex = 0;
        break;
    default:
        break;
    }
    // Later tests overwrite earlier ones: with the first and third action keys both held, the set
    // is 3.
    app.colourSet = 0;
    if (Held(keys, app.actionKeys[0]))
        app.colourSet = 1;
    if (Held(keys, app.actionKeys[1]))
        app.colourSet = 2;
    if (Held(keys, app.actionKeys[2]))
        app.colourSet = 3;
    app.demoPlay = 0;
    app.chatEnabled = 0;
    // The battle then plays the stage's own music.
    std::vector<std::string>().swap(app.bgmList);
}

template <int32_t Mode> int SelectStartFadeTask<Mode>::Complete() {
    // The keys are read when the fade ends, so a colour key counts if it is held then, not when
    // the choice was confirmed.
    if (CharaSelectScene* scene = CurrentCharaSelectScene())
        WriteBattleStart(Mode, scene->robotIndex, scene->keys);
    return SwitchScene([]() -> Scene* { return GetBattleScene(); });
}

// The body of Complete is in this source file, so each mode that is used needs its own
// instantiation here.
template class SelectStartFadeTask<kGameModeSurvival>;
template class SelectStartFadeTask<kGameModePractice>;
template class SelectStartFadeTask<kGameModeTeamBattle>;
template class SelectStartFadeTask<kGameModeBlitzTactics>;

int SelectBackToTitleTask::Complete() {
    return SwitchScene(GetApp().services.titleScene);
}
