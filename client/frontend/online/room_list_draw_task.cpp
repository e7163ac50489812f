// The login form as a player sees it, and the room list over it while a room is being chosen.
#include "client/engine/app/app.h"
#include "client/frontend/layout_draw.h"
#include "client/frontend/online/login_tasks.h"
#include "client/frontend/online/net_login_scene.h"
#include "client/frontend/online/net_texts.h"
#include "protocol/room_names.h"

#include <cstdio>
#include <string>

namespace {

// Draws the login form and, while the room list is the current field, lays the list over it.
// Draw2D fetches the scene on each call and paints back to front: background, field contents and
// highlight bar, then the shade, cursor bar and room rows. The values come from the App and the
// scene, and the drawing changes neither. RoomStatusText does no drawing; it only writes a room's
// status into the caller's buffer.
constexpr float kRowX = 262.0f;
constexpr float kBarWidth = 709.0f;
constexpr float kTextX = kRowX + 14.0f;
// Colours are alpha, red, green, blue. This bar is painted over the field's contents, so its alpha
// of 0x32, about a fifth, keeps them readable.
constexpr uint32_t kBarColour = 0x32FF0000u;
constexpr uint32_t kShade = 0xC8000000u;
constexpr uint32_t kCursorBarColour = 0xC80040FFu;
constexpr uint32_t kCompositionColour = 0xFFFF0000u;
constexpr uint32_t kMessageColour = 0xFFFFFF00u;

struct FieldRow {
    float y;
    float height;
};
// Indexed by the form's field constants, so the order must match theirs. The last row has no
// contents drawn here, only the bar when it is selected.
constexpr FieldRow kFieldRows[kFormFields] = {{122, 30}, {194, 30}, {266, 192}, {466, 150}, {690, 64}};

constexpr float kRobotPictureScale = 0.25f;
constexpr float kRandomBoxWidth = 256.0f, kRandomBoxHeight = 192.0f;
constexpr plat::gfx::Rect kFaceCut = {0, 0, 200, 150};
constexpr float kRoomRowsTop = 100.0f, kRoomRowHeight = 72.0f;
constexpr float kPlayersTop = 500.0f, kPlayerLineHeight = 24.0f;
constexpr float kRoomStatusX = 640.0f;

// A text field: its text, the caret at its end while edited, and the composition in red behind it.
void DrawTextField(const char* text, float y, bool edited) {
    layout::DrawShadowText(kFontMedium, text, kTextX, y + 3, layout::kWhite);
    if (!edited)
        return;
    const TextInput& input = GetApp().textInput;
    float x = kTextX + static_cast<float>(layout::TextWidth(kFontMedium, text));
    const std::string& composition = input.GetComposition();
    if (!composition.empty()) {
        layout::DrawText(kFontMedium, composition.c_str(), x, y + 3, kCompositionColour);
        // Measures the composition only up to its cursor, so the red caret can stand inside the
        // unfinished text.
        x += static_cast<float>(layout::TextWidth(kFontMedium, composition.c_str(), input.GetCompositionCursor()));
        layout::DrawText(kFontMedium, "|", x, y + 3, kCompositionColour);
        // Back to the end of the entered text, so the white caret marks where the composition will
        // go in.
        x = kTextX + static_cast<float>(layout::TextWidth(kFontMedium, text));
    }
    layout::DrawText(kFontMedium, "|", x, y + 3, layout::kWhite);
}

void DrawRobotField(NetLoginScene& scene) {
    const App& app = GetApp();
    const float y = kFieldRows[kFieldRobot].y;
    const int32_t robot = app.loginRobot;
    // The index must fit both the folder list and the name list's capacity; every other value is
    // drawn as the black random box.
    if (robot >= 0 && robot < app.robotFolders.count && robot < kNameListCapacity) {
        layout::DrawPicture(&scene.robotPictures[robot], kTextX, y, kRobotPictureScale);
        return;
    }
    layout::DrawPictureSized(&scene.textures[kLoginPictureDot], nullptr, kTextX, y, kRandomBoxWidth, kRandomBoxHeight,
                             layout::kBlack);
    const int w = layout::TextWidth(kFontMedium, nettexts::kRandom);
    // Centres the label in the box: a text 100 wide starts (256 - 100) / 2 = 78 from the left
    // edge.
    layout::DrawShadowText(kFontMedium, nettexts::kRandom, kTextX + (kRandomBoxWidth - static_cast<float>(w)) / 2,
                           y + kRandomBoxHeight / 2 - 12, layout::kWhite);
}

void DrawPilotField() {
    App& app = GetApp();
    const int32_t p = app.pilotIndex;
    // Without a valid pilot the field stays blank.
    if (p < 0 || p >= app.pilots.count)
        return;
    const float y = kFieldRows[kFieldPilot].y;
    PlayerResourceSet& set = app.pilots.sets[p];
    // The cut and the drawn size are both 200 x 150, so the face is not scaled.
    layout::DrawPictureSized(&set.pictures[0], &kFaceCut, kTextX, y, 200, 150);
    layout::DrawShadowText(kFontMedium, set.name, kTextX + 220, y + 63, layout::kWhite);
}

void DrawForm(NetLoginScene& scene) {
    const App& app = GetApp();
    layout::DrawPictureSized(&scene.textures[kLoginPictureBackground], nullptr, 0, 0, layout::kWidth, layout::kHeight);
    DrawTextField(app.lobby.serverIp, kFieldRows[kFieldAddress].y, scene.field == kFieldAddress);
    DrawTextField(app.lobby.playerName, kFieldRows[kFieldName].y, scene.field == kFieldName);
    DrawRobotField(scene);
    DrawPilotField();
    // scene.field can also hold kFieldRoomList, so it is checked before it indexes kFieldRows.
    if (scene.field >= 0 && scene.field < kFormFields) {
        const FieldRow& row = kFieldRows[scene.field];
        layout::DrawPictureSized(&scene.textures[kLoginPictureDot], nullptr, kRowX, row.y, kBarWidth, row.height,
                                 kBarColour);
    }
}

void DrawRoomRow(int room, float y) {
    const App& app = GetApp();
    const RoomListRow& row = app.roomList[room];
    char line[128];
    // Rooms are numbered from 0 inside and from 1 on the screen.
    std::snprintf(line, sizeof line, nettexts::kRoomRow, room + 1, RoomName(room));
    layout::DrawShadowText(kFontMedium, line, 20, y + 6, layout::kWhite);
    layout::DrawShadowText(kFontCaption, row.message, 60, y + 40, kMessageColour);
    // line is used again as the status buffer, which is possible because the room's title has
    // already been drawn.
    layout::DrawShadowText(kFontMedium, RoomStatusText(room, line, sizeof line), kRoomStatusX, y + 6, layout::kWhite);
}

void DrawRoomList(NetLoginScene& scene) {
    const App& app = GetApp();
    Texture* dot = &scene.textures[kLoginPictureDot];
    layout::DrawPictureSized(dot, nullptr, 0, 0, layout::kWidth, layout::kHeight, kShade);
    // The bar goes under the rows so that their text stays clear. Cursor 2 puts it at y 100 + 2 *
    // 72 = 244.
    layout::DrawPictureSized(dot, nullptr, 0, kRoomRowsTop + kRoomRowHeight * static_cast<float>(scene.roomCursor),
                             layout::kWidth, kRoomRowHeight, kCursorBarColour);
    layout::DrawText(kFontLarge, nettexts::kRoomSelectTitle, 20, 10, layout::kWhite);
    for (int room = 0; room < kProbedRooms; ++room)
        DrawRoomRow(room, kRoomRowsTop + kRoomRowHeight * static_cast<float>(room));
    layout::DrawShadowText(kFontMedium, nettexts::kPlayerInfo, 20, kPlayersTop - 30, layout::kWhite);
    // The names belong to the room under the cursor, which must lie within the probed rooms as it
    // is used unchecked.
    const RoomListRow& row = app.roomList[scene.roomCursor];
    for (int i = 0; i < kRoomListNames; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%d:%s", i, row.names[i]);
        layout::DrawShadowText(kFontCaption, line, 40, kPlayersTop + kPlayerLineHeight * static_cast<float>(i),
                               layout::kWhite);
    }
}

} // namespace

// Returns the buffer it was given, so the call can stand directly as a text argument. size must be
// above 0; longer text is cut and still terminated.
const char* RoomStatusText(int room, char* buffer, int size) {
    const App& app = GetApp();
    // The range is tested first, so an invalid room never indexes the probe states. A room whose
    // probe has not been answered also counts as unreachable.
    if (room < 0 || room >= kProbedRooms || app.roomProbeState[room] != kProbeAnswered) {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", nettexts::kRoomUnreachable);
        return buffer;
    }
    const RoomListRow& row = app.roomList[room];
    char humans[32];
    std::snprintf(humans, sizeof humans, nettexts::kRoomHumans, row.humans);
    // The rule's name comes first and the head count follows directly, ending in 3/10 for three
    // humans.
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s", RuleName(row.gameMode), humans);
    return buffer;
}

void RoomListDrawTask::Draw2D() {
    // Without a login scene there is nothing to draw from.
    NetLoginScene* scene = CurrentNetLoginScene();
    if (!scene)
        return;
    DrawForm(*scene);
    if (scene->field == kFieldRoomList)
        DrawRoomList(*scene);
}
