// The pilot cut-in window: its parts, its phases for a single message and for an animation table, the line to
// the speaker, and letting go of a pilot set that is released under it.
#include "client/battle/screen/cut_in_window.h"

#include "client/engine/app/app.h"
#include "client/engine/pilots/player_resource_set.h"
#include "client/engine/sound/sound.h"
#include "client/engine/sound/sound_manager.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/gfx/font.h"

#include <cstring>

namespace {

// Shows a pilot's face, name, message and connecting line as separate tasks in the battle's list,
// and moves them on through the state method that Update calls. Show or ShowSequence has to come
// first: both build the parts in Start and then choose Single or Sequence, while a window with no
// state asks to be removed. The window only points to its parts and ends them by setting fields,
// not by deleting them. Living windows are linked in g_windows, so the release of a pilot set can
// reach those that use it.
constexpr int32_t kEffectsCategory = 0;
constexpr int32_t kVoiceCategory = 1;
constexpr int32_t kFaceAlpha = 192;
constexpr float kOpenStep = 0.15f;
constexpr float kClosedHeight = 0.007f;
constexpr float kCloseWiden = 0.2f;
constexpr uint32_t kLineColour = 0xA000FF00u;
constexpr float kFaceHalfWidth = 100.0f;
constexpr float kFaceHalfHeight = 75.0f;

CutInSoundPlayer g_gameSounds;
CutInSoundPlayer* g_sounds = &g_gameSounds;

// Every window alive, so that a pilot set about to be released can find the ones that use it. A plain list
// with no destructor: sets are also released while the program's statics go away.
struct WindowLink {
    CutInWindow* window;
    WindowLink* next;
};
// Initialised at compile time, so the list is usable even during the start-up of other statics.
constinit WindowLink* g_windows = nullptr;

void LetGoOfSet(const PlayerResourceSet& set) {
    // LetGoOf leaves the list itself unchanged, so walking it here needs no saved next pointer.
    for (WindowLink* l = g_windows; l; l = l->next)
        l->window->LetGoOf(set);
}

} // namespace

SoundBuffer* CutInSoundPlayer::PlayVoice(Sound& voice) {
    return voice.Play(kVoiceCategory, 0);
}

bool CutInSoundPlayer::IsPlaying(SoundBuffer* buffer) {
    // A missing buffer counts as silent, so a voice that could not start does not hold a window
    // open.
    return buffer && buffer->buffer && buffer->buffer->IsPlaying();
}

void CutInSoundPlayer::Stop(SoundBuffer* buffer) {
    if (buffer && buffer->buffer)
        buffer->buffer->Stop();
}

void CutInSoundPlayer::PlaySlot(int32_t slot) {
    SoundManager& sm = GetSoundManager();
    if (slot >= 0 && slot < sm.count)
        sm.Play(slot, kEffectsCategory, 0);
}

CutInSoundPlayer* SetCutInSoundPlayer(CutInSoundPlayer* player) {
    // The game's own player is reported as null, so the returned value can be passed back in later
    // to restore the earlier state.
    CutInSoundPlayer* old = g_sounds == &g_gameSounds ? nullptr : g_sounds;
    g_sounds = player ? player : &g_gameSounds;
    return old;
}

CutInWindow::CutInWindow() {
    g_windows = new WindowLink{this, g_windows};
    // Setting the same hook for every window does no harm, and after the last window is gone it
    // just walks an empty list.
    SetPilotSetReleaseHook(LetGoOfSet);
}

CutInWindow::~CutInWindow() {
    // Walks the links rather than the nodes, so the head and an inner node are taken out the same
    // way.
    for (WindowLink** l = &g_windows; *l; l = &(*l)->next) {
        if ((*l)->window == this) {
            WindowLink* gone = *l;
            *l = gone->next;
            delete gone;
            break;
        }
    }
}

void CutInWindow::Show(Texture* faceTexture, float atX, float atY, Sound* sound, const char* name, const char* message,
                       Combatant* follow) {
    Start(faceTexture, atX, atY, name, message, follow);
    voice = sound;
    // Drops the set of an earlier sequence, so that its release no longer closes this window.
    set = nullptr;
    state = &CutInWindow::Single;
}

void CutInWindow::ShowSequence(PlayerResourceSet* pilotSet, int32_t table, float atX, float atY, const char* name,
                               const char* message, Combatant* follow) {
    Texture* first = nullptr;
    // With an unusable or empty table there is no first face; the window still opens, and the
    // first NextSteps call closes it.
    if (pilotSet && table >= 0 && table < kPilotAnimationTables && !pilotSet->animations[table].empty())
        first = pilotSet->GetEntryPicture(pilotSet->animations[table][0]);
    Start(first, atX, atY, name, message, follow);
    voice = nullptr;
    set = pilotSet;
    animation = table;
    // With step at -1 and framesLeft below 1, the first NextSteps call goes straight to entry 0.
    step = -1;
    framesLeft = -1;
    face = -1;
    voiceIndex = -1;
    state = &CutInWindow::Sequence;
}

void CutInWindow::Start(Texture* faceTexture, float atX, float atY, const char* name, const char* message,
                        Combatant* follow) {
    counter = 0;
    phase = kCutInOpening;
    // A window may be shown again while in use. The old parts must go before the pointers are
    // overwritten, or they would stay in the battle with nothing left to end them.
    RemoveParts();
    StopVoice();
    scene = CurrentBattleScene();
    x = atX;
    y = atY;
    followed = follow;
    followedId_ = follow ? follow->uniqueId : 0;
    // Without a battle there are no parts. Open and MessageShown then report that they are done,
    // so the phases still run to their end.
    if (!scene)
        return;
    picture = scene->tasks.CreateOf<PictureTask>(kCutInPartsKey);
    picture->picture = faceTexture;
    picture->x = atX;
    picture->y = atY;
    picture->alpha = kFaceAlpha;
    picture->scaleX = 1;
    picture->scaleY = 0;

    nameLabel = scene->tasks.CreateOf<TextLabelTask>(kCutInPartsKey);
    nameLabel->SetText(name);
    nameLabel->x = atX - 99;
    nameLabel->y = atY - 75;
    nameLabel->rect = {0, 0, 198, 25};

    messageLabel = scene->tasks.CreateOf<TextLabelTask>(kCutInPartsKey);
    messageLabel->SetText(message);
    messageLabel->x = atX - 99;
    messageLabel->y = atY + 50;
    messageLabel->rect = {0, 0, 240, 768};
    messageLabel->textFormat = plat::gfx::kTextWordBreak;
    messageLabel->style = kLabelTypedOut;
    messageLabel->typingInterval = kCutInTypingInterval;
    messageLabel->shownLength = 0;

    lines = scene->tasks.CreateOf<FrameLinesTask>(kCutInPartsKey);
    lines->x1 = 10;
    lines->y1 = 10;
    lines->x2 = 300;
    lines->y2 = 10;
    lines->colour = kLineColour;
}

void CutInWindow::RemoveParts() {
    if (picture)
        picture->alpha = -1;
    if (nameLabel)
        nameLabel->removeFlag = 1;
    if (messageLabel)
        messageLabel->removeFlag = 1;
    if (lines)
        lines->removeFlag = 1;
    // Clearing the pointers at once keeps later frames from touching tasks that the battle may
    // have deleted.
    picture = nullptr;
    nameLabel = nullptr;
    messageLabel = nullptr;
    lines = nullptr;
}

void CutInWindow::StopVoice() {
    if (playing && g_sounds->IsPlaying(playing))
        g_sounds->Stop(playing);
    playing = nullptr;
}

void CutInWindow::FollowSpeaker() {
    if (!lines || !picture)
        return;
    // Looked up by id first: a unit deleted from its list is never touched.
    if (followed && (!scene || scene->FindCombatant(followedId_) != followed || followed->removed ||
                     followed->lifeState != kLifeAlive))
        followed = nullptr;
    // Once the unit is dropped, this end of the line stays where it last was.
    if (followed) {
        lines->x1 = followed->screenPosition[0];
        lines->y1 = followed->screenPosition[1];
        lines->visible = followed->screenPosition[2] > 0 ? 1 : 0;
    }
    const App& app = GetApp();
    // The picture is in layout coordinates and the line in window pixels, hence the scaling. The
    // line ends at the face's corner on the unit's side: at scale 1, a face at (200, 300) and a
    // unit at (600, 100) give (300, 225).
    const bool left = picture->x * app.scaleX < lines->x1;
    const bool above = picture->y * app.scaleY < lines->y1;
    lines->x2 = (left ? picture->x + kFaceHalfWidth : picture->x - kFaceHalfWidth) * app.scaleX;
    lines->y2 = (above ? picture->y + kFaceHalfHeight : picture->y - kFaceHalfHeight) * app.scaleY;
}

// One frame of the opening; true once the window stands open.
bool CutInWindow::Open() {
    // The callers raise counter before this, so 1 marks the first frame and the sound plays once.
    if (counter == 1)
        g_sounds->PlaySlot(kCutInOpenSound);
    if (!picture)
        return true;
    picture->scaleY += kOpenStep;
    // Steps of 0.15 reach 1.05 on the seventh frame, which is cut back to 1 and ends the opening.
    if (picture->scaleY > 1.0f) {
        picture->scaleY = 1.0f;
        return true;
    }
    return false;
}

bool CutInWindow::MessageShown() const {
    if (!messageLabel)
        return true;
    // The length is bounded by the array, so a text that fills it without a terminator is not read
    // past its end.
    return messageLabel->shownLength >= int32_t(strnlen(messageLabel->text, sizeof messageLabel->text));
}

int CutInWindow::Closing() {
    StopVoice();
    if (picture) {
        // From full height, six frames bring scaleY down to about 0.1. The seventh would pass
        // zero, so from there the face stays a thin strip that widens by 0.2 a frame until the
        // tenth frame removes it.
        if (picture->scaleY - kOpenStep > 0) {
            picture->scaleY -= kOpenStep;
        } else {
            picture->scaleY = kClosedHeight;
            picture->scaleX += kCloseWiden;
        }
    }
    if (counter < kCutInCloseFrames)
        return kTaskKeep;
    RemoveParts();
    // Should Update run once more, Gone asks for removal again instead of repeating the close.
    state = &CutInWindow::Gone;
    return kTaskRemove;
}

int CutInWindow::Single() {
    FollowSpeaker();
    ++counter;
    switch (phase) {
    case kCutInOpening:
        if (Open()) {
            phase = kCutInSpeaking;
            // Each change of phase resets the counter, and the next frame raises it to 1 before
            // the switch. The start of the voice depends on that 1.
            counter = 0;
        }
        return kTaskKeep;
    case kCutInSpeaking:
        if (counter == 1 && voice)
            playing = g_sounds->PlayVoice(*voice);
        // The longer of voice and typing decides when speaking ends; without a voice only the text
        // counts.
        if (playing && g_sounds->IsPlaying(playing))
            return kTaskKeep;
        if (MessageShown()) {
            phase = kCutInHolding;
            counter = 0;
        }
        return kTaskKeep;
    case kCutInHolding:
        if (counter >= kCutInHoldFrames) {
            phase = kCutInClosing;
            counter = 0;
            g_sounds->PlaySlot(kCutInCloseSound);
        }
        return kTaskKeep;
    default:
        return Closing();
    }
}

int CutInWindow::Sequence() {
    FollowSpeaker();
    ++counter;
    switch (phase) {
    case kCutInOpening:
        if (Open()) {
            phase = kCutInSpeaking;
            counter = 0;
        }
        return kTaskKeep;
    case kCutInSpeaking:
        NextSteps();
        return kTaskKeep;
    default:
        return Closing();
    }
}

// Counts the step down and moves on while it is done; entries shorter than a frame pass at once.
void CutInWindow::NextSteps() {
    --framesLeft;
    // With durations 2, 0 and 3, the first call loads entry 0, the second leaves one frame, and
    // the third passes through entry 1 to entry 2. Step grows on every pass, so the loop ends even
    // if all durations are zero.
    while (framesLeft <= 0) {
        ++step;
        const bool valid = set && animation >= 0 && animation < kPilotAnimationTables;
        if (!valid || step >= int32_t(set->animations[animation].size())) {
            phase = kCutInSequenceClosing;
            counter = 0;
            g_sounds->PlaySlot(kCutInCloseSound);
            return;
        }
        const AnimationEntry& entry = set->animations[animation][size_t(step)];
        framesLeft = entry.duration;
        face = entry.picture < kPilotPictureCount ? entry.picture : -1;
        voiceIndex = entry.voice < kPilotVoiceCount ? entry.voice : -1;
        if (picture)
            picture->picture = set->GetEntryPicture(entry);
        // An entry without a voice leaves playing alone, so an earlier voice can run on across
        // steps.
        if (Sound* v = set->GetEntryVoice(entry))
            playing = g_sounds->PlayVoice(*v);
    }
}

bool CutInWindow::Shows(const PlayerResourceSet& s) const {
    if (set == &s)
        return true;
    // A single message has no set pointer, so its use of the set shows only in the addresses of
    // its voice and picture.
    for (int i = 0; i < kPilotVoiceCount; ++i) {
        if (voice == &s.voices[i])
            return true;
    }
    if (picture && picture->picture) {
        for (int i = 0; i < kPilotPictureCount; ++i) {
            if (picture->picture == &s.pictures[i])
                return true;
        }
    }
    return false;
}

void CutInWindow::LetGoOf(const PlayerResourceSet& s) {
    if (!Shows(s))
        return;
    // The sound and the parts go first, while the set still exists. The window object itself
    // remains until its next Update asks for removal through Gone.
    StopVoice();
    RemoveParts();
    voice = nullptr;
    set = nullptr;
    state = &CutInWindow::Gone;
}

CutInWindow* FindCutInWindow(BattleScene& scene, int32_t ownerId) {
    for (Task* t = scene.tasks.First(); !scene.tasks.IsEnd(t); t = t->next) {
        if (t->key != kCutInWindowKey)
            continue;
        // A key does not prove a task's type, so the task is matched by address against the living
        // windows instead of being cast.
        for (WindowLink* l = g_windows; l; l = l->next) {
            if (l->window == t && l->window->ownerId == ownerId)
                return l->window;
        }
    }
    return nullptr;
}

CutInWindow* CreateCutInWindow(BattleScene& scene, int32_t ownerId) {
    CutInWindow* window = scene.tasks.CreateOf<CutInWindow>(kCutInWindowKey);
    window->ownerId = ownerId;
    window->scene = &scene;
    return window;
}
