// The login form's field moves and edits, the probe, the connect to a room, the join, and the message boxes.
#include "client/frontend/online/login_tasks.h"

#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/layout_draw.h"
#include "client/frontend/online/net_login_scene.h"
#include "client/frontend/online/net_room_scene.h"
#include "client/frontend/online/net_texts.h"
#include "client/frontend/online/room_probe.h"
#include "platform/window/key_map.h"

namespace vk = plat::window::vk;

namespace {

// Runs the login as a chain of tasks under one key: each creates its successor and then returns
// kTaskRemove. LoginFormTask edits the fields, probes the rooms and starts two connections;
// LoginConnectTask waits for both and sends the login; LoginResultTask waits for the answer on the
// lobby connection. A failure or refusal drops both connections and leads to LoginDismissTask,
// which brings the form back. Progress is polled from the App's connection state on each Update,
// and a welcome replaces the scene with the room.
constexpr int kConnectAttempts = 5000;

// By default a held key counts once; passing an interval makes it repeat, as the arrow keys do.
bool Pressed(const NetLoginScene& scene, uint8_t key, uint32_t interval = kOncePerPress) {
    return KeyPressed(scene.keys, key, interval) != 0;
}

// The session field a text field edits.
const char* FieldText(int field) {
    const SessionConnection& lobby = GetApp().lobby;
    // Any field but the address yields the player name, so callers ask only for the two text
    // fields.
    return field == kFieldAddress ? lobby.serverIp : lobby.playerName;
}

void DisconnectBoth() {
    App& app = GetApp();
    app.lobby.Disconnect();
    app.game.Disconnect();
}

// A message box that Enter dismisses, bringing the form back.
void ShowFailure(NetLoginScene& scene, const char* textCp932) {
    scene.ShowMessageBox(textCp932);
    scene.tasks.CreateOf<LoginDismissTask>(kLoginTaskKey);
}

const char* RefusalText(int32_t joinResult) {
    switch (joinResult) {
    case kJoinRoomFull:
        return nettexts::kRoomFull;
    case kJoinBattleRunning:
        return nettexts::kBattleRunning;
    // Covers every other code. Welcomed and waiting never get here, because LoginResultTask
    // handles them first.
    default:
        return nettexts::kVersionDiffers;
    }
}

} // namespace

int LeaveToTitle() {
    DisconnectBoth();
    App& app = GetApp();
    // The scene is gone after this, so a caller must return the result at once without touching
    // it.
    delete app.scene;
    // Without a title scene factory the App is left with no scene.
    app.scene = app.services.titleScene ? app.services.titleScene() : nullptr;
    return kTaskSceneSwitched;
}

// Random sits between the last robot and the first. With 3 robots, stepping right goes random, 0,
// 1, 2, random, and stepping left from random gives 2. A step of 0 would count as forward;
// UpdateForm filters it out.
int32_t StepLoginRobot(int32_t robot, int step, int32_t robotCount) {
    if (robotCount <= 0)
        return kRandomRobot;
    if (step < 0) {
        if (robot == kRandomRobot)
            return robotCount - 1;
        return robot - 1 < 0 ? kRandomRobot : robot - 1;
    }
    if (robot == kRandomRobot)
        return 0;
    return robot + 1 >= robotCount ? kRandomRobot : robot + 1;
}

const char* LoginName() {
    App& app = GetApp();
    // A typed name wins over the pilot's. If none is typed and the pilot index is out of range,
    // the result is the empty player name. The pointer refers to the App's own data, not to a
    // copy.
    if (app.lobby.playerName[0] || !app.pilots.HasPilots())
        return app.lobby.playerName;
    const int32_t p = app.pilotIndex;
    return p >= 0 && p < app.pilots.count ? app.pilots.sets[p].name : app.lobby.playerName;
}

int LoginFormTask::Update() {
    NetLoginScene* scene = CurrentNetLoginScene();
    if (!scene)
        return kTaskKeep;
    // Checked before the field, so F1 connects to room 0 from the form and the room list alike,
    // without a probe.
    if (Pressed(*scene, vk::kF1 + 0))
        return Connect(*scene, 0);
    // UpdateForm only sets this state; the probe itself runs on the following Update.
    if (scene->field == kFieldProbing) {
        ProbeRooms(GetApp().lobby.serverIp);
        scene->field = kFieldRoomList;
        return kTaskKeep;
    }
    if (scene->field == kFieldRoomList)
        return UpdateRoomList(*scene);
    return UpdateForm(*scene);
}

void LoginFormTask::MoveField(NetLoginScene& scene, int step) {
    // Adding kFormFields keeps the sum from going negative: from field 0, a step of -1 gives
    // kFormFields - 1.
    scene.field = (scene.field + step + kFormFields) % kFormFields;
    // The shared text input has to be loaded with the new field's text, or it would still hold the
    // previous field's.
    if (scene.field == kFieldAddress || scene.field == kFieldName)
        GetApp().textInput.SetText(FieldText(scene.field));
}

int LoginFormTask::UpdateForm(NetLoginScene& scene) {
    App& app = GetApp();
    if (Pressed(scene, vk::kEscape))
        return LeaveToTitle();
    // Moves come before the left and right handling below, which therefore acts on the newly
    // selected field.
    if (Pressed(scene, vk::kUp, kArrowRepeatMs))
        MoveField(scene, -1);
    if (Pressed(scene, vk::kDown, kArrowRepeatMs))
        MoveField(scene, 1);
    const bool left = Pressed(scene, vk::kLeft, kArrowRepeatMs);
    const bool right = Pressed(scene, vk::kRight, kArrowRepeatMs);
    // Left wins when both are pressed.
    const int step = left ? -1 : right ? 1 : 0;
    if (scene.field == kFieldRobot && step != 0)
        app.loginRobot = StepLoginRobot(app.loginRobot, step, app.robotFolders.count);
    // Without pilot folders there is nothing to step through.
    if (scene.field == kFieldPilot && step != 0 && app.pilots.count > 0)
        app.pilotIndex = ((app.pilotIndex + step) % app.pilots.count + app.pilots.count) % app.pilots.count;
    if (scene.field == kFieldConnect && Pressed(scene, vk::kReturn))
        scene.field = kFieldProbing;
    return kTaskKeep;
}

int LoginFormTask::UpdateRoomList(NetLoginScene& scene) {
    if (Pressed(scene, vk::kEscape)) {
        // Escape goes back one level to the form here, whereas in the form it leaves for the
        // title.
        scene.field = kFieldConnect;
        return kTaskKeep;
    }
    if (Pressed(scene, vk::kUp, kArrowRepeatMs))
        scene.roomCursor = (scene.roomCursor + kProbedRooms - 1) % kProbedRooms;
    if (Pressed(scene, vk::kDown, kArrowRepeatMs))
        scene.roomCursor = (scene.roomCursor + 1) % kProbedRooms;
    if (Pressed(scene, vk::kReturn))
        return Connect(scene, scene.roomCursor);
    return kTaskKeep;
}

// Each room has its own pair of ports: room 2 uses both bases plus 2. The game connection is
// started only once the lobby's has started. If either can't start, the form task stays in place
// and no message box is shown.
int LoginFormTask::Connect(NetLoginScene& scene, int room) {
    App& app = GetApp();
    const char* address = app.lobby.serverIp;
    const int lobbyStarted =
        app.lobby.StartConnect(0, address, kLobbyPortBase + room, kConnectAttempts, IgnoreConnectEvent, 0);
    const int gameStarted =
        lobbyStarted ? app.game.StartConnect(0, address, kGamePortBase + room, kConnectAttempts, IgnoreConnectEvent, 0)
                     : 0;
    if (!gameStarted) {
        // A half-started pair would stay connected behind the form.
        if (lobbyStarted)
            app.lobby.Disconnect();
        return kTaskKeep;
    }
    scene.ShowMessageBox(nettexts::kConnecting);
    scene.tasks.CreateOf<LoginConnectTask>(kLoginTaskKey);
    return kTaskRemove;
}

int LoginConnectTask::Update() {
    NetLoginScene* scene = CurrentNetLoginScene();
    App& app = GetApp();
    if (!scene)
        return kTaskKeep;
    const int32_t lobby = app.lobby.connectState, game = app.game.connectState;
    // Tested first, so one failed connection ends the attempt even if the other is up.
    if (lobby == kConnectFailed || game == kConnectFailed) {
        DisconnectBoth();
        ShowFailure(*scene, nettexts::kConnectFailed);
        return kTaskRemove;
    }
    // The login waits for both connections although it travels on the lobby alone, so a player
    // doesn't enter a room without a game connection.
    if (lobby == kConnectConnected && game == kConnectConnected) {
        SendLogin(LoginName(), app.loginRobot, kClientVersion, app.lobby);
        scene->ShowMessageBox(nettexts::kEntering);
        scene->tasks.CreateOf<LoginResultTask>(kLoginTaskKey);
        return kTaskRemove;
    }
    return kTaskKeep;
}

int LoginResultTask::Update() {
    NetLoginScene* scene = CurrentNetLoginScene();
    App& app = GetApp();
    if (!scene)
        return kTaskKeep;
    const int32_t result = app.lobby.joinResult;
    if (result == kJoinWelcomed) {
        // Both connections stay open for the room scene. The login scene is gone after the delete,
        // so nothing here may use it again.
        delete app.scene;
        app.scene = GetNetRoomScene();
        return kTaskSceneSwitched;
    }
    if (result == kJoinWaiting) {
        // A room that closes the connection without an answer would keep the box up for ever.
        if (app.lobby.stateBits & kConnectionWritable)
            return kTaskKeep;
        DisconnectBoth();
        ShowFailure(*scene, nettexts::kConnectFailed);
        return kTaskRemove;
    }
    DisconnectBoth();
    ShowFailure(*scene, RefusalText(result));
    // Cleared so that the next attempt's LoginResultTask waits for a fresh answer instead of
    // reading this refusal again.
    app.lobby.joinResult = kJoinWaiting;
    return kTaskRemove;
}

int LoginDismissTask::Update() {
    NetLoginScene* scene = CurrentNetLoginScene();
    if (!scene || !Pressed(*scene, vk::kReturn))
        return kTaskKeep;
    // The form restarts on the address, and the text input is loaded to match, as MoveField does
    // for a normal move.
    scene->field = kFieldAddress;
    GetApp().textInput.SetText(FieldText(kFieldAddress));
    scene->tasks.CreateOf<LoginFormTask>(kLoginTaskKey);
    scene->CloseMessageBox();
    return kTaskRemove;
}
