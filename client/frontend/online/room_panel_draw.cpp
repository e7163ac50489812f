// The room as a player sees it: the background, the chat, the ten player rows, the settings panel and the buttons.
#include "client/engine/app/app.h"
#include "client/frontend/layout_draw.h"
#include "client/frontend/message_box_task.h"
#include "client/frontend/online/net_room_scene.h"
#include "client/frontend/online/net_texts.h"
#include "client/frontend/online/room_button.h"
#include "client/frontend/online/room_tasks.h"
#include "protocol/room_names.h"
#include "protocol/server_messages.h"

#include <cstdio>
#include <string>

namespace {

// Paints the waiting room from state kept elsewhere: App supplies the chat log, the text input,
// the players, the lobby and the settings, while the current NetRoomScene supplies textures, robot
// names and buttons. Draw2D is the entry point; it lays the background first and then calls the
// helpers, so their output lands on top. The helpers assign nothing to that state, so a changed
// setting or player entry shows at the next draw without any notification. Text is formatted into
// small local buffers with snprintf, which cuts a long line instead of overrunning.
constexpr int kChatLinesShown = 10;
constexpr float kChatX = 22.0f, kChatTop = 480.0f, kChatLineHeight = 24.0f;
constexpr float kChatInputY = 728.0f;
constexpr uint32_t kOwnColour = 0xFF00FF00u;
constexpr uint32_t kReadyColour = 0xFFFF0000u;
constexpr uint32_t kSendingColour = 0xFF00FF00u;
constexpr uint32_t kCompositionColour = 0xFFFF0000u;
// The robot face is a 42 by 42 square, and the pilot picture beside it comes out equally high: its
// 200 by 150 cut times 0.28 gives 56 by 42.
constexpr float kRobotFaceSize = 42.0f;
constexpr plat::gfx::Rect kPilotCut = {0, 0, 200, 150};
constexpr float kPilotPictureScale = 0.28f;
constexpr float kPilotPictureX = 340.0f;
constexpr float kSettingsTextX = kSettingsRowX + 4;
constexpr float kGeneratorUnlimited = 10.0f;

// Team colours by team number (spectators draw black).
constexpr uint32_t kTeamColours[kRoomSlotCount] = {0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF00FFFF,
                                                   0xFFFF00FF, 0xFF1EB439, 0xFFFFFFFF, 0xFF8000FF, 0xFF80FF80};

void DrawChat(NetRoomScene& /*scene*/) {
    App& app = GetApp();
    // The newest line lowest: line i from the newest goes up from the tenth row.
    int i = 0;
    // With ten rows, the newest line (i = 0) lands at 480 + 24 * 9 = 696 and the tenth (i = 9) at
    // 480. The loop stops at whichever comes first, the end of the log or ten lines, so a short
    // log leaves the upper rows blank.
    for (ChatLine* l = app.chatLog.First(); !app.chatLog.IsEnd(l) && i < kChatLinesShown; l = l->next, ++i) {
        const float y = kChatTop + kChatLineHeight * static_cast<float>(kChatLinesShown - 1 - i);
        layout::DrawShadowText(kFontCaption, l->text.c_str(), kChatX, y, l->colour);
    }
    const TextInput& input = app.textInput;
    const std::string& text = input.GetText();
    layout::DrawShadowText(kFontCaption, text.c_str(), kChatX, kChatInputY, layout::kWhite);
    // The caret where the editor's is; the composition is shown from there, in red.
    const float x = kChatX + static_cast<float>(layout::TextWidth(kFontCaption, text.c_str(), input.GetCaret()));
    const std::string& composition = input.GetComposition();
    if (!composition.empty()) {
        layout::DrawText(kFontCaption, composition.c_str(), x, kChatInputY, kCompositionColour);
        // The composition has a cursor of its own, measured from where the composition starts, so
        // its width is added to x and not to kChatX. While composing, two carets are drawn: a red
        // one here and the white one below.
        const float cx =
            x + static_cast<float>(layout::TextWidth(kFontCaption, composition.c_str(), input.GetCompositionCursor()));
        layout::DrawText(kFontCaption, "|", cx, kChatInputY, kCompositionColour);
    }
    layout::DrawText(kFontCaption, "|", x, kChatInputY, layout::kWhite);
}

void DrawOccupiedRow(NetRoomScene& scene, int slot, float x, float y) {
    App& app = GetApp();
    const PlayerEntry& e = app.players[slot];
    const bool human = e.kind == kPlayerHuman;
    const int32_t robot = e.robot;
    // The robot number is an index into both robotFaces and robotNames, so it must be below the
    // number of folders found and below the capacity of the name list. A number outside that range
    // draws no face and shows the kRandom text as its name.
    const bool listed = robot >= 0 && robot < app.robotFolders.count && robot < kNameListCapacity;
    if (listed)
        layout::DrawPictureSized(&scene.robotFaces[robot], nullptr, x, y, kRobotFaceSize, kRobotFaceSize);
    // Pilot sets are indexed by room slot, not by pilot number, and picture 0 of the slot's set is
    // the one shown here.
    if (human)
        layout::DrawPictureSized(&app.pilots.sets[slot].pictures[0], &kPilotCut, x + kPilotPictureX, y,
                                 200 * kPilotPictureScale, 150 * kPilotPictureScale);
    const uint32_t colour = slot == app.lobby.ownSlot ? kOwnColour : layout::kWhite;
    layout::DrawShadowText(kFontCaption, listed ? scene.robotNames[robot] : nettexts::kRandom, x + 55, y + 18, colour);
    char line[64];
    std::snprintf(line, sizeof line, "%d:%s", slot, e.name);
    layout::DrawShadowText(kFontCaption, line, x + 507, y + 18, colour);
    if (human) {
        std::snprintf(line, sizeof line, "Ping:%d", e.ping);
        layout::DrawShadowText(kFontSmall, line, x + 400, y + 18, layout::kWhite);
    }
    // The spectator test comes before the range test because kSpectatorTeam is a marker and must
    // not be used as an index into kTeamColours. A team outside 0 to kRoomSlotCount - 1 that is
    // not the marker gets no team text.
    if (e.team == kSpectatorTeam) {
        layout::DrawShadowText(kFontCaption, nettexts::kSpectator, x + 897, y, layout::kWhite);
    } else if (e.team >= 0 && e.team < kRoomSlotCount) {
        std::snprintf(line, sizeof line, nettexts::kTeam, e.team);
        layout::DrawShadowText(kFontCaption, line, x + 897, y, kTeamColours[e.team]);
    }
    layout::DrawShadowText(kFontSmall, human ? "Player" : "AI", x + 897, y + 22, layout::kWhite);
    // Ready 1 means confirmed and 2 means the player's data is still being sent; with other values
    // this part of the row stays blank.
    if (e.ready == 1)
        layout::DrawShadowText(kFontCaption, nettexts::kReady, x + 700, y, kReadyColour);
    else if (e.ready == 2)
        layout::DrawShadowText(kFontCaption, nettexts::kSendingData, x + 700, y, kSendingColour);
    // Drawn last in the row so that the picture lies over the face and texts already placed there.
    if (human && e.inBattle)
        layout::DrawPicture(&scene.textures[kRoomPictureNowBattle], x, y);
}

void DrawPlayers(NetRoomScene& scene) {
    const App& app = GetApp();
    for (int slot = 0; slot < kRoomSlotCount; ++slot) {
        const float x = kPlayerRowX, y = PlayerRowY(slot);
        // An empty slot still gets its text at the height where occupied rows show Player or AI,
        // so the column stays aligned.
        if (app.players[slot].kind == kPlayerEmpty)
            layout::DrawShadowText(kFontSmall, nettexts::kEmptySlot, x + 897, y + 22, layout::kWhite);
        else
            DrawOccupiedRow(scene, slot, x, y);
    }
}

void SettingsLine(int row, const char* text) {
    layout::DrawShadowText(kFontCaption, text, kSettingsTextX, SettingsRowY(row) + 3, layout::kWhite);
}

// Modes 0 and 1 have texts of their own; 2 and every higher value fall to the kVoiceAll text, so
// the result is never null and can be appended directly.
const char* VoiceModeText(uint8_t mode) {
    switch (mode) {
    case 0:
        return nettexts::kVoiceNone;
    case 1:
        return nettexts::kVoiceNumbered;
    default:
        return nettexts::kVoiceAll;
    }
}

void DrawSettings() {
    const App& app = GetApp();
    layout::DrawShadowText(kFontCaption, nettexts::kBgmTitle, 680, 10, layout::kWhite);
    // The choice is -2 for random, -1 for the stage's own music, and otherwise an index into
    // bgmList. An index at or past the end of the list, or a number below -2, yields an empty
    // string, so the list is never read out of range.
    const char* music = app.bgmChoice == -2   ? nettexts::kBgmRandom
                        : app.bgmChoice == -1 ? nettexts::kBgmStage
                        : app.bgmChoice >= 0 && app.bgmChoice < static_cast<int32_t>(app.bgmList.size())
                            ? app.bgmList[static_cast<size_t>(app.bgmChoice)].c_str()
                            : "";
    layout::DrawShadowText(kFontCaption, music, 680, 32, layout::kWhite);
    char line[128];
    std::snprintf(line, sizeof line, nettexts::kRuleMode, RuleName(app.lobby.roomRule));
    SettingsLine(0, line);
    std::snprintf(line, sizeof line, nettexts::kSyncLevel, app.syncLevel);
    SettingsLine(1, line);
    std::snprintf(line, sizeof line, nettexts::kInputDelay, app.inputDelay);
    SettingsLine(2, line);
    SettingsLine(3, (std::string(nettexts::kChatEnabled) + (app.chatEnabled ? "ON" : "OFF")).c_str());
    std::snprintf(line, sizeof line, "%s%d", nettexts::kStageNumber, app.stageIndex);
    SettingsLine(4, line);
    std::snprintf(line, sizeof line, nettexts::kHpRate, app.hpRate);
    SettingsLine(5, line);
    // Rates from 10 upwards are shown as the unlimited text, so 9.5 still prints as a number and
    // 10 does not.
    if (app.generatorRate >= kGeneratorUnlimited)
        std::snprintf(line, sizeof line, "%s", nettexts::kGeneratorUnlimited);
    else
        std::snprintf(line, sizeof line, nettexts::kGeneratorRate, app.generatorRate);
    SettingsLine(6, line);
    // Row 7 is filled only under the time survival rule. Under other rules it stays blank and the
    // voice mode keeps row 8, because the row numbers are fixed positions and not a running count.
    if (app.lobby.roomRule == kRuleTimeSurvival) {
        std::snprintf(line, sizeof line, nettexts::kTimeLimit, app.timeLimit);
        SettingsLine(7, line);
    }
    SettingsLine(8, (std::string(nettexts::kVoiceMode) + VoiceModeText(app.voiceMode)).c_str());
}

} // namespace

void RoomPanelDrawTask::Draw2D() {
    // The scene is looked up again on each draw, and without a current room nothing is drawn.
    NetRoomScene* scene = CurrentNetRoomScene();
    if (!scene)
        return;
    layout::DrawPictureSized(&scene->textures[kRoomPictureBackground], nullptr, 0, 0, layout::kWidth, layout::kHeight);
    DrawChat(*scene);
    DrawPlayers(*scene);
    DrawSettings();
    for (int i = 0; i < scene->buttonCount; ++i)
        scene->buttons[i]->Draw();
}
