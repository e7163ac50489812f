// The pause menu's states: the menu itself, the free camera, and the wait for the room's echo of the game end.
#include "client/battle/screen/pause_menu_task.h"

#include "client/battle/battle_links.h"
#include "client/battle/battle_texts.h"
#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/frontend/online/online_battle_link.h"
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/gfx/font.h"
#include "platform/window/key_map.h"

#include <cmath>

namespace {

// Runs the pause menu as a small state machine in which state holds the method that Update calls.
// Init creates the dim, the cursor bar and the labels as separate tasks of the scene and starts in
// Menu, which moves the selection and acts on the chosen item. CameraMode hides those tasks until
// Return or Escape brings the menu back, and WaitRoom holds on until the own player is no longer
// in battle. Close ends the helper tasks and undoes the pause and the chat lock.
constexpr uint32_t kDimKey = 100000;
constexpr uint32_t kCursorKey = 100005;
constexpr uint32_t kLabelKey = 100010;
constexpr int32_t kDimAlpha = 128;
constexpr int32_t kCursorAlpha = 128;
// Once per press: a held key never repeats in the menu.
constexpr uint32_t kOncePerPress = 999999;
constexpr int32_t kPulseStep = 4;
constexpr int kDescriptionFont = 1;
constexpr int kItemFont = 2;

struct MenuItem {
    const char* label;
    const char* description;
    float y;
};

// The order must match PauseMenuItem, since selected indexes this table and is also compared with
// those values. Each y must equal CursorY of its index, or the bar misses its label. The room item
// stands last so that the offline menu can drop it by a smaller count.
const MenuItem kItems[kPauseMenuMaxItems] = {
    {battletexts::kMenuGoOn, battletexts::kMenuGoOnText, 200},
    {battletexts::kMenuCamera, battletexts::kMenuCameraText, 300},
    {battletexts::kMenuTitle, battletexts::kMenuTitleText, 400},
    {battletexts::kMenuRoom, battletexts::kMenuRoomText, 500},
};

// The labels share one key, so the returned pointer is what tells them apart.
TextLabelTask* MakeLabel(BattleScene& scene, const char* text, int font, float y) {
    TextLabelTask* label = scene.tasks.CreateOf<TextLabelTask>(kLabelKey);
    label->SetText(text);
    label->fontIndex = font;
    label->textFormat = plat::gfx::kTextCenter;
    label->x = 0;
    label->y = y;
    return label;
}

bool Pressed(BattleScene& scene, uint8_t key) {
    return KeyPressed(scene.keys, key, kOncePerPress) != 0;
}

float CursorY(int32_t selected) {
    return 200.0f + 100.0f * float(selected);
}

} // namespace

void PauseMenuTask::Init(BattleScene* battle) {
    scene = battle;
    fade = scene->tasks.CreateOf<ScreenFadeTask>(kDimKey);
    fade->alpha = 0;
    cursor = scene->tasks.CreateOf<ColorRectTask>(kCursorKey);
    cursor->alpha = kCursorAlpha;
    cursor->red = 255;
    cursor->x = 0;
    cursor->y = CursorY(0);
    cursor->width = 1024;
    cursor->height = 48;
    description = MakeLabel(*scene, battletexts::kMenuPlaceholderText, kDescriptionFont, 738);
    // Offline only three labels are made and items[3] stays null, so loops over items must end at
    // itemCount.
    itemCount = GetApp().gameMode == kGameModeOnline ? kPauseMenuMaxItems : kPauseMenuOfflineItems;
    for (int i = 0; i < itemCount; ++i)
        items[i] = MakeLabel(*scene, kItems[i].label, kItemFont, kItems[i].y);
    App& app = GetApp();
    // Takes typed keys away from the chat while the menu is open; Close puts the handler back
    // under the same condition.
    if (app.chatEnabled)
        app.textInputHandler = nullptr;
    selected = 0;
    state = &PauseMenuTask::Menu;
}

int PauseMenuTask::Menu() {
    fade->SetAlpha(kDimAlpha);
    // Wraps at both ends: up from 0 gives 2 with three items and 3 with four.
    if (Pressed(*scene, plat::window::vk::kUp))
        selected = (selected + itemCount - 1) % itemCount;
    if (Pressed(*scene, plat::window::vk::kDown))
        selected = (selected + 1) % itemCount;
    description->SetText(kItems[selected].description);
    // The phase is in degrees, so at 4 per update one pulse lasts 90 updates.
    pulse += kPulseStep;
    const double wave = std::sin(double(pulse) * 3.14159265358979323846 / 180.0);
    // The wave runs from -1 to 1, which gives an alpha from 64 to 191, always within a byte.
    cursor->alpha = int32_t(uint8_t((wave + 1.0) * 0.25 * 255.0 + 64.0));
    cursor->y = CursorY(selected);

    const bool escape = Pressed(*scene, plat::window::vk::kEscape);
    const bool enter = Pressed(*scene, plat::window::vk::kReturn);
    if (escape || (enter && selected == kMenuGoOn)) {
        // The dim, bar and labels are separate tasks and would stay on screen if only this one
        // were removed.
        Close();
        return kTaskRemove;
    }
    if (!enter)
        return kTaskKeep;
    switch (selected) {
    // Return both enters and leaves the camera mode. As a held key counts once, the press that got
    // here does not end the mode in the next update.
    case kMenuCamera:
        ShowMenu(false);
        scene->freeCamera = 1;
        state = &PauseMenuTask::CameraMode;
        return kTaskKeep;
    case kMenuToTitle:
        return LeaveBattleForTitle();
    case kMenuToRoom:
        // This only asks for the end; the switch to the room waits until WaitRoom sees inBattle
        // cleared for the own slot.
        RequestGameEnd();
        state = &PauseMenuTask::WaitRoom;
        return kTaskKeep;
    default:
        return kTaskKeep;
    }
}

int PauseMenuTask::CameraMode() {
    // Both keys are read before the test; calls inside the condition would skip Escape whenever
    // Return was pressed.
    const bool enter = Pressed(*scene, plat::window::vk::kReturn);
    const bool escape = Pressed(*scene, plat::window::vk::kEscape);
    if (enter || escape) {
        ShowMenu(true);
        scene->freeCamera = 0;
        state = &PauseMenuTask::Menu;
    }
    return kTaskKeep;
}

int PauseMenuTask::WaitRoom() {
    App& app = GetApp();
    const int32_t own = app.lobby.ownSlot;
    // An own slot outside the player table has no flag to wait for, so the switch happens at once.
    if (own >= 0 && own < kPlayerSlotCount && app.players[own].inBattle)
        return kTaskKeep;
    return SwitchBattleToRoom();
}

void PauseMenuTask::ShowMenu(bool shown) {
    fade->SetAlpha(shown ? kDimAlpha : 0);
    cursor->alpha = shown ? kCursorAlpha : 0;
    description->visible = shown;
    for (int i = 0; i < itemCount; ++i)
        items[i]->visible = shown;
}

void PauseMenuTask::Close() {
    // The dim and bar are ended through alpha -1, distinct from the 0 with which ShowMenu hides
    // them, while labels have a removeFlag.
    fade->alpha = -1;
    cursor->alpha = -1;
    description->removeFlag = 1;
    for (int i = 0; i < itemCount; ++i)
        items[i]->removeFlag = 1;
    // The scoreboard, which does not draw while paused is 1, can appear again from here on.
    scene->paused = 0;
    App& app = GetApp();
    if (app.chatEnabled)
        app.textInputHandler = BattleChatKeyHandler();
}

PauseMenuTask* OpenPauseMenu(BattleScene& scene) {
    PauseMenuTask* menu = scene.tasks.CreateOf<PauseMenuTask>(kPauseMenuKey);
    menu->Init(&scene);
    return menu;
}
