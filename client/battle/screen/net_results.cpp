// Drawing and filling the online results.
#include "client/battle/screen/net_results.h"

#include "client/battle/battle_digest.h"
#include "client/battle/battle_textures.h"
#include "client/battle/battle_texts.h"
#include "client/battle/screen/hud_overlays.h"
#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/sprite_draw.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/device.h"
#include "platform/gfx/font.h"
#include "platform/math/matrix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Ranks the battle's units by score and draws the outcome in two forms. IndividualResultsTask
// copies the units into rows in Fill, and its drawing and NotePlaces use those rows until the next
// Fill. NetResultTask instead ranks the live units on each draw and stores their places in
// App::players. Both use a stable sort by falling score, the order AssignResultPlaces needs to
// give equal scores one place, and WritePlacesNote puts either ranking into the same digest text.
constexpr uint32_t kCover = 0xC8000000u;
constexpr uint32_t kOwnBar = 0xC8646464u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr int kTitleFont = 2;
constexpr int kRowFont = 5;
constexpr int kRankingFont = 1;

// Sprites already queued must go out under the old blend factor, hence the flush before the
// change. Without a device only the flush happens.
void SetBlend(uint32_t destination) {
    FlushSprite();
    if (plat::gfx::Device* d = GetGraphicsManager().device.get())
        d->SetRenderState(plat::gfx::RenderState::kDestBlend, destination);
}

} // namespace

void IndividualResultsTask::Fill(BattleScene& scene) {
    for (int s = 0; s < kResultRows; ++s) {
        ResultRow& row = rows[s];
        // Clears what an earlier Fill left here. After sorting, a row no longer belongs to slot s,
        // so an old unit could otherwise survive in an empty slot's row.
        row = ResultRow{};
        const Combatant* unit = scene.units[s];
        if (!unit)
            continue;
        row.inUse = 1;
        row.slot = int16_t(s);
        std::snprintf(row.name, sizeof row.name, "%s", unit->displayName);
        row.kills = unit->kills;
        // Empty rows are sorted too, with score 0, and can therefore stand before a unit whose
        // score is 0 or less. Readers have to test inUse row by row and not stop at the first
        // empty one.
        row.score = unit->score;
        row.colour = TeamColour(unit->team);
    }
    // Stable, so that equal scores keep their slot order (an exchange sort would not).
    std::stable_sort(std::begin(rows), std::end(rows),
                     [](const ResultRow& a, const ResultRow& b) { return a.score > b.score; });
}

void IndividualResultsTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || !visible)
        return;
    const App& app = GetApp();
    SetSpriteWorld(*scene, plat::math::MatrixScaling(float(app.width), float(app.height), 1));
    DrawSpritePicture(&scene->hudTextures[kHudDot], nullptr, nullptr, kCover);
    const plat::gfx::Rect screen = {0, 0, 1024, 768};
    DrawLayoutText(*scene, kTitleFont, battletexts::kIndividualResultsTitle, 0, 10, screen, plat::gfx::kTextCenter,
                   kWhite);
    char text[300];
    for (int k = 0; k < kResultRows; ++k) {
        const ResultRow& row = rows[k];
        if (!row.inUse)
            continue;
        // The height follows the position in the sorted list, not the slot: the first row is at 70
        // and the tenth at 430. An empty row leaves its gap.
        const float y = float(40 * k + 70);
        if (row.slot == app.lobby.ownSlot) {
            // With destination factor one the bar is added to the picture behind it. The usual
            // factor has to be back before the texts, or they and later sprites would be added as
            // well.
            SetBlend(plat::gfx::kBlendOne);
            DrawLayoutQuad(*scene, 0, y, 1024, 36, kOwnBar);
            SetBlend(plat::gfx::kBlendInvSrcAlpha);
        }
        std::snprintf(text, sizeof text, battletexts::kSlotNameFormat, int(row.slot), row.name);
        DrawLayoutText(*scene, kRowFont, text, 50, y, screen, plat::gfx::kTextLeft, row.colour);
        std::snprintf(text, sizeof text, battletexts::kKillsFormat, int(row.kills));
        DrawLayoutText(*scene, kRowFont, text, 500, y, screen, plat::gfx::kTextLeft, row.colour);
        std::snprintf(text, sizeof text, battletexts::kScoreFormat, int(row.score));
        DrawLayoutText(*scene, kRowFont, text, 700, y, screen, plat::gfx::kTextLeft, row.colour);
    }
}

// Each score is compared only with its neighbour, so equal scores must stand together. Scores 9,
// 7, 7, 3 give places 1, 2, 2, 4; a count of 0 writes nothing.
void AssignResultPlaces(const int32_t* scores, int count, int32_t* places) {
    for (int i = 0; i < count; ++i)
        places[i] = i > 0 && scores[i] == scores[i - 1] ? places[i - 1] : i + 1;
}

// Both arrays need room for kBattleUnits values, of which only the first count are filled. They
// run in rank order: places[0] belongs to the unit in slots[0], not to slot 0.
int RankUnits(const BattleScene& scene, int* slots, int32_t* places) {
    int count = 0;
    for (int s = 0; s < kBattleUnits; ++s) {
        if (scene.units[s])
            slots[count++] = s;
    }
    // Stable like the individual results: equal scores keep their slot order on every client.
    std::stable_sort(slots, slots + count,
                     [&scene](int a, int b) { return scene.units[a]->score > scene.units[b]->score; });
    int32_t scores[kBattleUnits] = {};
    for (int i = 0; i < count; ++i)
        scores[i] = scene.units[slots[i]]->score;
    AssignResultPlaces(scores, count, places);
    return count;
}

namespace {

// Slot 3 in first place and slot 0 in second become "results 3:1 0:2".
void WritePlacesNote(const int* slots, const int32_t* places, int count) {
    std::string line = "results";
    for (int i = 0; i < count; ++i)
        line += " " + std::to_string(slots[i]) + ":" + std::to_string(places[i]);
    NoteBattleDigest(line);
}

} // namespace

void NoteResultPlaces(const BattleScene& scene) {
    int slots[kBattleUnits] = {};
    int32_t places[kBattleUnits] = {};
    // The two arrays are passed as pointers, so RankUnits has filled them by the time
    // WritePlacesNote starts reading, whichever argument is evaluated first.
    WritePlacesNote(slots, places, RankUnits(scene, slots, places));
}

// Works from the rows of the last Fill, so the places noted match the list on screen even if the
// units have changed since.
void IndividualResultsTask::NotePlaces() const {
    int slots[kResultRows] = {};
    int32_t scores[kResultRows] = {};
    int count = 0;
    for (const ResultRow& row : rows) {
        if (!row.inUse)
            continue;
        // Used rows are packed together, so an empty row between two equal scores does not
        // separate them and takes up no place.
        slots[count] = row.slot;
        scores[count++] = row.score;
    }
    int32_t places[kResultRows] = {};
    AssignResultPlaces(scores, count, places);
    WritePlacesNote(slots, places, count);
}

NetResultTask::NetResultTask() {
    LoadBattlePicture(&picture, "Texture/NetResult.png");
}

void NetResultTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    SetSpriteWorld(*scene, LayoutScaling());
    DrawSpritePicture(&picture, nullptr, nullptr, kWhite);

    int slots[kBattleUnits] = {};
    int32_t places[kBattleUnits] = {};
    const int count = RankUnits(*scene, slots, places);

    App& app = GetApp();
    const Combatant* own = OwnUnit(*scene);
    char text[300];
    for (int i = 0; i < count; ++i) {
        const int s = slots[i];
        PlayerEntry& entry = app.players[s];
        // Drawing is also what stores the places: they are renewed on each draw while the task is
        // shown, and entries of empty slots keep their old value.
        entry.resultPlace = places[i];
        // The stored name may fill its whole field without a terminator; the extra zero byte ends
        // it for the formatting below.
        char name[kPlayerNameSize + 1] = {};
        std::memcpy(name, entry.name, kPlayerNameSize);
        std::snprintf(text, sizeof text, battletexts::kNetResultFormat, int(places[i]), name,
                      int(scene->units[s]->score));
        const int top = 124 + 24 * i;
        const plat::gfx::Rect rect = {25, top, app.width, app.height};
        DrawWindowText(*scene, kRankingFont, text, rect, plat::gfx::kTextLeft,
                       scene->units[s] == own ? kYellow : kWhite);
    }
}
