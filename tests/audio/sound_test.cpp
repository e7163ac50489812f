// Sound and SoundManager on a real (silent) device: rings, idle checks, categories, failures, no device.
#include "audio_fixtures.h"
#include "client/engine/sound/sound_manager.h"
#include "platform/audio/ogg_vorbis.h"
#include "platform/os/message_box.h"
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using audio_test::MakeWav;
using audio_test::WavSpec;

namespace {

// Drives Sound and SoundManager through loading, playing, volume changes, 3D placement and
// failures. Each test gets a freshly initialised shared manager and a temporary folder, writes
// generated clips there and loads them into rings of buffers. The cursor of a ring decides which
// buffer the next play call takes, and most checks follow it. Message box texts are collected in
// the list returned here, which outlives a test and is therefore cleared in SetUp.
std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
}

// Sound failures reach the message box; its sink sees them.
void CaptureError(const char* textCp932, const char* captionCp932) {
    // Runs for every captured box, so an unexpected caption fails whichever test caused it. Texts
    // arrive in code page 932 and are converted so that they compare with the UTF-8 literals
    // below.
    EXPECT_EQ(plat::os::Cp932ToUtf8(captionCp932), "DirectSoundエラー");
    Errors().push_back(plat::os::Cp932ToUtf8(textCp932));
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Errors().clear();
        // The sink goes in before Init, so that a device failure during start-up is captured as
        // well.
        plat::os::SetMessageBoxSink(CaptureError);
        dir = audio_test::MakeTempDir();
        ASSERT_EQ(GetSoundManager().Init(nullptr), 1);
    }
    void TearDown() override {
        GetSoundManager().Release();
        // The manager is shared by the tests, so a category left at -10000 would silence clips in
        // the next one.
        std::fill(std::begin(GetSoundManager().volumes), std::end(GetSoundManager().volumes), 0);
        // Undoes the device name set by the test without a device, which would otherwise make the
        // next Init fail.
        plat::audio::SetDeviceNameForTesting(nullptr);
        plat::os::SetMessageBoxSink(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(audio_test::WriteBytes(path, bytes));
        return path;
    }
    std::string Tone(const char* name, double seconds) {
        return Write(name, MakeWav({}, audio_test::Tone16(440, seconds, 22050)));
    }
    // Lists the buffers from the first to the end marker. The tests use this order to name ring
    // entries by index.
    std::vector<SoundBuffer*> Ring(const Sound& sound) {
        std::vector<SoundBuffer*> ring;
        for (SoundBuffer* b = sound.buffers.First(); !sound.buffers.IsEnd(b); b = b->next)
            ring.push_back(b);
        return ring;
    }
    static bool WaitUntilIdle(const plat::audio::Voice* voice) {
        // The limit turns a voice that never finishes into a failed check instead of a hung test.
        // The steady clock keeps it independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (voice->IsPlaying()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    std::string dir;
};

TEST_F(SoundTest, ThreeDuplicatesPlayInRingOrder) {
    for (int is3D : {0, 1}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        Sound sound;
        ASSERT_EQ(sound.LoadWave(Tone("ring.wav", 0.2).c_str(), is3D, 3), 1);
        const auto ring = Ring(sound);
        // The count passed to LoadWave is the number of duplicates, so 3 gives four buffers with
        // the original.
        ASSERT_EQ(ring.size(), 4u);
        EXPECT_EQ(sound.cursor, ring[0]);
        // The fifth play wraps round to the first buffer. Plain Play and Play3D take the next
        // entry in turn without asking whether it is still busy.
        const size_t expected[] = {0, 1, 2, 3, 0};
        for (size_t want : expected) {
            SoundBuffer* played = is3D ? sound.Play3D(1, 2, 3, 0, 0) : sound.Play(0, 0);
            EXPECT_EQ(played, ring[want]);
            EXPECT_TRUE(played->buffer->IsPlaying());
        }
        // Every voice plays the one block of samples.
        for (SoundBuffer* b : ring)
            EXPECT_EQ(b->buffer->Samples(), ring[0]->buffer->Samples());
        // Four and not eight in the second pass: the 2D sound went out of scope and gave its
        // voices back.
        EXPECT_EQ(GetSoundManager().device->LiveVoices(), 4);
    }
}

TEST_F(SoundTest, LoadingAgainAddsANewRingAndStartsAtIt) {
    Sound sound;
    ASSERT_EQ(sound.LoadWave(Tone("one.wav", 0.1).c_str(), 0, 1), 1);
    const auto old = Ring(sound);
    ASSERT_EQ(sound.LoadWave(Tone("two.wav", 0.2).c_str(), 0, 0), 1);
    const auto ring = Ring(sound);
    // The first load left two buffers and the second adds one behind them. The cursor jumps to the
    // new entry, so the latest clip is heard first.
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(sound.cursor, ring[2]);
    // 0.2 seconds at 22050 Hz are 4410 frames of two bytes each.
    EXPECT_EQ(ring[2]->buffer->Samples()->size(), 2u * 4410);
    EXPECT_EQ(sound.Play(0, 0), ring[2]);
    EXPECT_TRUE(ring[2]->buffer->IsPlaying());
    // The new entry is the last in the list, so the cursor wraps to the oldest buffer, which still
    // holds the first clip.
    EXPECT_EQ(sound.Play(0, 0), old[0]);
    // Released, it can be loaded again from nothing.
    sound.Release();
    EXPECT_EQ(sound.cursor, nullptr);
    EXPECT_EQ(sound.buffers.Count(), 0);
    EXPECT_EQ(GetSoundManager().device->LiveVoices(), 0);
    EXPECT_EQ(sound.LoadWave(Tone("three.wav", 0.1).c_str(), 1, 2), 1);
    EXPECT_EQ(sound.buffers.Count(), 3);
}

TEST_F(SoundTest, PlayIfIdleWaitsWhileTheNextVoicePlays) {
    Sound sound;
    ASSERT_EQ(sound.LoadWave(Tone("idle.wav", 0.15).c_str(), 1, 0), 1);
    // With no duplicates the ring has one buffer, so the cursor comes back to it after each play.
    SoundBuffer* only = sound.cursor;
    ASSERT_EQ(sound.Play3DIfIdle(0, 0, 1, 0, 1), only);
    // Looping, so it is certainly still playing.
    EXPECT_EQ(sound.Play3DIfIdle(0, 0, 1, 0, 0), nullptr);
    // A refused call leaves the cursor in place, so the same voice is tried again next time.
    EXPECT_EQ(sound.cursor, only);
    only->buffer->Stop();
    ASSERT_EQ(sound.Play3DIfIdle(0, 0, 1, 0, 0), only);
    // Once the clip has run out on its own, the voice is taken again.
    ASSERT_TRUE(WaitUntilIdle(only->buffer.get()));
    EXPECT_EQ(sound.Play3DIfIdle(0, 0, 1, 0, 0), only);
}

TEST_F(SoundTest, CategoryVolumeTouchesOnlyBuffersLastPlayedInIt) {
    SoundManager& manager = GetSoundManager();
    manager.AllocateSounds(2);
    // Three duplicates give four buffers: three are played below in different categories and the
    // fourth stays untouched for the later checks.
    ASSERT_EQ(manager.GetSound(0)->LoadWave(Tone("a.wav", 0.1).c_str(), 0, 3), 1);
    ASSERT_EQ(manager.GetSound(1)->LoadWave(Tone("b.wav", 0.1).c_str(), 0, 0), 1);
    const auto a = Ring(*manager.GetSound(0));
    SoundBuffer* b = manager.GetSound(1)->cursor;
    manager.Play(0, 1, 0);  // a[0] voices
    manager.Play(0, 0, 0);  // a[1] effects
    manager.Play(0, 12, 0); // a[2] beyond the categories: full volume
    manager.Play(1, 1, 0);  // b voices
    // A buffer belongs to the category it was last played in, not to one fixed for the whole
    // sound. Only a[0] and b follow this change, although a[1] and a[2] share a sound with a[0].
    manager.SetCategoryVolume(1, -10000);
    EXPECT_EQ(a[0]->buffer->GetVolume(), -10000);
    EXPECT_EQ(b->buffer->GetVolume(), -10000);
    EXPECT_EQ(a[1]->buffer->GetVolume(), 0);
    EXPECT_EQ(a[2]->buffer->GetVolume(), 0);
    EXPECT_EQ(a[3]->buffer->GetVolume(), 0); // never played
    manager.SetCategoryVolume(0, -2500);
    EXPECT_EQ(a[1]->buffer->GetVolume(), -2500);
    EXPECT_EQ(a[0]->buffer->GetVolume(), -10000);
    // A buffer that starts later in a category takes its volume then.
    EXPECT_EQ(manager.GetSound(0)->Play(1, 0), a[3]);
    EXPECT_EQ(a[3]->buffer->GetVolume(), -10000);
    // Playing in another category moves a[0] out of category 1, and the start resets its volume
    // from -10000 to full.
    EXPECT_EQ(manager.GetSound(0)->Play(12, 0), a[0]);
    EXPECT_EQ(a[0]->buffer->GetVolume(), 0);
    // Categories outside 0-9 are not stored.
    manager.SetCategoryVolume(10, -500);
    manager.SetCategoryVolume(-1, -500);
    EXPECT_EQ(manager.CategoryVolume(10), 0);
    // The value next to the rejected index must be unchanged as well.
    EXPECT_EQ(manager.volumes[1], -10000);
    // The settings 80, 0 and 100 become -2000, -10000 and 0, which is 100 for each step below 100.
    // Three values fill only the first three categories.
    manager.SetCategoryVolumes({SoundManager::VolumeFromSetting(80), SoundManager::VolumeFromSetting(0),
                                SoundManager::VolumeFromSetting(100)});
    EXPECT_EQ(manager.volumes[0], -2000);
    EXPECT_EQ(manager.volumes[1], -10000);
    EXPECT_EQ(manager.volumes[2], 0);
    EXPECT_EQ(manager.volumes[9], 0);
}

TEST_F(SoundTest, IndexesOutsideTheSoundsAreIgnored) {
    SoundManager& manager = GetSoundManager();
    manager.AllocateSounds(3);
    ASSERT_EQ(manager.GetSound(2)->LoadWave(Tone("c.wav", 0.1).c_str(), 1, 0), 1);
    // Index 3 is the first one past the end. The others cover negative and very large values.
    for (int32_t i : {3, -1, 1000000, INT32_MIN}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manager.GetSound(i), nullptr);
        manager.Play(i, 0, 0);
        EXPECT_EQ(manager.Play3D(i, 0, 0, 0, 0, 0), nullptr);
    }
    EXPECT_NE(manager.Play3D(2, 0, 0, 0, 0, 0), nullptr);
    // A negative count works as zero. The old sounds go with their voices, so this also empties
    // the device.
    manager.AllocateSounds(-4);
    EXPECT_EQ(manager.count, 0);
    EXPECT_EQ(manager.sounds, nullptr);
    EXPECT_EQ(manager.device->LiveVoices(), 0);
}

TEST_F(SoundTest, PositionsWaitForTheCommitAndDistancesCommitAtOnce) {
    SoundManager& manager = GetSoundManager();
    ASSERT_NE(manager.listener, nullptr);
    EXPECT_FLOAT_EQ(manager.listener->GetDopplerFactor(), 1.0f);
    Sound sound;
    ASSERT_EQ(sound.LoadWave(Tone("pos.wav", 0.1).c_str(), 1, 1), 1);
    // A voice that is not starting keeps its position until the commit; one that starts takes it along.
    SoundBuffer* played = Ring(sound)[1];
    played->buffer3D->SetPosition({5, 6, 7}, plat::audio::Apply::kDeferred);
    EXPECT_FLOAT_EQ(played->buffer3D->GetPosition().z, 0.0f);
    SoundBuffer* started = sound.Play3D(-1, -2, -3, 0, 0);
    ASSERT_EQ(started, Ring(sound)[0]);
    EXPECT_FLOAT_EQ(started->buffer3D->GetPosition().z, -3.0f);
    manager.listener->SetPosition({1, 2, 3}, plat::audio::Apply::kDeferred);
    EXPECT_FLOAT_EQ(manager.listener->GetPosition().x, 0.0f);
    // A single commit through the listener applies its own waiting position and those of the
    // voices.
    manager.listener->CommitDeferredSettings();
    EXPECT_FLOAT_EQ(played->buffer3D->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(played->buffer3D->GetPosition().y, 6.0f);
    EXPECT_FLOAT_EQ(played->buffer3D->GetPosition().z, 7.0f);
    EXPECT_FLOAT_EQ(manager.listener->GetPosition().z, 3.0f);
    sound.SetDistances(20, 1000);
    for (SoundBuffer* b : Ring(sound)) {
        EXPECT_FLOAT_EQ(b->buffer3D->GetMinDistance(), 20.0f);
        EXPECT_FLOAT_EQ(b->buffer3D->GetMaxDistance(), 1000.0f);
    }
    // 2D sounds have no 3D side and ignore positions.
    Sound flat;
    ASSERT_EQ(flat.LoadWave(Tone("flat.wav", 0.1).c_str(), 0, 1), 1);
    EXPECT_EQ(flat.cursor->buffer3D, nullptr);
    EXPECT_EQ(flat.Play3D(1, 1, 1, 0, 0), nullptr);
    EXPECT_FALSE(Ring(flat)[0]->buffer->IsPlaying());
    // The refused 3D call still moves the cursor on, from entry 0 to entry 1, although nothing was
    // started.
    EXPECT_EQ(flat.cursor, Ring(flat)[1]);
}

// One clip that must be refused. The data is dataBytes zeros, since only the format and the length
// matter.
struct FailureCase {
    const char* name;
    WavSpec spec;
    size_t dataBytes;
    int is3D;
};

TEST_F(SoundTest, UnplayableClipsShowTheBufferFailureOnce) {
    WavSpec stereo;
    stereo.channels = 2;
    WavSpec bits24;
    bits24.bits = 24;
    WavSpec adpcm;
    adpcm.formatTag = 2;
    // Sixteen common bytes plus the two in fmtTail.
    adpcm.fmtSize = 18;
    adpcm.fmtTail = {0, 0};
    WavSpec zeroRate;
    zeroRate.rate = 0;
    // The sizes are whole frames for the stated layouts, such as 300 bytes for 100 frames of 24
    // bits, so an uneven length is not what gets these clips refused. The last case is a valid
    // format with just one 16-bit sample.
    const FailureCase cases[] = {
        {"StereoIn3D", stereo, 400, 1}, {"TwentyFourBit", bits24, 300, 0}, {"NotPcm", adpcm, 400, 0},
        {"ZeroRate", zeroRate, 400, 0}, {"TooFewSamples", {}, 2, 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Errors().clear();
        Sound sound;
        const std::string path = Write("bad.wav", MakeWav(c.spec, std::vector<uint8_t>(c.dataBytes, 0)));
        EXPECT_EQ(sound.LoadWave(path.c_str(), c.is3D, 2), 0);
        // Two duplicates were asked for, yet there is one message: the first buffer already fails,
        // so no copy is attempted.
        EXPECT_EQ(Errors(), std::vector<std::string>{"セカンダリバッファを作成に失敗"});
        EXPECT_EQ(sound.cursor, nullptr);
        EXPECT_EQ(sound.buffers.Count(), 0);
    }
    // Stereo is fine in 2D.
    Sound sound;
    // The same format as the first failing case, which shows that the 3D flag caused that refusal.
    EXPECT_EQ(sound.LoadWave(Write("st.wav", MakeWav(stereo, std::vector<uint8_t>(400, 0))).c_str(), 0, 0), 1);
    // A missing file is no error worth a box.
    Errors().clear();
    EXPECT_EQ(sound.LoadWave((dir + "/missing.wav").c_str(), 0, 0), 0);
    EXPECT_EQ(sound.LoadOgg((dir + "/missing.ogg").c_str(), 0, 0), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SoundTest, RunningOutOfVoicesReleasesTheWholeRing) {
    Sound sound;
    // More duplicates than the device has voices. The original is created first, so the message
    // names the duplication and not the creation of a buffer.
    ASSERT_EQ(sound.LoadWave(Tone("many.wav", 0.05).c_str(), 1, 3000), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"DuplicateSoundBufferエラー"});
    EXPECT_EQ(sound.buffers.Count(), 0);
    EXPECT_EQ(sound.cursor, nullptr);
    // The original and the copies made before the failure must all be given back, not only the one
    // that failed.
    EXPECT_EQ(GetSoundManager().device->LiveVoices(), 0);
    // And the voices are there again for the next sound.
    EXPECT_EQ(sound.LoadWave(Tone("few.wav", 0.05).c_str(), 1, 10), 1);
}

TEST_F(SoundTest, OggLoadsWholeIntoTheRing) {
    const size_t frames = 30000;
    const auto pcm = audio_test::ToneFrames(330, frames, 2, 22050);
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(plat::audio::EncodeOggVorbis(pcm.data(), frames, 2, 22050, 0.2f, 5, &ogg));
    Sound sound;
    ASSERT_EQ(sound.LoadOgg(Write("music.ogg", ogg).c_str(), 0, 1), 1);
    ASSERT_EQ(sound.buffers.Count(), 2);
    const plat::audio::SampleBuffer* samples = sound.cursor->buffer->Samples();
    // 30000 stereo frames of 16 bits make 120000 bytes, the whole piece decoded at load time.
    EXPECT_EQ(samples->size(), frames * 2 * 2);
    EXPECT_EQ(samples->format().channels, 2);
    EXPECT_EQ(samples->format().samplesPerSec, 22050u);
    EXPECT_EQ(samples->format().bitsPerSample, 16);
    EXPECT_NE(sound.Play(2, 1), nullptr);
    // Stereo music cannot be placed in 3D; garbage is reported and refused.
    Errors().clear();
    Sound placed;
    // This file loaded above in 2D, so only the placement in 3D can be the reason for the refusal.
    EXPECT_EQ(placed.LoadOgg((dir + "/music.ogg").c_str(), 1, 0), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"セカンダリバッファを作成に失敗"});
    EXPECT_EQ(placed.LoadOgg(Write("junk.ogg", std::vector<uint8_t>(500, 7)).c_str(), 0, 0), 0);
}

TEST_F(SoundTest, GeneratedDataLoadsAsTheScenesAndTheBattleLoadIt) {
    // How one game file is loaded. copies counts the duplicates beyond the original, so music with
    // 0 still has one buffer.
    struct Clip {
        const char* name;
        int is3D;
        int copies;
    };
    const Clip clips[] = {
        {"shot.wav", 1, 20},
        {"asioto.wav", 1, 10},
        {"tyakuti.wav", 1, 10},
        {"explode_m.wav", 1, 10},
        {"explode_l.wav", 1, 10},
        {"burner_f15.wav", 1, 10},
        {"shot2.wav", 1, 10},
        {"BeamHit.wav", 1, 10},
        {"Fannel.wav", 1, 10},
        {"sword.wav", 1, 10},
        {"sword2.wav", 1, 10},
        {"BeamHit2.wav", 1, 10},
        {"guard.wav", 1, 10},
        {"Bullet.wav", 1, 10},
        {"burst01.wav", 1, 10},
        {"BulletHit.wav", 1, 10},
        {"BeamReflect.wav", 1, 10},
        {"Henkei.wav", 1, 10},
        {"PI2.wav", 0, 10},
        {"PI.wav", 0, 10},
        {"cursor27.wav", 0, 2},
        {"title_btn_decide.wav", 0, 3},
        {"title_btn_shift.wav", 0, 3},
        {"select_rot.wav", 0, 3},
        {"title0.ogg", 0, 0},
        {"CharaSelect.ogg", 0, 0},
        {"room.ogg", 0, 0},
        {"battle1.ogg", 0, 0},
        {"battle2.ogg", 0, 0},
        {"MyBgm\\mybgm01.ogg", 0, 0},
    };
    // GAME_DIR names the folder that contains Sound; without it the working directory is used. The
    // listed files must exist there, as a missing one makes its load return 0.
    const char* game = std::getenv("GAME_DIR");
    const std::string folder = std::string(game ? game : ".") + "/Sound/";
    // All thirty sounds stay loaded together, so the device has to hold 221 duplicates and 30
    // originals at once, 251 voices in all.
    GetSoundManager().AllocateSounds(int32_t(std::size(clips)));
    for (int32_t i = 0; i < int32_t(std::size(clips)); ++i) {
        const Clip& c = clips[i];
        SCOPED_TRACE(c.name);
        // The table's last name contains a backslash, so this path mixes both separators and the
        // loader has to cope with that.
        const std::string path = folder + c.name;
        Sound* sound = GetSoundManager().GetSound(i);
        const bool ogg = std::string(c.name).ends_with(".ogg");
        ASSERT_EQ(
            ogg ? sound->LoadOgg(path.c_str(), c.is3D, c.copies) : sound->LoadWave(path.c_str(), c.is3D, c.copies), 1);
        EXPECT_EQ(sound->buffers.Count(), c.copies + 1);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SoundTest, SoundsOutlivingTheDeviceGoQuiet) {
    Sound kept;
    ASSERT_EQ(kept.LoadWave(Tone("kept.wav", 0.1).c_str(), 1, 2), 1);
    // The device goes while the sound still owns its three buffers. Play calls must then return
    // null, and the setters and Release must cope with voices that have lost their device.
    GetSoundManager().Release();
    EXPECT_EQ(kept.Play(0, 0), nullptr);
    EXPECT_EQ(kept.Play3D(0, 0, 0, 0, 0), nullptr);
    kept.SetDistances(1, 2);
    kept.SetVolumeForCategory(0, -100);
    kept.Release();
    EXPECT_EQ(kept.buffers.Count(), 0);
    // TearDown releases the manager once more, so repeated calls have to be harmless.
    GetSoundManager().Release();
}

TEST_F(SoundTest, WithoutADeviceEveryCallIsANoOpAndLoadsGiveZero) {
    SoundManager& manager = GetSoundManager();
    // SetUp has already opened a working device. It has to go before Init can be tried again under
    // the name that does not exist.
    manager.Release();
    plat::audio::SetDeviceNameForTesting("no such sound device");
    EXPECT_EQ(manager.Init(nullptr), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"DirectSoundオブジェクトの作成に失敗"});
    EXPECT_EQ(manager.device, nullptr);
    EXPECT_EQ(manager.listener, nullptr);
    Errors().clear();
    // A playable clip, so the zero from LoadWave below comes from the missing device and not from
    // the data.
    const std::string wav = Tone("quiet.wav", 0.1);
    manager.AllocateSounds(4);
    Sound* sound = manager.GetSound(0);
    // The array of sounds does not depend on the device, so callers still get an object whose
    // methods do nothing.
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->LoadWave(wav.c_str(), 1, 3), 0);
    EXPECT_EQ(sound->LoadOgg(wav.c_str(), 0, 0), 0);
    EXPECT_EQ(sound->Play(0, 0), nullptr);
    EXPECT_EQ(sound->Play3D(0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(sound->Play3DIfIdle(0, 0, 0, 0, 0), nullptr);
    sound->SetDistances(1, 10);
    manager.Play(0, 0, 1);
    EXPECT_EQ(manager.Play3D(0, 1, 2, 3, 0, 0), nullptr);
    manager.SetCategoryVolume(0, -3000);
    // Without a device the volume is not even stored, so the category keeps its 0.
    EXPECT_EQ(manager.volumes[0], 0);
    // Only the failed Init shows a box. Loads and plays after it stay quiet, so a machine without
    // sound is not flooded with messages.
    EXPECT_TRUE(Errors().empty());
    manager.Release();
    manager.Release();
    EXPECT_EQ(manager.count, 0);
}

} // namespace
