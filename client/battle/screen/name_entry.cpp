// Name entry, ranking table and the save of the high-score table.
#include "client/battle/screen/name_entry.h"

#include "client/battle/battle_textures.h"
#include "client/battle/return_to_title_task.h"
#include "client/battle/screen/score_table.h"
#include "client/engine/app/app.h"
#include "client/engine/files/scramble.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/render/sprite_draw.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"
#include "client/world/hud_draw.h"
#include "platform/math/matrix.h"
#include "platform/window/key_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Takes a finished battle's score into the high-score table, lets the player choose its three
// symbols, then shows and saves the table. StartNameEntry creates an input task whose Init inserts
// the score and creates the display task. Update edits the entry inside App::scoreTable itself and
// copies only rank and cursor to the display, which draws the name from that same table. Return
// erases the display and calls StartSaveScore, which puts up the ranking and a task that writes
// the file on the next Return and starts the way back to the title.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr int32_t kCell = 64;
constexpr int32_t kFontColumns = 8;
constexpr uint32_t kEnterMs = 1000;
constexpr uint32_t kMoveMs = 1000;
constexpr uint32_t kSymbolMs = 300;
constexpr int32_t kFaceWidth = 256;
constexpr int32_t kFaceHeight = 64;

void DrawPictureAt(BattleScene& scene, Texture& picture, const plat::gfx::Rect* source, float x, float y,
                   uint32_t argb) {
    // The translation stands before the scaling, so x and y are layout units that are scaled to
    // the window together with the picture.
    scene.spriteTransform.world = plat::math::MatrixTranslation(x, y, 0) * LayoutScaling();
    scene.spriteTransform.SetSpriteTransform();
    DrawSpritePicture(&picture, source, nullptr, argb);
}

// The format must take exactly one int. Its width is a minimum: 1234 under "%09d" gives 000001234,
// while a longer number simply runs wider.
void DrawNumberText(BattleScene& scene, const char* format, int32_t value, float x, float y, uint32_t argb) {
    char text[32];
    std::snprintf(text, sizeof text, format, int(value));
    scene.DrawDigitText(text, int32_t(std::strlen(text)), x, y, 1.0f, -10, argb);
}

// Callers repeat this on each update, so a combatant that was added or set active since the last
// one is cleared again. The cast is unchecked: the list may hold nothing but Combatant objects.
void FreezeCombatants(BattleScene& scene) {
    for (WorldObject* o = scene.combatants.First(); !scene.combatants.IsEnd(o); o = o->next)
        static_cast<Combatant*>(o)->active = 0;
}

bool Pressed(BattleScene& scene, uint8_t key, uint32_t interval) {
    return KeyPressed(scene.keys, key, interval) != 0;
}

} // namespace

void DrawScoreName(BattleScene& scene, Texture& font, const ScoreEntry& entry, float x, float y) {
    for (int k = 0; k < kScoreNameSymbols; ++k) {
        const int32_t s = ScoreSymbol(entry.name[k]);
        // The font has eight cells to a row. Symbol 10 is column 2 of row 1, so left is 128 and
        // top is 64; the highest symbol, 31, ends at 512 by 256.
        const int32_t left = (s % kFontColumns) * kCell, top = (s / kFontColumns) * kCell;
        const plat::gfx::Rect cell = {left, top, left + kCell, top + kCell};
        DrawPictureAt(scene, font, &cell, x + float(kCell * k), y, kWhite);
    }
}

NameEntryDisplayTask::NameEntryDisplayTask() {
    LoadBattlePicture(&result, "Texture/result.png");
    LoadBattlePicture(&cursorPicture, "Texture/RankCursor.png");
    LoadBattlePicture(&font, "Texture/Font.png");
}

void NameEntryDisplayTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    DrawPictureAt(*scene, result, nullptr, 0, 0, kWhite);
    DrawNumberText(*scene, "%03d", kills, 405, 218, kWhite);
    DrawNumberText(*scene, "%09d", score, 405, 398, kWhite);
    // An unranked score has rank 10, which is no index into entries. It gets the picture and its
    // two numbers but no name or cursor.
    if (rank < 0 || rank >= kScoreEntries)
        return;
    DrawNumberText(*scene, "%02d", rank + 1, 313, 512, kYellow);
    DrawScoreName(*scene, font, GetApp().scoreTable.entries[rank], 413, 512);
    // The step of one cell per cursor position matches DrawScoreName, which starts at the same
    // 413: cursor 2 lands at 541, on the third symbol.
    DrawPictureAt(*scene, cursorPicture, nullptr, float(413 + kCell * cursor), 512, kWhite);
}

// Must run once, before the first Update, which uses scene unchecked. A second call would insert
// the score again.
void NameEntryInputTask::Init(BattleScene* battle, int32_t robot, int32_t score, int32_t kills) {
    scene = battle;
    const uint8_t name[kScoreNameSymbols] = {0, 0, 0};
    rank = InsertScore(GetApp().scoreTable, name, score, kills, robot);
    cursor = 0;
    display = scene->tasks.CreateOf<NameEntryDisplayTask>(kNameEntryDisplayKey);
    display->rank = rank;
    display->cursor = cursor;
    // Score and kills are handed over only here; rank and cursor are refreshed by Update.
    display->score = score;
    display->kills = kills;
}

int NameEntryInputTask::Update() {
    // Without a rank there is no entry to edit, so the arrow keys are ignored and only Return has
    // an effect.
    if (rank >= 0 && rank < kScoreEntries) {
        using namespace plat::window;
        // Adding the count before subtracting keeps the remainder from going negative: from 0 the
        // step left gives (0 + 3 - 1) % 3 = 2.
        if (Pressed(*scene, vk::kLeft, kMoveMs))
            cursor = (cursor + kNameEntryCursors - 1) % kNameEntryCursors;
        if (Pressed(*scene, vk::kRight, kMoveMs))
            cursor = (cursor + 1) % kNameEntryCursors;
        // Taken after the cursor has moved, so a symbol key in the same update changes the newly
        // selected place.
        uint8_t& symbol = GetApp().scoreTable.entries[rank].name[cursor];
        // The stored byte is masked to 0-31 before the step, and the step wraps: up from 0 gives
        // 31, down from 31 gives 0.
        if (Pressed(*scene, vk::kUp, kSymbolMs))
            symbol = uint8_t((ScoreSymbol(symbol) + kScoreSymbols - 1) % kScoreSymbols);
        if (Pressed(*scene, vk::kDown, kSymbolMs))
            symbol = uint8_t((ScoreSymbol(symbol) + 1) % kScoreSymbols);
    }
    FreezeCombatants(*scene);
    if (display) {
        display->rank = rank;
        display->cursor = cursor;
    }
    if (!Pressed(*scene, plat::window::vk::kReturn, kEnterMs))
        return kTaskKeep;
    // The display is a task of its own in the list and does not go away with this one. The pointer
    // is cleared because it must not be used after the erase.
    if (display)
        scene->tasks.Erase(display);
    display = nullptr;
    StartSaveScore(*scene);
    return kTaskRemove;
}

RankingTableTask::RankingTableTask() {
    LoadBattlePicture(&ranking, "Texture/ranking.png");
    const App& app = GetApp();
    // Keeps the loop inside the name list whatever count says.
    const int32_t count = std::clamp(app.robotFolders.count, 0, kNameListCapacity);
    for (int32_t i = 0; i < count; ++i) {
        auto face = std::make_unique<Texture>();
        const std::string path = std::string(app.robotFolders.name[i]) + "/face.png";
        LoadBattlePicture(face.get(), path.c_str());
        // The face is added whether or not its picture loaded, so position i in faces stays folder
        // index i, which is what ScoreEntry::robot refers to.
        faces.push_back(std::move(face));
    }
}

void RankingTableTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    DrawPictureAt(*scene, ranking, nullptr, 0, 0, kWhite);
    const ScoreTable& table = GetApp().scoreTable;
    for (int r = 0; r < kScoreEntries; ++r) {
        const ScoreEntry& e = table.entries[r];
        const float y = float(64 + 64 * r);
        DrawNumberText(*scene, "%02d", r + 1, 64, y, kYellow);
        DrawScoreName(*scene, scene->hudTextures[kHudFont], e, 174, y);
        DrawNumberText(*scene, "%09d", e.score, 370, y, kWhite);
        DrawNumberText(*scene, "%03d", e.kills, 738, y, kWhite);
        // The index may come from a saved file and need not match the folders present now; such a
        // row is drawn without a face.
        if (e.robot >= 0 && e.robot < int32_t(faces.size())) {
            const plat::gfx::Rect part = {0, 0, kFaceWidth, kFaceHeight};
            DrawPictureAt(*scene, *faces[size_t(e.robot)], &part, 855, y, kWhite);
        }
    }
}

int SaveScoreTask::Update() {
    FreezeCombatants(*scene);
    if (!Pressed(*scene, plat::window::vk::kReturn, kEnterMs))
        return kTaskKeep;
    const std::string path = std::string(GetApp().startDirectory) + "/" + kScoreFileName;
    GetApp().scoreTable.Save(path.c_str());
    // Each further Return saves again, but the return to the title is created only once. The task
    // stays in the list afterwards and so goes on freezing the combatants.
    if (!leaving) {
        leaving = 1;
        CreateReturnToTitle(*scene);
    }
    return kTaskKeep;
}

NameEntryInputTask* StartNameEntry(BattleScene& scene, int32_t robot, int32_t score, int32_t kills) {
    NameEntryInputTask* input = scene.tasks.CreateOf<NameEntryInputTask>(kNameEntryKey);
    input->Init(&scene, robot, score, kills);
    return input;
}

SaveScoreTask* StartSaveScore(BattleScene& scene) {
    SaveScoreTask* save = scene.tasks.CreateOf<SaveScoreTask>(kSaveScoreKey);
    // Update uses scene unchecked, so it has to be set before the task first runs.
    save->scene = &scene;
    save->ranking = scene.tasks.CreateOf<RankingTableTask>(kRankingTableKey);
    return save;
}
