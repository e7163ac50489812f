// One loaded pilot: face pictures, voices, text lines and cut-in animation tables, addressed by the file ids
// that the upload, the server's storage and the relay share.
#pragma once

#include "client/engine/sound/sound.h"
#include "client/engine/assets/texture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kPilotPictureCount = 50;
constexpr int kPilotVoiceCount = 50;
constexpr int kPilotTextCount = 10;
constexpr int kPilotTextBytes = 100;
constexpr int kPilotAnimationTables = 10;
constexpr int kPilotNameBytes = 25;

constexpr uint8_t kPilotKindFixedFiles = 1;
constexpr uint8_t kPilotKindScript = 2;

// File ids: voice n, picture id - 100, text id - 200, animation table id - 300.
constexpr int kVoiceFileIdBase = 0;
constexpr int kPictureFileIdBase = 100;
constexpr int kTextFileIdBase = 200;
constexpr int kAnimationFileIdBase = 300;

enum class PilotFileKind { kNone, kVoice, kPicture, kText, kAnimation };

struct PilotFileId {
    PilotFileKind kind = PilotFileKind::kNone;
    int index = 0;
};

// kNone for any id outside the four ranges.
PilotFileId DecodePilotFileId(int32_t id);

// Picture and voice bytes at or above this (255 in particular) name nothing.
constexpr uint8_t kNoAnimationPicture = 255;
constexpr uint8_t kNoAnimationVoice = 255;
constexpr size_t kAnimationEntryBytes = 4;

// One step of a cut-in: little-endian duration in frames, then the picture and the voice index.
struct AnimationEntry {
    uint16_t duration = 0;
    uint8_t picture = 0;
    uint8_t voice = kNoAnimationVoice;
};
static_assert(sizeof(AnimationEntry) == kAnimationEntryBytes);

// Kinds of a pilot's battle voices; each has five variants from its base voice slot on.
enum PilotVoiceKind : int32_t {
    kPilotVoiceAttack = 0,
    kPilotVoiceSpecialAttack = 1,
    kPilotVoiceDamage = 2,
    kPilotVoiceDie = 3,
    kPilotVoiceDestroy = 4,
    kPilotVoiceRebirth = 5,
    kPilotVoiceWake = 6,
};
constexpr int32_t kPilotVoiceKinds = 7;
constexpr int32_t kPilotVoiceVariants = 5;
constexpr int32_t kPilotVoiceKindBase = 10;

class PlayerResourceSet;

// Called before a set lets go of its pictures or voices (Reset, Clear), so that whatever still shows or plays
// them stops first; null for none.
using PilotSetReleaseHook = void (*)(const PlayerResourceSet& set);
void SetPilotSetReleaseHook(PilotSetReleaseHook hook);

class PlayerResourceSet {
public:
    PlayerResourceSet() = default;
    PlayerResourceSet(const PlayerResourceSet&) = delete;
    PlayerResourceSet& operator=(const PlayerResourceSet&) = delete;

    // Back to an empty fixed-file set: everything released and cleared.
    void Reset();
    // As Reset, but pictures and texts stay (they may have come from the server).
    void Clear();

    // The picture or voice a table entry names; null for indexes of 50 or more and for empty slots.
    Texture* GetEntryPicture(const AnimationEntry& entry);
    Sound* GetEntryVoice(const AnimationEntry& entry);

    // One variant of a voice kind, picked with the second random generator; the voice still playing from the
    // last call stops first. Kinds outside 0-6 play nothing.
    void PlayVoiceOfKind(int32_t kind);
    void PlayAttackVoice() { PlayVoiceOfKind(kPilotVoiceAttack); }
    void PlaySpecialAttackVoice() { PlayVoiceOfKind(kPilotVoiceSpecialAttack); }
    void PlayDamageVoice() { PlayVoiceOfKind(kPilotVoiceDamage); }
    void PlayDieVoice() { PlayVoiceOfKind(kPilotVoiceDie); }
    void PlayDestroyVoice() { PlayVoiceOfKind(kPilotVoiceDestroy); }
    void PlayRebirthVoice() { PlayVoiceOfKind(kPilotVoiceRebirth); }
    void PlayWakeVoice() { PlayVoiceOfKind(kPilotVoiceWake); }

    // A table in its file form (4 bytes an entry); empty for a table index outside 0 to 9.
    std::vector<uint8_t> GetAnimationBytes(int table) const;
    // Replaces table n with the whole entries in the bytes (a trailing partial entry is dropped);
    // 0 for a table index outside 0 to 9.
    int SetAnimationBytes(int table, const uint8_t* bytes, size_t size);

    uint8_t kind = kPilotKindFixedFiles;
    char name[kPilotNameBytes] = {};
    int32_t folderIndex = 0;
    Texture pictures[kPilotPictureCount];
    std::string pictureNames[kPilotPictureCount];
    std::string voiceNames[kPilotVoiceCount];
    Sound voices[kPilotVoiceCount];
    char texts[kPilotTextCount][kPilotTextBytes] = {};
    std::vector<AnimationEntry> animations[kPilotAnimationTables];
    int32_t totalPictureBytes = 0;
    // The buffer of the last voice a voice player started and its voice slot; used only while that slot still
    // holds the buffer (a voice can be reloaded meanwhile).
    SoundBuffer* lastVoice = nullptr;
    int32_t lastVoiceSlot = -1;

private:
    void ReleaseVoicesAndTables();
};
