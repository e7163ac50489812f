// Releasing a pilot's resources, the file-id ranges and the file form of the animation tables.
#include "client/engine/pilots/player_resource_set.h"

#include <cstring>

namespace {
// Releases a pilot's resources, splits file ids into kind and index, and turns animation tables
// into bytes and back. Reset and Clear share ReleaseVoicesAndTables; only Reset goes on to
// pictures and texts. The hook is a single pointer for all sets, so setting one replaces the
// previous.
constinit PilotSetReleaseHook g_releaseHook = nullptr;
}

void SetPilotSetReleaseHook(PilotSetReleaseHook hook) {
    g_releaseHook = hook;
}

PilotFileId DecodePilotFileId(int32_t id) {
    struct Range {
        int32_t base;
        int32_t count;
        PilotFileKind kind;
    };
    static const Range kRanges[] = {
        {kVoiceFileIdBase, kPilotVoiceCount, PilotFileKind::kVoice},
        {kPictureFileIdBase, kPilotPictureCount, PilotFileKind::kPicture},
        {kTextFileIdBase, kPilotTextCount, PilotFileKind::kText},
        {kAnimationFileIdBase, kPilotAnimationTables, PilotFileKind::kAnimation},
    };
    for (const Range& r : kRanges) {
        // The ranges have gaps: id 149 is picture 49, while 150 matches nothing and falls through
        // to kNone.
        if (id >= r.base && id < r.base + r.count)
            return {r.kind, id - r.base};
    }
    return {};
}

void PlayerResourceSet::ReleaseVoicesAndTables() {
    if (g_releaseHook)
        g_releaseHook(*this);
    // This bare pointer refers to a buffer of one of the voices, so it is forgotten before they
    // are released.
    lastVoice = nullptr;
    lastVoiceSlot = -1;
    for (Sound& voice : voices)
        voice.Release();
    for (std::vector<AnimationEntry>& table : animations) {
        table.clear();
        // clear alone keeps the capacity; this asks the vector to give the memory back.
        table.shrink_to_fit();
    }
    for (std::string& n : pictureNames)
        n.clear();
    for (std::string& n : voiceNames)
        n.clear();
    std::memset(name, 0, sizeof name);
    folderIndex = 0;
    totalPictureBytes = 0;
    kind = kPilotKindFixedFiles;
}

void PlayerResourceSet::Reset() {
    ReleaseVoicesAndTables();
    for (Texture& picture : pictures)
        picture.Release();
    std::memset(texts, 0, sizeof texts);
}

void PlayerResourceSet::Clear() {
    ReleaseVoicesAndTables();
}

Texture* PlayerResourceSet::GetEntryPicture(const AnimationEntry& entry) {
    // The index is tested first, since a byte such as 255 would read past the array.
    if (entry.picture >= kPilotPictureCount || !pictures[entry.picture].HasImage())
        return nullptr;
    return &pictures[entry.picture];
}

Sound* PlayerResourceSet::GetEntryVoice(const AnimationEntry& entry) {
    if (entry.voice >= kPilotVoiceCount || !voices[entry.voice].cursor)
        return nullptr;
    return &voices[entry.voice];
}

std::vector<uint8_t> PlayerResourceSet::GetAnimationBytes(int table) const {
    std::vector<uint8_t> bytes;
    if (table < 0 || table >= kPilotAnimationTables)
        return bytes;
    bytes.reserve(animations[table].size() * kAnimationEntryBytes);
    for (const AnimationEntry& e : animations[table]) {
        // Low byte first: duration 300 is written as 44, then 1.
        bytes.push_back(static_cast<uint8_t>(e.duration));
        bytes.push_back(static_cast<uint8_t>(e.duration >> 8));
        bytes.push_back(e.picture);
        bytes.push_back(e.voice);
    }
    return bytes;
}

int PlayerResourceSet::SetAnimationBytes(int table, const uint8_t* bytes, size_t size) {
    if (table < 0 || table >= kPilotAnimationTables)
        return 0;
    std::vector<AnimationEntry>& entries = animations[table];
    entries.clear();
    // Null bytes leave the table empty and still count as success.
    if (!bytes)
        return 1;
    entries.reserve(size / kAnimationEntryBytes);
    // With size 10 the loop reads entries at 0 and 4 and stops at 8, because 12 exceeds 10.
    for (size_t at = 0; at + kAnimationEntryBytes <= size; at += kAnimationEntryBytes) {
        AnimationEntry e;
        e.duration = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        e.picture = bytes[at + 2];
        e.voice = bytes[at + 3];
        entries.push_back(e);
    }
    return 1;
}
