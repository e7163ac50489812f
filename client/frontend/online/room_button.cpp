// Positions, pictures, enable rules and actions of the room's 21 button kinds.
#include "client/frontend/online/room_button.h"

#include "client/engine/app/app.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/layout_draw.h"
#include "client/frontend/online/net_room_scene.h"
#include "client/frontend/online/online_battle_link.h"
#include "protocol/server_messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Places, enables and carries out the room's buttons. CreateRoomButtons allocates each one, runs
// Init and then Update on it, and fills the caller's array. Init reads the own slot and the room
// rule from the App's lobby, so both must be set before the buttons are made. An action steps a
// value held in the App or in a player entry and then sends it: settings go through
// SendAppRoomSettings, row changes through SendLoginInfo, while the music choice stays local. The
// buttons keep no copy of these values.
constexpr int32_t kMaxSyncLevel = 5;
constexpr int32_t kMaxInputDelay = 20;
constexpr int32_t kRatePrecision = 10;
constexpr int32_t kMinRateTenths = 1, kMaxRateTenths = 100;
constexpr int32_t kTimeStep = 5, kMinTime = 5, kMaxTime = 60;
constexpr int32_t kVoiceModes = 3;
constexpr int32_t kTeams = 10;

struct Placement {
    float x, y;
};

// Settings rows: 1 SyncLevel, 2 input delay, 3 chat, 4 stage, 5 HP rate, 6 generator rate, 7 time, 8 voice.
int SettingsRow(RoomButtonKind kind) {
    switch (kind) {
    case RoomButtonKind::kSyncLevelLeft:
    case RoomButtonKind::kSyncLevelRight:
        return 1;
    case RoomButtonKind::kInputDelayLeft:
    case RoomButtonKind::kInputDelayRight:
        return 2;
    case RoomButtonKind::kChat:
        return 3;
    case RoomButtonKind::kStageLeft:
    case RoomButtonKind::kStageRight:
        return 4;
    case RoomButtonKind::kHpRateLeft:
    case RoomButtonKind::kHpRateRight:
        return 5;
    case RoomButtonKind::kGeneratorRateLeft:
    case RoomButtonKind::kGeneratorRateRight:
        return 6;
    case RoomButtonKind::kTimeLeft:
    case RoomButtonKind::kTimeRight:
        return 7;
    case RoomButtonKind::kVoice:
        return 8;
    // Music and player-row kinds have no settings row; SettingsPlacement deals with the music
    // arrows before it asks for one.
    default:
        return 0;
    }
}

// This one list decides the side, the picture and the step direction. A left arrow missing here
// would show the right picture and step forward.
bool IsLeft(RoomButtonKind kind) {
    switch (kind) {
    case RoomButtonKind::kMusicLeft:
    case RoomButtonKind::kSyncLevelLeft:
    case RoomButtonKind::kInputDelayLeft:
    case RoomButtonKind::kStageLeft:
    case RoomButtonKind::kHpRateLeft:
    case RoomButtonKind::kGeneratorRateLeft:
    case RoomButtonKind::kTimeLeft:
    case RoomButtonKind::kRobotLeft:
    case RoomButtonKind::kTeamLeft:
        return true;
    default:
        return false;
    }
}

int Step(RoomButtonKind kind) {
    return IsLeft(kind) ? -1 : 1;
}

// C++ remainders keep the sign of the dividend, so span is added before the second remainder. With
// range 1 to 5, value 1 and step -1, the offset -1 becomes 4 and the result is 5. last must not be
// below first, or span could be 0.
int32_t Wrap(int32_t value, int step, int32_t first, int32_t last) {
    const int32_t span = last - first + 1;
    return first + ((value - first + step) % span + span) % span;
}

Placement SettingsPlacement(RoomButtonKind kind) {
    if (kind == RoomButtonKind::kMusicLeft)
        return {644, 30};
    if (kind == RoomButtonKind::kMusicRight)
        return {660, 30};
    // Row 1 gives y 483. Left arrows stand at x 714 and everything else at 990, including the
    // single chat and voice buttons.
    const float rowY = SettingsRowY(SettingsRow(kind)) + 3;
    return {IsLeft(kind) ? kSettingsRowX - 16 : kSettingsRowX + 260, rowY};
}

Placement RowPlacement(RoomButtonKind kind, int slot) {
    const float x = kPlayerRowX, y = PlayerRowY(slot);
    switch (kind) {
    case RoomButtonKind::kRobotLeft:
        return {x + 471, y + 1};
    case RoomButtonKind::kRobotRight:
        return {x + 487, y + 1};
    case RoomButtonKind::kTeamLeft:
        return {x + 865, y + 1};
    case RoomButtonKind::kTeamRight:
        return {x + 881, y + 1};
    // The add-or-remove button sits lower in the row than the arrows: slot 2 starts at y 138, so
    // its button is at 161.
    default:
        return {x + 914, y + 23};
    }
}

// The App is changed first because the send at the end reads its values from there. A kind that is
// no setting returns without sending.
void ChangeSetting(RoomButtonKind kind) {
    App& app = GetApp();
    const int step = Step(kind);
    switch (kind) {
    case RoomButtonKind::kSyncLevelLeft:
    case RoomButtonKind::kSyncLevelRight:
        app.syncLevel = Wrap(app.syncLevel, step, 1, kMaxSyncLevel);
        break;
    case RoomButtonKind::kInputDelayLeft:
    case RoomButtonKind::kInputDelayRight:
        app.inputDelay = Wrap(app.inputDelay, step, 1, kMaxInputDelay);
        break;
    case RoomButtonKind::kChat:
        app.chatEnabled = app.chatEnabled ? 0 : 1;
        break;
    case RoomButtonKind::kStageLeft:
    case RoomButtonKind::kStageRight:
        // With no stage folders the range would be 0 to -1, a span of 0 and a division by zero.
        // The index is then left alone, though the settings are still sent.
        if (app.netStageFolders.count > 0)
            app.stageIndex = Wrap(app.stageIndex, step, 0, app.netStageFolders.count - 1);
        break;
    case RoomButtonKind::kHpRateLeft:
    case RoomButtonKind::kHpRateRight:
        app.hpRate = StepRate(app.hpRate, step);
        break;
    case RoomButtonKind::kGeneratorRateLeft:
    case RoomButtonKind::kGeneratorRateRight:
        app.generatorRate = StepRate(app.generatorRate, step);
        break;
    case RoomButtonKind::kTimeLeft:
    case RoomButtonKind::kTimeRight:
        app.timeLimit = StepTime(app.timeLimit, step);
        break;
    case RoomButtonKind::kVoice:
        // One button serves this setting, so it only moves forward: 0, 1, 2, then 0 again.
        app.voiceMode = static_cast<uint8_t>(Wrap(app.voiceMode, 1, 0, kVoiceModes - 1));
        break;
    default:
        return;
    }
    SendAppRoomSettings();
}

} // namespace

int32_t StepMusicChoice(int32_t choice, int step, int32_t count) {
    // The cycle: stage music (-1), own music 0 .. count - 1, random own music (-2).
    const int32_t position = choice == -2 ? count + 1 : choice + 1;
    // The clamp brings a choice beyond the present list back into the cycle. With count 3, choice
    // 7 is position 8, held to 4, and a step right gives position 0, the stage music.
    const int32_t next = Wrap(std::clamp(position, 0, count + 1), step, 0, count + 1);
    return next == count + 1 ? -2 : next - 1;
}

int32_t StepTeam(int32_t team, int step) {
    // 0 .. 9 then the spectators (100) at position 10.
    const int32_t position = team == kSpectatorTeam ? kTeams : std::clamp(team, 0, kTeams - 1);
    // Using position 10 for the spectators closes the gap between 9 and 100: right from 9 gives
    // 100, right again gives 0, and left from 0 gives 100.
    const int32_t next = Wrap(position, step, 0, kTeams);
    return next == kTeams ? kSpectatorTeam : next;
}

int32_t StepRoomRobot(int32_t robot, int step, int32_t count) {
    // Without folders only the random choice remains; the clamp below would also get an upper
    // bound under its lower one.
    if (count <= 0)
        return kRandomRobot;
    // Random takes the position after the last folder. With 5 folders, right from 4 gives random,
    // and right again gives 0.
    const int32_t position = robot == kRandomRobot ? count : std::clamp(robot, 0, count - 1);
    const int32_t next = Wrap(position, step, 0, count);
    return next == count ? kRandomRobot : next;
}

float StepRate(float rate, int step) {
    // In whole tenths, so that repeated steps never drift.
    const int32_t tenths = static_cast<int32_t>(std::lround(rate * kRatePrecision)) + step;
    // A rate of 0.7 stepped up is 8 tenths, or 0.8; 0.1 stepped down is 0 tenths, held at 1, so it
    // stays 0.1.
    return static_cast<float>(std::clamp(tenths, kMinRateTenths, kMaxRateTenths)) / kRatePrecision;
}

int32_t StepTime(int32_t minutes, int step) {
    return std::clamp(minutes + step * kTimeStep, kMinTime, kMaxTime);
}

// The full set goes out whichever setting changed, so the App must hold valid values for all of
// them.
void SendAppRoomSettings() {
    const App& app = GetApp();
    SendRoomSettings(app.syncLevel, app.inputDelay, app.chatEnabled, app.stageIndex, app.hpRate, app.generatorRate,
                     app.timeLimit, app.voiceMode, GetApp().lobby);
}

// Settings buttons work for every player, whatever the own slot is.
void RoomButton::Update() {
    enabled = 1;
}

void RoomButton::Init(NetRoomScene& scene) {
    const Placement p = SettingsPlacement(kind);
    x = p.x;
    y = p.y;
    texture = &scene.textures[IsLeft(kind) ? kRoomPictureLeft : kRoomPictureRight];
    // The time limit's arrows show only under the time survival rule. This is settled in Init, not
    // in Update, so a rule change needs Init again.
    const bool timed = GetApp().lobby.roomRule == kRuleTimeSurvival;
    visible = (kind == RoomButtonKind::kTimeLeft || kind == RoomButtonKind::kTimeRight) ? timed : 1;
}

void RoomButton::Action() {
    App& app = GetApp();
    // Returning here keeps the music choice out of the settings message.
    if (kind == RoomButtonKind::kMusicLeft || kind == RoomButtonKind::kMusicRight) {
        app.bgmChoice = StepMusicChoice(app.bgmChoice, Step(kind), static_cast<int32_t>(app.bgmList.size()));
        return;
    }
    ChangeSetting(kind);
}

void RoomButton::Draw() {
    if (visible && enabled)
        layout::DrawPictureSized(texture, nullptr, x, y, kRoomButtonSize, kRoomButtonSize, colour);
}

void PlayerRowButton::Init(NetRoomScene& scene) {
    const Placement p = RowPlacement(kind, slot);
    x = p.x;
    y = p.y;
    if (kind == RoomButtonKind::kComputer)
        texture = &scene.textures[kRoomPictureCursor];
    else
        texture = &scene.textures[IsLeft(kind) ? kRoomPictureLeft : kRoomPictureRight];
    // Slot 0 sees all five buttons in every row. A player in slot 3 sees just the four arrows of
    // row 3.
    const int own = GetApp().lobby.ownSlot;
    if (own == 0)
        visible = 1;
    else
        visible = kind != RoomButtonKind::kComputer && slot == own;
}

// Arrows need an occupied row, so the result changes as players come and go and this must be run
// again then. The add-or-remove button also works on an empty row, since that is how the row gets
// filled.
void PlayerRowButton::Update() {
    const App& app = GetApp();
    const int own = app.lobby.ownSlot;
    if (kind == RoomButtonKind::kComputer)
        enabled = own == 0;
    else
        enabled = app.players[slot].kind != kPlayerEmpty && (slot == own || own == 0);
}

void PlayerRowButton::Action() {
    App& app = GetApp();
    PlayerEntry& e = app.players[slot];
    switch (kind) {
    case RoomButtonKind::kRobotLeft:
    case RoomButtonKind::kRobotRight:
        // An entry in battle keeps its robot and team, and the return also skips the send.
        if (e.inBattle)
            return;
        e.robot = StepRoomRobot(e.robot, Step(kind), app.robotFolders.count);
        break;
    case RoomButtonKind::kTeamLeft:
    case RoomButtonKind::kTeamRight:
        if (e.inBattle)
            return;
        e.team = StepTeam(e.team, Step(kind));
        break;
    default:
        // The add-or-remove button toggles: an empty row gets a picked name and becomes a computer
        // player, while an occupied one is marked empty with its other fields left as they are.
        if (e.kind == kPlayerEmpty) {
            PickRoomComputerName(e.name);
            e.kind = kPlayerComputer;
        } else {
            e.kind = kPlayerEmpty;
        }
        break;
    }
    // Sent after the entry is changed, so the message carries the new values. The slot names the
    // row, which lets slot 0 change rows other than its own.
    SendLoginInfo(slot, e.name, e.robot, e.team, e.kind, app.lobby);
}

// The caller owns the buttons stored in out and must delete them; those beyond capacity are
// deleted here and not counted in the result.
int CreateRoomButtons(NetRoomScene& scene, RoomButton** out, int capacity) {
    int n = 0;
    auto add = [&](RoomButton* b) {
        if (n < capacity) {
            b->Init(scene);
            b->Update();
            out[n++] = b;
        } else {
            delete b;
        }
    };
    static constexpr RoomButtonKind kSettings[] = {
        RoomButtonKind::kMusicLeft,
        RoomButtonKind::kMusicRight,
        RoomButtonKind::kSyncLevelLeft,
        RoomButtonKind::kSyncLevelRight,
        RoomButtonKind::kInputDelayLeft,
        RoomButtonKind::kInputDelayRight,
        RoomButtonKind::kChat,
        RoomButtonKind::kStageLeft,
        RoomButtonKind::kStageRight,
        RoomButtonKind::kHpRateLeft,
        RoomButtonKind::kHpRateRight,
        RoomButtonKind::kGeneratorRateLeft,
        RoomButtonKind::kGeneratorRateRight,
        RoomButtonKind::kTimeLeft,
        RoomButtonKind::kTimeRight,
        RoomButtonKind::kVoice,
    };
    static constexpr RoomButtonKind kRow[] = {RoomButtonKind::kRobotLeft, RoomButtonKind::kRobotRight,
                                              RoomButtonKind::kTeamLeft, RoomButtonKind::kTeamRight,
                                              RoomButtonKind::kComputer};
    // Stops the build if the number of kinds changes without these two lists following.
    static_assert(std::size(kSettings) + std::size(kRow) == kRoomButtonKinds);
    for (RoomButtonKind kind : kSettings)
        add(new RoomButton(kind, -1));
    // Row buttons follow the 16 settings buttons, so an index is 16 + 5 * slot + place in kRow:
    // slot 2's left team arrow is 16 + 10 + 2 = 28.
    for (int slot = 0; slot < kRoomSlotCount; ++slot) {
        for (RoomButtonKind kind : kRow)
            add(new PlayerRowButton(kind, slot));
    }
    return n;
}
