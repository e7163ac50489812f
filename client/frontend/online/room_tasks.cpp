// What the room scene does each frame, task by task.
#include "client/frontend/online/room_tasks.h"

#include "client/engine/app/app.h"
#include "client/engine/app/ms_clock.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/render/graphics_manager.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/layout_draw.h"
#include "client/frontend/message_box_task.h"
#include "client/frontend/online/net_login_scene.h"
#include "client/frontend/online/net_room_scene.h"
#include "client/frontend/online/net_texts.h"
#include "client/frontend/online/online_battle_link.h"
#include "client/frontend/online/room_uploads.h"
#include "platform/os/clock.h"
#include "platform/window/event_pump.h"
#include "platform/window/key_map.h"
#include "protocol/server_messages.h"

namespace vk = plat::window::vk;

namespace {

// Runs the waiting room as a chain of tasks in the scene's task list, where a task creates its
// successor and then removes itself by returning kTaskRemove. RoomUiTask leads through GetReady to
// RoomStartWaitTask, which either falls back to RoomUiTask or goes on to RoomEnterBattleTask. Both
// waiting tasks turn into RoomDisconnectTask when the lobby connection is lost. The tasks share
// App's player entries and lobby flags, and fetch the scene anew on each update. Leaving the room
// deletes the scene and returns kTaskSceneSwitched.
constexpr uint32_t kOncePerPress = 999999;
constexpr uint8_t kReadySending = 2;
constexpr uint8_t kReadyConfirmed = 1;

Scene* TitleScene() {
    const App& app = GetApp();
    return app.services.titleScene ? app.services.titleScene() : nullptr;
}

bool Pressed(NetRoomScene& scene, uint8_t key) {
    return KeyPressed(scene.keys, key, kOncePerPress) != 0;
}

// Only the lobby connection's writable bit decides; the state of the game connection is not
// consulted.
bool LobbyLost() {
    return !(GetApp().lobby.stateBits & kConnectionWritable);
}

// The lost-server box and the task that waits for Enter on it.
void ShowServerLost(NetRoomScene& scene) {
    RoomDisconnectTask* t = scene.tasks.CreateOf<RoomDisconnectTask>(kRoomTaskKey);
    t->box = scene.ShowMessageBox(nettexts::kServerLost);
}

PlayerEntry& OwnEntry() {
    App& app = GetApp();
    return app.players[app.lobby.ownSlot];
}

} // namespace

// Both flags must be set on the same slot. RoomUiTask uses the answer to ignore F1 while a battle
// is going on.
bool RoomBattleRunning() {
    const App& app = GetApp();
    for (int s = 0; s < kRoomSlotCount; ++s) {
        if (app.players[s].announced && app.players[s].inBattle)
            return true;
    }
    return false;
}

// The old scene is deleted before next builds the new one, and a null next leaves App without a
// scene. Callers return the result at once, because a scene pointer they fetched earlier is no
// longer valid.
int LeaveRoomTo(Scene* (*next)()) {
    App& app = GetApp();
    app.lobby.Disconnect();
    app.game.Disconnect();
    delete app.scene;
    app.scene = next ? next() : nullptr;
    return kTaskSceneSwitched;
}

int RoomKeepAliveTask::Update() {
    App& app = GetApp();
    if (app.quitRequest) {
        app.lobby.Disconnect();
        app.game.Disconnect();
        app.exitRequested = 1;
        return kTaskSceneSwitched;
    }
    for (int s = 0; s < kRoomSlotCount; ++s) {
        PlayerEntry& e = app.players[s];
        // The mark is used up here: it ends the slot's battle once and is then reset, so a battle
        // the slot enters later is not cleared by the old mark.
        if (e.unmannedAtFrame != kNoFrameMark) {
            e.inBattle = 0;
            e.unmannedAtFrame = kNoFrameMark;
        }
    }
    NetRoomScene* scene = CurrentNetRoomScene();
    // Frames 90, 270 and 450 send a ping, and frames 0, 180 and 360 send the report, so the two
    // are always half a period apart. Without a scene the frame counts as 0, which selects the
    // report.
    const int32_t frame = scene ? scene->frameCounter : 0;
    if (frame % kPingPeriodFrames == kPingPhase) {
        SendPing(app.game);
        app.pingSentAt = MsClockNow();
    } else if (frame % kPingPeriodFrames == 0) {
        SendFps(0, static_cast<uint16_t>(OwnEntry().roundTrip), app.game);
    }
    return kTaskKeep;
}

int RoomUiTask::Update() {
    NetRoomScene* scene = CurrentNetRoomScene();
    if (!scene)
        return kTaskKeep;
    if (LobbyLost()) {
        ShowServerLost(*scene);
        return kTaskRemove;
    }
    // Clicks and buttons are handled before leave is tested, so a leave they raise takes effect in
    // the same frame.
    HandleMouse();
    scene->UpdateButtons();
    if (scene->leave)
        return LeaveRoomTo(GetNetLoginScene);
    if (Pressed(*scene, vk::kF1) && !RoomBattleRunning())
        return GetReady();
    return kTaskKeep;
}

void RoomUiTask::HandleMouse() {
    NetRoomScene& scene = *CurrentNetRoomScene();
    int x = 0, y = 0;
    plat::window::GetCursorPosition(&x, &y);
    // Bit 0x80 of a key's state means it is held down. Press and release are compared in window
    // coordinates, and only a finished click is converted to layout coordinates: pressed at (100,
    // 200) and released at (100, 201) is no click.
    const bool down = scene.keys[vk::kLButton] & 0x80;
    if (down && !scene.pressed) {
        scene.pressed = 1;
        scene.pressX = x;
        scene.pressY = y;
    } else if (!down && scene.pressed) {
        scene.pressed = 0;
        // A click is a press and a release at the same place.
        if (x == scene.pressX && y == scene.pressY)
            scene.ClickAt(layout::ToLayoutX(x), layout::ToLayoutY(y));
    }
}

int RoomUiTask::GetReady() {
    NetRoomScene& scene = *CurrentNetRoomScene();
    PlayerEntry& own = OwnEntry();
    // The own row shows the sending text from here on. RoomStartWaitTask accepts F1 as a cancel
    // only after the value has become kReadyConfirmed.
    own.ready = kReadySending;
    // Spectators upload nothing. For others the files are handed over before SendGameStart
    // announces readiness.
    if (own.team != kSpectatorTeam) {
        UploadPilotVoices();
        UploadPilotAnimations();
        UploadPilotPictures();
    }
    scene.tasks.CreateOf<RoomStartWaitTask>(kRoomTaskKey);
    SendGameStart(1, GetApp().lobby);
    return kTaskRemove;
}

int RoomStartWaitTask::Update() {
    NetRoomScene* scene = CurrentNetRoomScene();
    App& app = GetApp();
    if (!scene)
        return kTaskKeep;
    if (LobbyLost()) {
        ShowServerLost(*scene);
        return kTaskRemove;
    }
    scene->UpdateButtons();
    // Once the start picture is up, leave and F1 are no longer looked at; only a lost lobby can
    // still stop the switch. The count starts at 0, so the 60th update after the start creates the
    // battle task.
    if (started) {
        if (++count >= kStartPictureFrames) {
            scene->tasks.CreateOf<RoomEnterBattleTask>(kRoomTaskKey);
            return kTaskRemove;
        }
        return kTaskKeep;
    }
    if (scene->leave) {
        // This blocks the whole frame for a second before the connections are closed.
        plat::os::SleepMs(kLeaveWhileReadyWaitMs);
        return LeaveRoomTo(TitleScene);
    }
    if (OwnEntry().ready == kReadyConfirmed && Pressed(*scene, vk::kF1)) {
        SendGameStart(0, app.lobby);
        scene->tasks.CreateOf<RoomUiTask>(kRoomTaskKey);
        return kTaskRemove;
    }
    if (app.lobby.battleBegun) {
        scene->ShowStartPicture();
        // The flag is cleared as it is taken, so that it cannot start a later wait by itself.
        app.lobby.battleBegun = 0;
        started = 1;
        count = 0;
    }
    return kTaskKeep;
}

int RoomEnterBattleTask::Update() {
    App& app = GetApp();
    app.lobby.inputDelay = app.inputDelay;
    app.demoPlay = 0;
    app.gameMode = kGameModeOnline;
    for (PlayerEntry& e : app.players) {
        // Only human entries lose their ready state; entries of other kinds keep theirs.
        if (e.kind == kPlayerHuman)
            e.ready = 0;
    }
    delete app.scene;
    app.scene = GetOnlineBattleScene();
    return kTaskSceneSwitched;
}

int RoomDisconnectTask::Update() {
    NetRoomScene* scene = CurrentNetRoomScene();
    if (!scene || !Pressed(*scene, vk::kReturn))
        return kTaskKeep;
    plat::os::SleepMs(kDisconnectWaitMs);
    GetApp().lobby.Disconnect();
    GetApp().game.Disconnect();
    // The box is told to end before LeaveRoomTo deletes the scene.
    if (box)
        box->done = 1;
    return LeaveRoomTo(TitleScene);
}

int BackdropSpinTask::Update() {
    NetRoomScene* scene = CurrentNetRoomScene();
    // At 0.05 degrees per update a full turn takes 7200 updates.
    if (scene)
        scene->backdropSpin.RotateY(kBackdropDegreesPerFrame);
    return kTaskKeep;
}

void BackdropDrawTask::Draw3D() {
    NetRoomScene* scene = CurrentNetRoomScene();
    GraphicsManager& gm = GetGraphicsManager();
    if (!scene || !gm.device)
        return;
    // Fog and lighting are switched off for the backdrop and not restored here, so whatever draws
    // afterwards must set the states it needs.
    gm.device->SetRenderState(plat::gfx::RenderState::kFogEnable, 0);
    gm.device->SetRenderState(plat::gfx::RenderState::kLighting, 0);
    scene->backdropSpin.SetWorldScaled(kBackdropScale, kBackdropScale, kBackdropScale);
    scene->backdrop.Draw();
}
