// What a player would hear: each case runs this program again on OpenAL Soft's wave-file driver, plays a tone
// and measures the energy that reached the written file, channel by channel.
#include "audio_fixtures.h"
#include "client/engine/sound/sound_manager.h"
#include "platform/audio/wave_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Each WaveOutput test describes a sound as a Scenario and compares the energy that Render returns
// for it. Render writes an OpenAL Soft configuration, RunChild starts this same executable with
// the scenario in its environment, and the child's single test, WaveOutputChild.Render, plays the
// clip. Only after the child has exited does Measure read the file it wrote. The clips and output
// files share one temporary directory, made once for the suite.
extern char** environ;

namespace {

// Both names must keep the SOUND_WAVE_ prefix, by which RunChild removes inherited copies.
constexpr const char* kScenarioVariable = "SOUND_WAVE_SCENARIO";
constexpr const char* kClipVariable = "SOUND_WAVE_CLIP";
// Measure counts this tag as float because Render's configuration asks for float32 samples.
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint16_t kFormatFloat = 3;

// Travels to the child as text, so a new field has to be added to Encode, to Decode in the same
// position, and to the count Decode expects.
struct Scenario {
    int spatial = 0;
    int volume = 0;
    float x = 0, y = 0, z = 0;
    float minDistance = 1, maxDistance = 100;
    float frontZ = 1;   // the listener faces +z, or -z when turned around
    int stereoClip = 0; // the stereo clip that sounds on the left only
};

// Flat(-2000) becomes "0 -2000 0 0 0 1 100 1 0". %g keeps six significant digits, enough for the
// round values used here.
std::string Encode(const Scenario& s) {
    char text[200];
    std::snprintf(text, sizeof text, "%d %d %g %g %g %g %g %g %d", s.spatial, s.volume, s.x, s.y, s.z, s.minDistance,
                  s.maxDistance, s.frontZ, s.stereoClip);
    return text;
}

bool Decode(const char* text, Scenario* s) {
    return std::sscanf(text, "%d %d %f %f %f %f %f %f %d", &s->spatial, &s->volume, &s->x, &s->y, &s->z,
                       &s->minDistance, &s->maxDistance, &s->frontZ, &s->stereoClip) == 9;
}

// The child: plays the clip once as the scenario says and closes the device, which finishes the file.
TEST(WaveOutputChild, Render) {
    // RunChild sets this variable, so an ordinary run of the whole program skips this test instead
    // of opening a device.
    const char* text = std::getenv(kScenarioVariable);
    if (!text)
        GTEST_SKIP() << "runs only inside the wave-output tests";
    Scenario s;
    ASSERT_TRUE(Decode(text, &s));
    SoundManager& manager = GetSoundManager();
    ASSERT_EQ(manager.Init(nullptr), 1);
    manager.AllocateSounds(1);
    Sound* sound = manager.GetSound(0);
    // The variable holds the clips' directory, not a file name.
    const std::string clip = std::string(std::getenv(kClipVariable)) + (s.stereoClip ? "/left.wav" : "/tone.wav");
    ASSERT_EQ(sound->LoadWave(clip.c_str(), s.spatial, 0), 1);
    manager.SetCategoryVolume(0, s.volume);
    manager.listener->SetOrientation({0, 0, s.frontZ}, {0, 1, 0}, plat::audio::Apply::kDeferred);
    sound->SetDistances(s.minDistance, s.maxDistance); // commits the listener too
    SoundBuffer* played = s.spatial ? sound->Play3D(s.x, s.y, s.z, 0, 0) : sound->Play(0, 0);
    ASSERT_NE(played, nullptr);
    manager.listener->CommitDeferredSettings();
    // The clip lasts a quarter of a second. The deadline turns a sound that never stops into a
    // failed check, where the parent would otherwise wait for ever in waitpid.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (played->buffer->IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(played->buffer->IsPlaying());
    manager.Release();
}

// Sums of squared samples, so ratios are squares of gain ratios: a tenth of the amplitude is a
// hundredth of the energy.
struct Energy {
    double left = 0, right = 0;
    double Total() const { return left + right; }
};

class WaveOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = audio_test::MakeTempDir();
        const auto tone = audio_test::Tone16(1000, 0.25, 22050);
        ASSERT_TRUE(audio_test::WriteBytes(dir + "/tone.wav", audio_test::MakeWav({}, tone)));
        // Widens the mono 16-bit tone to stereo frames of four bytes: the two tone bytes for the
        // left channel, then two zero bytes for the right.
        std::vector<uint8_t> left;
        for (size_t i = 0; i + 1 < tone.size(); i += 2)
            left.insert(left.end(), {tone[i], tone[i + 1], 0, 0});
        audio_test::WavSpec stereo;
        stereo.channels = 2;
        ASSERT_TRUE(audio_test::WriteBytes(dir + "/left.wav", audio_test::MakeWav(stereo, left)));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    // Runs the child for the scenario and sums the squared samples of each channel of what it wrote.
    static Energy Render(const Scenario& s) {
        // Numbers the files so that several renders in one test don't overwrite each other.
        static int run = 0;
        const std::string out = dir + "/out" + std::to_string(++run) + ".wav";
        const std::string conf = dir + "/alsoft" + std::to_string(run) + ".conf";
        // The stream is a temporary, closed at the end of this statement, so the configuration is
        // complete on disk before the child starts.
        std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = float32\nfrequency = 44100\n"
                               "hrtf = false\n[wave]\nfile = "
                            << out << "\n";
        EXPECT_EQ(RunChild(conf, Encode(s)), 0);
        return Measure(audio_test::ReadBytes(out));
    }

    // Returns the child's exit code, or -1 if it couldn't be started or was ended by a signal;
    // Render accepts only 0.
    static int RunChild(const std::string& conf, const std::string& scenario) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("ALSOFT_") && !entry.starts_with("SOUND_WAVE_"))
                env.push_back(entry);
        }
        env.push_back("ALSOFT_DRIVERS=wave");
        env.push_back("ALSOFT_CONF=" + conf);
        env.push_back(std::string(kScenarioVariable) + "=" + scenario);
        env.push_back(std::string(kClipVariable) + "=" + dir);
        // These pointers refer into the strings of env, which must not change or grow from here
        // until the spawn.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // The exact filter keeps the child from running the WaveOutput tests, which would start
        // children of their own.
        std::string self = "/proc/self/exe", filter = "--gtest_filter=WaveOutputChild.Render";
        char* argv[] = {self.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Discards the child's standard output, so its test report doesn't mix with this one's;
        // standard error stays connected.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        // The output is finished when the child closes its device, so it must have exited before
        // the file is measured.
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static Energy Measure(const std::vector<uint8_t>& file) {
        plat::audio::WaveReader reader;
        reader.SetImage(file.data(), file.size());
        Energy energy;
        EXPECT_TRUE(reader.ReadHeader() && reader.ResetToData()) << reader.error();
        const auto& f = reader.format();
        const bool isFloat = f.formatTag == kFormatFloat || f.formatTag == kFormatExtensible;
        EXPECT_TRUE(isFloat && f.bitsPerSample == 32 && f.channels == 2) << f.formatTag << " " << f.bitsPerSample;
        // The expectation above only records a failure. Returning here keeps other layouts from
        // being read as pairs of floats.
        if (!isFloat || f.bitsPerSample != 32 || f.channels != 2)
            return energy;
        float frame[2];
        while (reader.Read(reinterpret_cast<uint8_t*>(frame), sizeof frame) == sizeof frame) {
            energy.left += double(frame[0]) * frame[0];
            energy.right += double(frame[1]) * frame[1];
        }
        return energy;
    }

    static std::string dir;
};

std::string WaveOutput::dir;

Scenario Flat(int volume) {
    Scenario s;
    s.volume = volume;
    return s;
}

Scenario At(float x, float y, float z, float frontZ = 1) {
    Scenario s;
    s.spatial = 1;
    s.x = x;
    s.y = y;
    s.z = z;
    s.frontZ = frontZ;
    return s;
}

// -2000 is -20 dB, a gain of 0.1 and so 0.01 of the energy. At -10000 the result must be exactly
// zero; a plain 100 dB cut would still leave a trace in float samples.
TEST_F(WaveOutput, VolumeInHundredthsOfADecibelReachesTheFile) {
    const double full = Render(Flat(0)).Total();
    // A quarter-second tone at half scale, mixed at 44.1 kHz: thousands of units of energy.
    EXPECT_GT(full, 100.0);
    const double minus20dB = Render(Flat(-2000)).Total();
    EXPECT_NEAR(minus20dB / full, 0.01, 0.003);
    EXPECT_EQ(Render(Flat(-10000)).Total(), 0.0);
}

TEST_F(WaveOutput, StereoClipsKeepTheirChannelsIn2D) {
    Scenario s = Flat(0);
    s.stereoClip = 1;
    const Energy e = Render(s);
    EXPECT_GT(e.left, 100.0);
    EXPECT_LT(e.right, 1e-3 * e.left);
}

// At distance 10 the gain is 1/10 and the energy 1/100. At 100 the energy is 1/10000, just under
// the 1.5e-4 limit. Without the hold, 5000 would give only 0.0004 of the energy at 100 instead of
// about the same.
TEST_F(WaveOutput, DistanceFollowsTheInverseModelAndStopsAtTheMaximum) {
    // Minimum 1, maximum 100: gain 1/d between them, held at 1/100 beyond.
    const double near = Render(At(0, 0, 1)).Total();
    EXPECT_GT(near, 100.0);
    EXPECT_NEAR(Render(At(0, 0, 10)).Total() / near, 0.01, 0.003);
    const double atMax = Render(At(0, 0, 100)).Total();
    const double beyond = Render(At(0, 0, 5000)).Total();
    EXPECT_LT(beyond / near, 1.5e-4); // 40 dB down: nothing a player hears
    EXPECT_NEAR(beyond / atMax, 1.0, 0.2);
}

// The source stays at +x while the listener turns round, so the louder side must swap. This
// catches a mirrored axis, which a test with one orientation could miss.
TEST_F(WaveOutput, PositiveXIsOnTheRightOfAListenerFacingPositiveZ) {
    const Energy facing = Render(At(3, 0, 0));
    EXPECT_GT(facing.right, 3 * facing.left);
    const Energy turned = Render(At(3, 0, 0, -1));
    EXPECT_GT(turned.left, 3 * turned.right);
    // Straight ahead sits in the middle.
    const Energy ahead = Render(At(0, 0, 3));
    EXPECT_NEAR(ahead.left / ahead.right, 1.0, 0.1);
}

} // namespace
