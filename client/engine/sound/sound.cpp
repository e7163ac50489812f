// Sound: loading clips into rings of voices and playing them in turn.
#include "client/engine/sound/sound.h"

#include "client/engine/sound/sound_manager.h"
#include "client/engine/sound/wave_file.h"
#include "platform/audio/ogg_vorbis.h"
#include "platform/os/text.h"

#include <cstring>
#include <vector>

namespace {

// Loads a clip into one block of samples shared by a ring of voices, then starts those voices in
// turn. A WAV is read directly, while an Ogg is decoded and wrapped as a WAVE image in memory;
// both then go through CreateBuffers. A load has to succeed before anything plays, because the
// play calls return null while the cursor is null. Each start stamps the voice with its category,
// and a later volume change for that category finds its voices by this stamp.
constexpr size_t kOggHeaderBytes = 46;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, uint16_t(v));
    Put16(p + 2, uint16_t(v >> 16));
}

// The decoded samples behind a 46-byte PCM WAVE header, so the Ogg loader shares the WAV path.
std::vector<uint8_t> OggWaveImage(const plat::audio::DecodedOgg& ogg) {
    std::vector<uint8_t> image(kOggHeaderBytes + ogg.pcm.size());
    uint8_t* h = image.data();
    const uint32_t bytes = uint32_t(ogg.pcm.size());
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own tag and length field: 46 - 8 = 38 header bytes, plus the
    // samples.
    Put32(h + 4, bytes + 38);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // 18 bytes are the 16 of the PCM fields plus the zero extension size at offset 36, so the
    // "data" tag lands at 20 + 18 = 38.
    Put32(h + 16, 18);
    Put16(h + 20, plat::audio::kFormatPcm);
    Put16(h + 22, ogg.channels);
    Put32(h + 24, ogg.rate);
    // Bytes per second with 2-byte samples: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
    Put32(h + 28, ogg.rate * ogg.channels * 2);
    Put16(h + 32, uint16_t(ogg.channels * 2));
    Put16(h + 34, 16);
    Put16(h + 36, 0);
    std::memcpy(h + 38, "data", 4);
    Put32(h + 42, bytes);
    if (bytes)
        std::memcpy(h + kOggHeaderBytes, ogg.pcm.data(), bytes);
    return image;
}

// The alive check must come first: at exit GetSoundManager would hand out a destroyed object.
bool SoundAvailable() {
    return SoundManagerAlive() && GetSoundManager().device != nullptr;
}

} // namespace

int Sound::LoadWave(const char* fileName, int is3D, int duplicates) {
    if (!SoundAvailable())
        return 0;
    WaveFile wave;
    int result = 0;
    if (!wave.Open(fileName) || !wave.ResetToData()) {
        // An empty error means that the name was not found, which fails silently. The text is read
        // before Close, which clears it.
        if (!wave.GetError().empty())
            ReportBadSoundFile(fileName, wave.GetError());
    } else {
        result = CreateBuffers(wave, is3D, duplicates);
    }
    wave.Close();
    return result;
}

int Sound::LoadOgg(const char* fileName, int is3D, int duplicates) {
    if (!SoundAvailable() || !fileName)
        return 0;
    plat::audio::DecodedOgg ogg;
    const plat::audio::OggResult decoded = plat::audio::DecodeOggFile(fileName, &ogg);
    if (decoded != plat::audio::OggResult::kOk) {
        if (decoded != plat::audio::OggResult::kOpenFailed)
            ReportBadSoundFile(fileName, plat::audio::OggResultText(decoded));
        return 0;
    }
    // The reader works on this memory without copying it, so the image has to outlive the wave.
    std::vector<uint8_t> image = OggWaveImage(ogg);
    // Frees the decoded samples now that the image holds a copy.
    ogg.pcm = std::vector<uint8_t>();
    WaveFile wave;
    if (!wave.OpenMemory(image.data(), image.size()) || !wave.ResetToData()) {
        ReportBadSoundFile(fileName, wave.GetError());
        return 0;
    }
    const int result = CreateBuffers(wave, is3D, duplicates);
    wave.Close();
    return result;
}

// Drops the voices made so far, so a failed load leaves an empty ring and a null cursor rather
// than a partly built sound.
int Sound::FailBuffers(const char* textUtf8) {
    ShowSoundError(nullptr, plat::os::Utf8ToCp932(textUtf8));
    buffers.Reset();
    cursor = nullptr;
    return 0;
}

int Sound::CreateBuffers(WaveFile& wave, int is3D, int duplicates) {
    plat::audio::Device* device = GetSoundManager().device.get();
    if (!device)
        return 0;
    auto samples = device->CreateSamples(wave.GetFormat(), wave.GetSize(), is3D != 0);
    if (!samples) {
        ShowSoundError(nullptr, plat::os::Utf8ToCp932("セカンダリバッファを作成に失敗"));
        return 0;
    }
    SoundBuffer* first = buffers.Create(1);
    first->buffer = plat::audio::Voice::Create(samples);
    if (!first->buffer)
        return FailBuffers("IDirectSoundBuffer8インターフェイスの取得に失敗");
    first->buffer3D = is3D ? first->buffer.get() : nullptr;
    // With duplicates = 2 the ring has three voices; zero or less leaves just the first.
    for (int i = 0; i < duplicates; ++i) {
        SoundBuffer* copy = buffers.Create(1);
        copy->buffer = first->buffer->Duplicate();
        if (!copy->buffer)
            return FailBuffers("DuplicateSoundBufferエラー");
        if (is3D && !copy->buffer->IsSpatial())
            return FailBuffers("IDirectSound3DBuffer8インターフェイスの取得に失敗");
        copy->buffer3D = is3D ? copy->buffer.get() : nullptr;
    }
    if (!FillFirstBuffer(first, wave))
        return FailBuffers("バッファのロックに失敗");
    wave.Close();
    cursor = first;
    return 1;
}

int Sound::FillFirstBuffer(SoundBuffer* first, WaveFile& wave) {
    // Every voice of the ring shares these samples.
    plat::audio::SampleBuffer* samples = first->buffer->Samples();
    uint32_t size = 0;
    uint8_t* block = samples->Lock(&size);
    if (!block)
        return 0;
    uint32_t read = 0;
    wave.Read(block, size, &read);
    return samples->Unlock() ? 1 : 0;
}

// Voices are stopped only while the device exists, but the list is emptied in either case, so this
// also works at exit and when called twice.
void Sound::Release() {
    if (SoundAvailable()) {
        for (SoundBuffer* b = buffers.First(); !buffers.IsEnd(b); b = b->next) {
            if (b->buffer)
                b->buffer->Stop();
        }
    }
    // The voices go with their list elements.
    buffers.Reset();
    cursor = nullptr;
}

void Sound::AdvanceCursor() {
    cursor = cursor->next;
    // The list ends in an end element, not in null, so the cursor wraps before it can rest there.
    if (buffers.IsEnd(cursor))
        cursor = buffers.First();
}

SoundBuffer* Sound::StartCursor(int32_t category, int loop, const float* position) {
    SoundBuffer* played = cursor;
    // A 2D sound asked to play at a position has no 3D voice: the turn is skipped and nothing is
    // heard.
    plat::audio::Voice* voice = position ? played->buffer3D : played->buffer.get();
    if (!voice) {
        AdvanceCursor();
        return nullptr;
    }
    if (position)
        voice->SetPosition({position[0], position[1], position[2]}, plat::audio::Apply::kDeferred);
    played->category = category;
    // The volume is looked up at each start, so a voice that was idle during a volume change still
    // gets the current one.
    voice->SetVolume(GetSoundManager().CategoryVolume(category));
    // The voice may still be sounding from an earlier turn. With three voices, a fourth quick
    // start cuts off the first and plays it from the beginning.
    voice->Rewind();
    voice->Play(loop != 0);
    // The cursor moves on, but the caller gets the voice just started.
    AdvanceCursor();
    return played;
}

SoundBuffer* Sound::Play(int32_t category, int loop) {
    if (!cursor || !SoundAvailable())
        return nullptr;
    return StartCursor(category, loop, nullptr);
}

SoundBuffer* Sound::Play3D(float x, float y, float z, int32_t category, int loop) {
    if (!cursor || !SoundAvailable())
        return nullptr;
    const float position[3] = {x, y, z};
    return StartCursor(category, loop, position);
}

SoundBuffer* Sound::Play3DIfIdle(float x, float y, float z, int32_t category, int loop) {
    if (!cursor || !SoundAvailable())
        return nullptr;
    if (cursor->buffer && cursor->buffer->IsPlaying())
        return nullptr;
    return Play3D(x, y, z, category, loop);
}

void Sound::SetDistances(float minimum, float maximum) {
    if (!SoundManagerAlive())
        return;
    SoundManager& manager = GetSoundManager();
    if (!manager.device)
        return;
    for (SoundBuffer* b = buffers.First(); !buffers.IsEnd(b); b = b->next) {
        if (b->buffer3D) {
            b->buffer3D->SetMinDistance(minimum, plat::audio::Apply::kDeferred);
            b->buffer3D->SetMaxDistance(maximum, plat::audio::Apply::kDeferred);
        }
    }
    // The distances were set as deferred, so one commit applies them to all voices together.
    if (manager.listener)
        manager.listener->CommitDeferredSettings();
}

// Voices that never played carry category -1 and are passed over; StartCursor sets their volume
// when they first play.
void Sound::SetVolumeForCategory(int32_t category, int32_t volume) {
    if (!SoundAvailable())
        return;
    for (SoundBuffer* b = buffers.First(); !buffers.IsEnd(b); b = b->next) {
        if (b->category == category && b->buffer)
            b->buffer->SetVolume(volume);
    }
}
