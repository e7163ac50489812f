// The opening of a battle: the start banner and the fade from black that lets the combatants act.
#include "client/battle/battle_frame_tasks.h"

#include "client/battle/battle_textures.h"
#include "client/robots/combatant.h"
#include "client/world/battle_ui_tasks.h"

#include <algorithm>

namespace {

constexpr const char kStartPicture[] = "Texture/startbattle.png";
constexpr int32_t kBannerFadeInStep = 10;
constexpr int32_t kBannerHoldFrames = 120;
constexpr int32_t kBannerFadeOutStep = 5;
constexpr int32_t kFadeStep = 2;
constexpr int32_t kOpaque = 255;
// Left in an overlay's alpha once the banner or the fade is done. The overlay is a task of its
// own, and the task driving it returns kTaskRemove only for itself.
constexpr int32_t kRemoveOverlay = -1;

} // namespace

void BattleStartBanner::Init() {
    phase = 0;
    frameCounter = 0;
    picture = scene->tasks.CreateOf<CenteredPictureTask>(kStartPictureKey);
    picture->alpha = 0;
    LoadBattlePicture(&picture->picture, kStartPicture);
}

// Phase 0 reaches full alpha on its 26th update (260, cut to 255), phase 1 holds it for 120
// updates, and the last phase takes 5 off each time, so the banner leaves on its 52nd fade-out
// update. A paused battle advances none of it.
int BattleStartBanner::Update() {
    if (scene->paused)
        return kTaskKeep;
    switch (phase) {
    case 0:
        picture->alpha += kBannerFadeInStep;
        if (picture->alpha > kOpaque) {
            picture->alpha = kOpaque;
            phase = 1;
            frameCounter = 0;
        }
        return kTaskKeep;
    case 1:
        if (++frameCounter >= kBannerHoldFrames)
            phase = 2;
        return kTaskKeep;
    default:
        if (picture->alpha - kBannerFadeOutStep < 0) {
            picture->alpha = kRemoveOverlay;
            return kTaskRemove;
        }
        picture->alpha -= kBannerFadeOutStep;
        return kTaskKeep;
    }
}

void BattleFadeIn::Init() {
    alpha = kOpaque;
    fade = scene->tasks.CreateOf<ScreenFadeTask>(kFadePictureKey);
    fade->alpha = kOpaque;
}

// The task's own alpha runs down from 255 by 2, so the 128th unpaused update takes it to -1 and
// ends the fade; that same update sets active on the robots and battleships.
int BattleFadeIn::Update() {
    if (scene->paused)
        return kTaskKeep;
    fade->alpha = std::clamp(alpha, 0, kOpaque);
    alpha -= kFadeStep;
    if (alpha > 0)
        return kTaskKeep;
    alpha = 0;
    WorldObjectList& list = scene->combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        const int32_t kind = o->Kind();
        if (kind == kKindRobot || kind == kKindBattleship)
            static_cast<Combatant*>(o)->active = 1;
    }
    fade->alpha = kRemoveOverlay;
    return kTaskRemove;
}
