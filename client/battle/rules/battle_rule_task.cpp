// The steps every end rule shares, the offline rules (Survival, TeamBattle, BlitzTactics) and the wait for Enter
// or for the lost server's message before the title.
#include "client/battle/rules/battle_rule_task.h"

#include "client/battle/battle_digest.h"

#include "client/battle/battle_links.h"
#include "client/battle/battle_textures.h"
#include "client/battle/screen/name_entry.h"
#include "client/battle/return_to_title_task.h"
#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/net/connection.h"
#include "client/frontend/online/net_texts.h"
#include "client/robots/combatant.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/window/key_map.h"

#include <algorithm>
#include <cstdio>

namespace {

// Enter acts once per press on the result screens.
constexpr uint32_t kEnterInterval = 10000;
constexpr int32_t kPictureStep = 2;
constexpr int32_t kOpaque = 255;

// Guards the cast in FreezeAll: the list holds plain WorldObjects, and only these two kinds are
// treated as Combatant.
bool IsCombatant(WorldObject* o) {
    const int32_t kind = o->Kind();
    return kind == kKindRobot || kind == kKindBattleship;
}

bool InDemo() {
    return GetApp().demoPlay == 1;
}

// A null slot counts as not wrecked, so callers may pass a unit or flagship that does not exist.
bool Wreck(const Combatant* c) {
    return c && c->lifeState == kLifeWreck;
}

void FreezeAll(BattleScene& scene) {
    WorldObjectList& list = scene.combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (IsCombatant(o))
            static_cast<Combatant*>(o)->active = 0;
    }
}

} // namespace

int SurvivalEndTask::Update() {
    if (scene->ownUnit < 0 || scene->ownUnit >= kBattleUnits)
        return kTaskKeep;
    const Combatant* own = scene->units[scene->ownUnit];
    // Wreck is asked first because it also rules out a null unit before lives is read. A wreck
    // that still has lives is left alone.
    if (!Wreck(own) || own->lives != 0)
        return kTaskKeep;
    FreezeAll(*scene);
    if (InDemo())
        CreateReturnToTitle(*scene);
    else
        StartNameEntry(*scene, own->typeIndex, own->score, own->kills);
    // The task removes itself, so the fade or the name entry is started only once.
    return kTaskRemove;
}

void BattleRuleTask::Picture(const char* path) {
    // Every rule shows its picture once, when it has decided the battle.
    NoteBattleDigest("battle-end");
    picture = scene->tasks.CreateOf<CenteredPictureTask>(kResultPictureKey);
    // Starts invisible; it appears only as far as the following states call RaisePicture.
    picture->alpha = 0;
    LoadBattlePicture(&picture->picture, path);
}

void BattleRuleTask::Lost() {
    // Does nothing while the connection can still be written to. Otherwise it replaces the state,
    // so a caller returns right after it and sets no state of its own, or the disconnect message
    // would lose its handler.
    if (GetApp().lobby.stateBits.load() & kConnectionWritable)
        return;
    state = &BattleRuleTask::ShowDisconnect;
    MessageBoxTask* box = scene->tasks.CreateOf<MessageBoxTask>(kDisconnectMessageKey);
    std::snprintf(box->text, sizeof box->text, "%s", nettexts::kServerLost);
    scene->frameStep = &BattleScene::Step;
}

void BattleRuleTask::Freeze() {
    FreezeAll(*scene);
}

void BattleRuleTask::RaisePicture() {
    if (picture)
        picture->alpha = std::min(picture->alpha + kPictureStep, kOpaque);
}

bool BattleRuleTask::EnterPressed() const {
    return KeyPressed(scene->keys, plat::window::vk::kReturn, kEnterInterval) != 0;
}

bool BattleRuleTask::EnterDown() const {
    // Reads the key's current state, so it is true on every call while Enter is held, even if it
    // went down earlier. That suits states that leave at the first sight of it; the ones that lead
    // to another Enter step use EnterPressed.
    return (scene->keys[plat::window::vk::kReturn] & 0x80) != 0;
}

int BattleRuleTask::TeamBattleRule() {
    // Team 0 is looked at first and decides the picture, so if both teams run out by the same call
    // the battle counts as lost.
    const bool ownTeamGone = scene->teamUnitsLeft[0] <= 0;
    if (!ownTeamGone && scene->teamUnitsLeft[1] > 0)
        return kTaskKeep;
    if (InDemo()) {
        CreateReturnToTitle(*scene);
        return kTaskRemove;
    }
    Picture(ownTeamGone ? kLostPicture : kWonPicture);
    scene->paused = 1;
    state = &BattleRuleTask::WaitEnterToTitle;
    return kTaskKeep;
}

int BattleRuleTask::BlitzTacticsRule() {
    // The order matters here too: with both flagships wrecked, the first test wins and the battle
    // is lost.
    if (Wreck(scene->flagships[0]))
        Picture(kLostPicture);
    else if (Wreck(scene->flagships[1]))
        Picture(kWonPicture);
    else
        return kTaskKeep;
    scene->paused = 1;
    state = &BattleRuleTask::WaitEnterToTitle;
    return kTaskKeep;
}

int BattleRuleTask::WaitEnterToTitle() {
    // Repeated on every call, so a combatant that has become active in between is stopped again.
    Freeze();
    RaisePicture();
    if (EnterDown())
        return SwitchBattleToTitle();
    return kTaskKeep;
}

int BattleRuleTask::ShowDisconnect() {
    Freeze();
    scene->paused = 1;
    if (!EnterDown())
        return kTaskKeep;
    // The fade closes both connections and switches to the title by itself. This task ends here,
    // so a held Enter cannot start a second fade.
    CreateReturnToTitle(*scene);
    return kTaskRemove;
}
