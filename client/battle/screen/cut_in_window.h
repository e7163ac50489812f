// A pilot speaking over the battle: the face in a window that opens and closes like a screen, the name, the
// message typed out, the voice, and a line from the window to the speaking unit. A single message holds until the
// voice ends and the text is typed out; a sequence plays a pilot's animation table step by step.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

class BattleScene;
class Combatant;
class FrameLinesTask;
class PictureTask;
class PlayerResourceSet;
class Sound;
class SoundBuffer;
class Texture;
class TextLabelTask;

// Key of the windows robots make for their pilots' lines.
constexpr uint32_t kCutInWindowKey = 10000;
constexpr uint32_t kCutInPartsKey = 5000;
// Sound slots of the window opening and closing.
constexpr int32_t kCutInOpenSound = 97;
constexpr int32_t kCutInCloseSound = 98;
constexpr int32_t kCutInHoldFrames = 60;
constexpr int32_t kCutInCloseFrames = 10;
constexpr int32_t kCutInTypingInterval = 4;

// Phases of a single message; a sequence uses 0 opening, 1 stepping, 2 closing.
enum CutInPhase : uint8_t { kCutInOpening = 0, kCutInSpeaking = 1, kCutInHolding = 2, kCutInClosing = 3 };
constexpr uint8_t kCutInSequenceClosing = 2;

// How a window plays, watches and stops sounds; tests install their own.
class CutInSoundPlayer {
public:
    virtual ~CutInSoundPlayer() = default;
    // A voice in the voice category, not looping; the buffer it plays on, or null.
    virtual SoundBuffer* PlayVoice(Sound& voice);
    virtual bool IsPlaying(SoundBuffer* buffer);
    virtual void Stop(SoundBuffer* buffer);
    // One of the battle's sound slots, 2D in the effects category.
    virtual void PlaySlot(int32_t slot);
};
// Null puts the game's own back; returns the one it replaces.
CutInSoundPlayer* SetCutInSoundPlayer(CutInSoundPlayer* player);

class CutInWindow : public Task {
public:
    using State = int (CutInWindow::*)();

    CutInWindow();
    ~CutInWindow() override;

    int Update() override { return state ? (this->*state)() : kTaskRemove; }

    // A single message at (x, y) of the layout; the voice may be null, the followed unit too.
    void Show(Texture* face, float x, float y, Sound* voice, const char* name, const char* message,
              Combatant* followed);
    // The animation table of the set step by step; faces and voices come from the set.
    void ShowSequence(PlayerResourceSet* set, int32_t animation, float x, float y, const char* name,
                      const char* message, Combatant* followed);
    // The voice stopped and the window gone at once when it shows or plays anything of the set, which is about
    // to be released.
    void LetGoOf(const PlayerResourceSet& set);

    int Single();
    int Sequence();
    int Gone() { return kTaskRemove; }

    BattleScene* scene = nullptr;
    uint8_t phase = kCutInOpening;
    int32_t counter = 0;
    PictureTask* picture = nullptr;
    TextLabelTask* nameLabel = nullptr;
    TextLabelTask* messageLabel = nullptr;
    FrameLinesTask* lines = nullptr;
    Sound* voice = nullptr;
    SoundBuffer* playing = nullptr;
    Combatant* followed = nullptr;
    PlayerResourceSet* set = nullptr;
    int32_t animation = 0;
    int32_t step = 0;
    int32_t framesLeft = 0;
    int32_t face = 0;
    int32_t voiceIndex = 0;
    State state = nullptr;
    // The robot whose lines the window shows, by unique id (0 for none), and where the window stands.
    int32_t ownerId = 0;
    float x = 0, y = 0;

private:
    void Start(Texture* faceTexture, float atX, float atY, const char* name, const char* message, Combatant* follow);
    void RemoveParts();
    void StopVoice();
    void FollowSpeaker();
    bool Open();
    bool MessageShown() const;
    void HoldOrClose();
    int Closing();
    void NextSteps();
    bool Shows(const PlayerResourceSet& s) const;

    int32_t followedId_ = 0;
};

// The first window of key 10000 in the battle whose owner is the unit with this unique id, or null.
CutInWindow* FindCutInWindow(BattleScene& scene, int32_t ownerId);
// A new window of key 10000 owned by that unit; it ends by itself unless something is shown in it.
CutInWindow* CreateCutInWindow(BattleScene& scene, int32_t ownerId);
