// The title's menu, its demo starts, the turning globe and the fades.
#include "client/frontend/title_tasks.h"

#include "client/battle/game_mode.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/files/scramble.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/sprite_draw.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/online/net_login_scene.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/title_scene.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/window/key_map.h"

#include <cmath>
#include <string>

namespace {

namespace vk = plat::window::vk;
using plat::math::Matrix;
using plat::math::MatrixScaling;
using plat::math::MatrixTranslation;

// Drives the title through tasks that share the scene's keys, idle counter and textures.
// TitleMenuTask checks for a demo start, then runs its current state, moving from prompt to menu
// to fade-out by swapping member function pointers. TitleSpinTask moves the camera and clouds and
// draws the meshes, while the fades stretch a dot over the window. Switching scenes deletes
// app.scene and these tasks with it, so the code must then return kTaskSceneSwitched without
// touching a member.
constexpr uint32_t kDemoKeyRepeat = 100;
constexpr uint32_t kMenuKeyRepeat = 1000;
constexpr uint32_t kOncePerPress = 999999;
constexpr int kTitleFont = 2;
constexpr int32_t kMenuCategory = 0;
constexpr float kLogoX = 197, kLogoY = 100;
constexpr float kPromptY = 500;
constexpr float kMenuFirstY = 476, kMenuLineStep = 50;
constexpr int kShadowOffset = 3;
// This colour and kWhite have a zero alpha byte: the drawing code ORs in the pulse or the shadow's
// alpha.
constexpr uint32_t kPromptColour = 0x00FF6432u;
constexpr uint32_t kWhite = 0x00FFFFFFu;
// Black at alpha 180 of 255, which leaves about 29 percent of the globe's brightness behind the
// menu.
constexpr uint32_t kMenuCover = 0xB4000000u;
constexpr uint32_t kMenuNameColour = 0x80646464u;
constexpr uint32_t kMenuChosenColour = 0xFFFF0078u;
constexpr uint32_t kMenuShadowAlpha = 0x80000000u;
constexpr uint32_t kMenuChosenShadowAlpha = 0xFF000000u;
constexpr int kPromptPulseDegreesPerDraw = 4;
constexpr float kDegrees = 0.017453292f;
constexpr float kOrbitStep = 0.02f;
constexpr float kCloudStep = 0.005f;
constexpr uint8_t kFadeOutStep = 5;
constexpr int32_t kOpaque = 255;
// Robot folders the fixed demos pick from.
constexpr int32_t kDemoRobots[8] = {0, 1, 4, 5, 6, 7, 8, 10};
constexpr const char kDotPicture[] = "Texture/dot.png";
// "スタートボタンを押してください"
constexpr char kPrompt[] =
    "\x83X\x83^\x81[\x83g\x83{\x83^\x83\x93\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

Matrix LayoutScale() {
    const App& app = GetApp();
    // Callers multiply by this last, so offsets are scaled as well: x 197 with scaleX 2 lands at
    // 394.
    return MatrixScaling(app.scaleX, app.scaleY, 1.0f);
}

void PlaySound(int slot) {
    GetSoundManager().Play(slot, kMenuCategory, 0);
}

// A random robot folder index; -1 without robot folders.
int32_t RandomRobot() {
    const int32_t count = GetApp().robotFolders.count;
    if (count <= 0)
        return -1;
    // The check above keeps this from dividing by zero; a draw of 17 with 5 folders gives 2.
    return int32_t(RandomNext() % uint32_t(count));
}

int32_t DemoTableRobot() {
    // The mask matches the table's eight entries, so the two must change together: a draw of 13
    // gives index 5, robot 7.
    return kDemoRobots[RandomNext() & 7];
}

// A text centred on the layout screen, lowered by y; the shadow's rectangle starts offset to the lower right.
void CentredText(const char* text, int offset, float y, uint32_t argb) {
    SetSpriteDrawTransform(MatrixTranslation(0, y, 0) * LayoutScale());
    // Just the left and top edges move, so an offset of 3 shifts centred text down by 3 but right
    // by 1.5.
    const plat::gfx::Rect r{offset, offset, 1024, 768};
    DrawSpriteText(kTitleFont, text, -1, r, plat::gfx::kTextCenter, argb);
}

void LoadDot(Texture* dot) {
    const std::string path = std::string(GetApp().startDirectory) + "/" + kDotPicture;
    dot->LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, plat::gfx::PixelFormat::kX8R8G8B8,
                           kPoolManaged, kTextureDefault, kTextureDefault, 0, nullptr, kDataFileKey);
    if (!dot->HasImage())
        dot->LoadFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, plat::gfx::PixelFormat::kX8R8G8B8,
                      kPoolManaged, kTextureDefault, kTextureDefault, 0, nullptr);
}

template <class T> T* CreateFade(TitleScene& scene, uint8_t step) {
    T* fade = scene.tasks.CreateOf<T>(kTitleFadeKey);
    LoadDot(&fade->dot);
    fade->transform.SetIdentity();
    fade->step = step;
    // Black, whatever the direction; alpha is not set here and keeps the task's own starting
    // value.
    fade->red = fade->green = fade->blue = 0;
    return fade;
}

} // namespace

FadeInTask* CreateTitleFadeIn(TitleScene& scene, uint8_t step) {
    return CreateFade<FadeInTask>(scene, step);
}

FadeOutTask* CreateTitleFadeOut(TitleScene& scene, uint8_t step) {
    return CreateFade<FadeOutTask>(scene, step);
}

// Tests F1, F2, F3 and the idle count in that order and runs the current state only if none
// applies. A demo can therefore start from the prompt, the menu or even during the fade-out.
int TitleMenuTask::StartDemo() {
    App& app = GetApp();
    if (KeyPressed(scene->keys, vk::kF1, kDemoKeyRepeat)) {
        app.gameMode = kGameModeSurvival;
        app.stageIndex = int32_t(RandomNext() & 1);
        for (int32_t& robot : app.battleRobots)
            robot = RandomRobot();
    } else if (KeyPressed(scene->keys, vk::kF1 + 1, kDemoKeyRepeat)) {
        app.gameMode = kGameModeTeamBattle;
        app.stageIndex = 0;
        app.battleRobots[0] = DemoTableRobot();
    } else if (KeyPressed(scene->keys, vk::kF1 + 2, kDemoKeyRepeat)) {
        app.gameMode = kGameModeBlitzTactics;
        app.stageIndex = 0;
        app.battleRobots[0] = DemoTableRobot();
    } else if (scene->idleFrames > kTitleIdleDemoFrames) {
        app.gameMode = kGameModeSurvival;
        app.stageIndex = int32_t(RandomNext() & 1);
        app.battleRobots[0] = DemoTableRobot();
        for (int k = 1; k < 4; ++k)
            app.battleRobots[k] = RandomRobot();
    } else {
        return (this->*stateUpdate)();
    }
    scene->idleFrames = 0;
    app.demoPlay = 1;
    app.bgmList.clear();
    // The title must go before the next scene is made: its destructor empties the sound slots,
    // which would wipe any the new scene had set up. The idle counter is reset above because it
    // dies with the scene.
    delete app.scene;
    app.scene = GetBattleScene();
    return kTaskSceneSwitched;
}

int TitleMenuTask::PressStartUpdate() {
    if (KeyPressed(scene->keys, vk::kReturn, kMenuKeyRepeat)) {
        stateUpdate = &TitleMenuTask::MenuUpdate;
        stateDraw = &TitleMenuTask::MenuDraw;
        promptCounter = 0;
    }
    // Tested after Return, so with both pressed in one frame the exit wins.
    if (KeyPressed(scene->keys, vk::kEscape, kMenuKeyRepeat)) {
        GetApp().exitRequested = 1;
        return kTaskSceneSwitched;
    }
    return kTaskKeep;
}

void TitleMenuTask::PressStartDraw() {
    SetSpriteDrawTransform(MatrixTranslation(kLogoX, kLogoY, 0) * LayoutScale());
    DrawSpritePicture(&scene->textures[kTitleLogoTexture], nullptr, nullptr, 0xFFFFFFFFu);
    // A full pulse takes 90 draws: counter 0 gives alpha 127, 22 gives 254 and 67 gives 0. The
    // counter advances here, not in the update, so frames that are not drawn hold the pulse still.
    const int degrees = (promptCounter * kPromptPulseDegreesPerDraw) % 360;
    const float pulse = (std::sin(float(degrees) * kDegrees) + 1.0f) / 2.0f * 255.0f;
    const uint32_t alpha = uint32_t(uint8_t(pulse)) << 24;
    ++promptCounter;
    CentredText(kPrompt, kShadowOffset, kPromptY, alpha | kWhite);
    CentredText(kPrompt, 0, kPromptY, alpha | kPromptColour);
}

int TitleMenuTask::MenuUpdate() {
    if (KeyPressed(scene->keys, vk::kReturn, kOncePerPress)) {
        PlaySound(kTitleDecideSound);
        // Only the update changes; MenuDraw stays active so the menu remains visible while the
        // fade covers it.
        stateUpdate = &TitleMenuTask::OnModeDecided;
        fadeOut = CreateTitleFadeOut(*scene, kFadeOutStep);
        return kTaskKeep;
    }
    const bool up = KeyPressed(scene->keys, vk::kUp, kMenuKeyRepeat) != 0;
    // Up wins when both are pressed, so the index moves at most one entry per frame.
    const bool down = !up && KeyPressed(scene->keys, vk::kDown, kMenuKeyRepeat) != 0;
    if (up)
        menuIndex = menuIndex == 0 ? kTitleMenuEntries - 1 : menuIndex - 1;
    if (down)
        menuIndex = menuIndex == kTitleMenuEntries - 1 ? 0 : menuIndex + 1;
    if (up || down) {
        PlaySound(kTitleMoveSound);
        scene->idleFrames = 0;
    }
    // Back to the prompt; menuIndex is kept, so the menu reopens on the same entry.
    if (KeyPressed(scene->keys, vk::kEscape, kMenuKeyRepeat)) {
        stateUpdate = &TitleMenuTask::PressStartUpdate;
        stateDraw = &TitleMenuTask::PressStartDraw;
        promptCounter = 0;
    }
    return kTaskKeep;
}

void TitleMenuTask::MenuDraw() {
    const App& app = GetApp();
    // The window size itself is the scale, so even a one-pixel picture covers everything;
    // LayoutScale would enlarge it a second time.
    SetSpriteDrawTransform(MatrixScaling(float(app.width), float(app.height), 1.0f));
    DrawSpritePicture(&scene->textures[kTitleDotTexture], nullptr, nullptr, kMenuCover);
    SetSpriteDrawTransform(MatrixTranslation(kLogoX, kLogoY, 0) * LayoutScale());
    DrawSpritePicture(&scene->textures[kTitleLogoTexture], nullptr, nullptr, 0xFFFFFFFFu);
    for (int i = 0; i < kTitleMenuEntries; ++i) {
        const bool chosen = i == menuIndex;
        const float y = kMenuFirstY + kMenuLineStep * float(i);
        CentredText(GameModeName(i), kShadowOffset, y, (chosen ? kMenuChosenShadowAlpha : kMenuShadowAlpha) | kWhite);
        CentredText(GameModeName(i), 0, y, chosen ? kMenuChosenColour : kMenuNameColour);
    }
}

int TitleMenuTask::OnModeDecided() {
    // Waits until the screen is fully covered, so the change of scene is not seen.
    if (!fadeOut || fadeOut->alpha < kOpaque)
        return kTaskKeep;
    App& app = GetApp();
    // The scene owns this task: nothing of it may be read once the scene is gone.
    const int32_t mode = menuIndex;
    // The menu position is used directly as the game mode, so the entries must keep the order of
    // the mode numbers.
    app.gameMode = mode;
    delete app.scene;
    app.scene =
        mode == kGameModeOnline ? static_cast<Scene*>(GetNetLoginScene()) : static_cast<Scene*>(GetCharaSelectScene());
    return kTaskSceneSwitched;
}

int TitleSpinTask::Update() {
    scene->earth.SetIdentity();
    scene->clouds.world = plat::math::MatrixRotationY(cloudAngle * kDegrees);
    // The 30 degree turn changes just the view direction, as the point (0, 0.5, 0) lies on the Y
    // axis. Stepping back gives (0, 0.5, -1.5); the last two rotations then tilt and orbit that
    // position around the earth, which itself stays still.
    Matrix m = MatrixTranslation(0, 0.5f, 0) * plat::math::MatrixRotationY(30 * kDegrees);
    m.m[3][2] -= 1.5f;
    m = m * plat::math::MatrixRotationZ(-20 * kDegrees) * plat::math::MatrixRotationY(-orbitAngle * kDegrees);
    scene->camera.world = m;
    scene->camera.SetView();
    // At 0.02 degrees per update, a full orbit takes 18000 updates.
    orbitAngle += kOrbitStep;
    cloudAngle += kCloudStep;
    return kTaskKeep;
}

void TitleSpinTask::Draw3D() {
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    scene->earth.SetWorld();
    scene->earth.Draw();
    // The galaxy shows its own colours, unaffected by the light; lighting returns for the clouds.
    if (device)
        device->SetRenderState(plat::gfx::RenderState::kLighting, 0);
    scene->galaxy.SetWorld();
    scene->galaxy.Draw();
    if (device)
        device->SetRenderState(plat::gfx::RenderState::kLighting, 1);
    // Clouds come last because blending mixes them with what is already drawn.
    scene->clouds.SetWorld();
    scene->clouds.Draw();
}

void FadeTask::Draw2D() {
    const App& app = GetApp();
    transform.world = MatrixScaling(float(app.width), float(app.height), 1.0f);
    transform.SetSpriteTransform();
    // The mask keeps the low byte, so an alpha of 256 would turn transparent; the updates hold it
    // within 0 to 255.
    const uint32_t argb = uint32_t(alpha & 0xFF) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    DrawSpritePicture(&dot, nullptr, nullptr, argb);
}

int FadeInTask::Update() {
    alpha -= step;
    if (alpha > 0)
        return kTaskKeep;
    // A step can overshoot, as 3 minus 5 gives -2, so alpha is set to 0 before the task asks to be
    // removed.
    alpha = 0;
    return kTaskRemove;
}

int FadeOutTask::Update() {
    alpha += step;
    if (alpha > kOpaque)
        alpha = kOpaque;
    // Kept even at full cover: OnModeDecided still reads alpha through its fadeOut pointer, and
    // removal would uncover the screen.
    return kTaskKeep;
}
