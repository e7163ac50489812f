// A pilot's battle voices: a random variant of a kind, cutting off the voice that still plays.
#include "client/engine/app/random.h"
#include "client/engine/pilots/player_resource_set.h"

namespace {

// Category of pilot voices.
constexpr int32_t kVoiceCategory = 1;

bool Holds(Sound& sound, const SoundBuffer* buffer) {
    for (SoundBuffer* b = sound.buffers.First(); !sound.buffers.IsEnd(b); b = b->next) {
        if (b == buffer)
            return true;
    }
    return false;
}

} // namespace

void PlayerResourceSet::PlayVoiceOfKind(int32_t kind) {
    if (kind < 0 || kind >= kPilotVoiceKinds)
        return;
    if (lastVoice && lastVoiceSlot >= 0 && lastVoiceSlot < kPilotVoiceCount &&
        Holds(voices[lastVoiceSlot], lastVoice) && lastVoice->buffer && lastVoice->buffer->IsPlaying())
        lastVoice->buffer->Stop();
    const int32_t variant = int32_t((RandomNextAux() % 500) / 100);
    const int32_t slot = kPilotVoiceKindBase + kind * kPilotVoiceVariants + variant;
    lastVoice = voices[slot].Play(kVoiceCategory, 0);
    lastVoiceSlot = slot;
}
