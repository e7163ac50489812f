// The generated sounds: the battle's 21 sound slots load as the battle set-up loads them (3D ones mono, with
// their copies and distances), every effect reads through the wave reader, is loud enough, ends in silence
// and lasts as its kind should (a clang rings on, a gunshot is gone at once); every music loop decodes, is a
// whole number of bars long and joins its end to its start without a click.
#include "art_support.h"

#include "client/engine/sound/sound_manager.h"
#include "client/engine/sound/wave_file.h"
#include "platform/audio/ogg_vorbis.h"
#include "platform/audio/wave_format.h"
#include "platform/gfx/text_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace battleart_test {

namespace {

// Checks the sound files from two sides: through the sound manager, as the battle loads them into
// slots, and as plain samples measured for length, loudness, decay and loop seams. Effects pass
// through ReadWave, which gives the measuring tests one averaged channel, while music is decoded
// from Ogg and keeps both channels for the seam check. Only the slot test needs the manager, so it
// alone uses the fixture that starts and releases it. The last test judges nothing by ear or
// number but draws the same samples into two pictures.
struct SoundSlot {
    // Index into the manager's sounds. The highest here is 99, which leaves slot 100 to the music.
    int slot;
    const char* file;
    // Nonzero makes the slot test set distances and the format test ask for a format that can be
    // played in 3D.
    int is3D;
    // Extra buffers beside the first one: shot.wav with 20 copies must end up with 21.
    int copies;
    // Not passed on for 2D sounds, so their zeros have no effect.
    float minDistance, maxDistance;
};

// The battle's table: slots 0-17 in 3D, 97-99 in 2D.
constexpr SoundSlot kBattleSounds[] = {
    {0, "shot.wav", 1, 20, 5, 1000},
    {1, "asioto.wav", 1, 10, 10, 1000},
    {2, "tyakuti.wav", 1, 10, 10, 1000},
    {3, "explode_m.wav", 1, 10, 20, 1000},
    {4, "explode_l.wav", 1, 10, 40, 2000},
    {5, "burner_f15.wav", 1, 10, 10, 1000},
    {6, "shot2.wav", 1, 10, 5, 1000},
    {7, "BeamHit.wav", 1, 10, 5, 1000},
    {8, "Fannel.wav", 1, 10, 5, 1000},
    {9, "sword.wav", 1, 10, 5, 1000},
    {10, "sword2.wav", 1, 10, 5, 1000},
    {11, "BeamHit2.wav", 1, 10, 5, 1000},
    {12, "guard.wav", 1, 10, 5, 1000},
    {13, "Bullet.wav", 1, 10, 5, 1000},
    {14, "burst01.wav", 1, 10, 15, 1000},
    {15, "BulletHit.wav", 1, 10, 5, 1000},
    {16, "BeamReflect.wav", 1, 10, 15, 1000},
    {17, "Henkei.wav", 1, 10, 15, 1000},
    {97, "PI2.wav", 0, 10, 0, 0},
    {98, "PI.wav", 0, 10, 0, 0},
    {99, "cursor27.wav", 0, 2, 0, 0},
};

// A rate of 0 with no samples stands for a file that could not be read.
struct Samples {
    int rate = 0, channels = 0;
    std::vector<float> mono; // channels averaged
};

// Reports failure only through an empty result, so callers must check mono before they use the
// rate.
Samples ReadWave(const std::string& name) {
    WaveFile wave;
    Samples out;
    const std::string path = GameDir() + "/Sound/" + name;
    if (!wave.Open(path.c_str()) || !wave.ResetToData())
        return out;
    const plat::audio::WaveFormat& f = wave.GetFormat();
    std::vector<uint8_t> bytes(wave.GetSize());
    uint32_t read = 0;
    wave.Read(bytes.data(), uint32_t(bytes.size()), &read);
    out.rate = int(f.samplesPerSec);
    out.channels = f.channels;
    // Counts from the bytes really read, not from the size asked for. The division drops an
    // incomplete last frame: 1002 bytes of 16-bit stereo give 250 frames.
    const size_t bytesPerSample = f.bitsPerSample / 8u, frames = read / (bytesPerSample * f.channels);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (size_t ch = 0; ch < f.channels; ++ch) {
            const uint8_t* p = bytes.data() + (i * f.channels + ch) * bytesPerSample;
            // 8-bit samples are unsigned around 128, wider ones are read as signed 16-bit with the
            // low byte first. Both scale to -1 up to just under 1: byte 0 and the pair 00 80 each
            // give -1.
            sum += bytesPerSample == 1 ? (float(p[0]) - 128) / 128.0f : float(int16_t(p[0] | p[1] << 8)) / 32768.0f;
        }
        out.mono.push_back(sum / float(f.channels));
    }
    return out;
}

float Peak(const Samples& s, double from, double to) {
    float m = 0;
    for (size_t i = size_t(from * s.rate); i < std::min(s.mono.size(), size_t(to * s.rate)); ++i)
        m = std::max(m, std::fabs(s.mono[i]));
    return m;
}

// Needs a nonzero rate, so an empty Samples must be ruled out first.
double Seconds(const Samples& s) {
    return double(s.mono.size()) / s.rate;
}

// The manager is shared by the whole process, so each test starts it and releases it again.
// TearDown also runs after a fatal failure, which keeps a failed test from leaving sounds behind.
class BattleSoundTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetSoundManager().Init(nullptr), 1); }
    void TearDown() override { GetSoundManager().Release(); }
};

TEST_F(BattleSoundTest, TheBattleTableLoadsIntoItsSlots) {
    SoundManager& sm = GetSoundManager();
    // Must come before GetSound. 101 slots give indices 0 to 100, and the music takes the last.
    sm.AllocateSounds(101);
    const std::string dir = GameDir() + "/Sound/";
    for (const SoundSlot& s : kBattleSounds) {
        SCOPED_TRACE(s.file);
        Sound* sound = sm.GetSound(s.slot);
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->LoadWave((dir + s.file).c_str(), s.is3D, s.copies), 1);
        EXPECT_EQ(sound->buffers.Count(), s.copies + 1);
        if (s.is3D)
            sound->SetDistances(s.minDistance, s.maxDistance);
    }
    // All tunes go into the same slot, so each load after the first replaces a tune already there.
    // The backslash in the last path is deliberate: the loader has to accept that separator too.
    for (const char* music : {"battle1.ogg", "battle2.ogg", "battle3.ogg", "battle4.ogg", "MyBgm\\mybgm01.ogg"}) {
        SCOPED_TRACE(music);
        EXPECT_EQ(sm.GetSound(100)->LoadOgg((dir + music).c_str(), 0, 0), 1);
    }
}

TEST(BattleSounds, EveryEffectIsLoudEndsQuietlyAndLastsAsItsKindShould) {
    // name, shortest and longest length in seconds, and how much of its peak is still left 0.3 s in
    // (a clang and a roar ring on, a shot is gone).
    const struct {
        const char* name;
        double minSeconds, maxSeconds;
        // Fractions of the sound's own peak, so a quiet and a loud file are judged alike.
        float minLeftAt300ms, maxLeftAt300ms;
    } effects[] = {
        {"shot.wav", 0.15, 0.5, 0, 0.2f},
        {"shot2.wav", 0.2, 0.6, 0, 0.35f},
        {"asioto.wav", 0.1, 0.4, 0, 0.1f},
        {"tyakuti.wav", 0.3, 0.8, 0, 0.5f},
        {"explode_m.wav", 0.9, 2.0, 0.15f, 1},
        {"explode_l.wav", 1.5, 3.5, 0.2f, 1},
        {"burner_f15.wav", 0.5, 2.0, 0.5f, 1},
        {"BeamHit.wav", 0.2, 0.6, 0, 0.3f},
        {"Fannel.wav", 0.3, 0.8, 0.1f, 1},
        {"sword.wav", 0.2, 0.6, 0, 0.4f},
        {"sword2.wav", 0.3, 0.7, 0.05f, 1},
        {"BeamHit2.wav", 0.2, 0.6, 0, 0.3f},
        {"guard.wav", 0.5, 1.2, 0.1f, 1},
        {"Bullet.wav", 0.05, 0.25, 0, 0},
        {"burst01.wav", 0.5, 1.2, 0.2f, 1},
        {"BulletHit.wav", 0.1, 0.4, 0, 0.2f},
        {"BeamReflect.wav", 0.2, 0.6, 0, 0.3f},
        {"Henkei.wav", 0.5, 1.2, 0.1f, 1},
        {"PI.wav", 0.08, 0.3, 0, 0},
        {"PI2.wav", 0.08, 0.3, 0, 0},
        {"cursor27.wav", 0.02, 0.15, 0, 0},
        {"title_btn_decide.wav", 0.2, 0.8, 0, 0.6f},
        {"title_btn_shift.wav", 0.03, 0.15, 0, 0},
        {"select_rot.wav", 0.08, 0.3, 0, 0},
    };
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        const Samples s = ReadWave(e.name);
        // Fatal on purpose: the length below would divide by a rate of 0.
        ASSERT_GT(s.mono.size(), 0u);
        const double length = Seconds(s);
        EXPECT_GE(length, e.minSeconds);
        EXPECT_LE(length, e.maxSeconds);
        const float peak = Peak(s, 0, length);
        EXPECT_GT(peak, 0.3f);
        EXPECT_LT(peak, 0.99f) << "no clipping";
        // Looks at a window of 20 ms, since a single sample could fall on a zero crossing. A sound
        // of 0.32 s or less counts as fully gone, so a row with a minimum above 0 also demands a
        // longer sound.
        const float left = length > 0.32 ? Peak(s, 0.3, 0.32) / peak : 0.0f;
        EXPECT_GE(left, e.minLeftAt300ms);
        // Rows with a maximum of 0 still allow a thousandth of the peak.
        EXPECT_LE(left, std::max(e.maxLeftAt300ms, 0.001f));
        if (std::string(e.name) == "burner_f15.wav") {
            // A loop: the step from the end back to the start is no larger than the steps within.
            float largest = 0;
            // The sound's own steepest step serves as the measure, because a noisy loop hides a
            // jump that would click in a smooth one.
            for (size_t i = 1; i < s.mono.size(); ++i)
                largest = std::max(largest, std::fabs(s.mono[i] - s.mono[i - 1]));
            EXPECT_LE(std::fabs(s.mono.back() - s.mono.front()), largest);
        } else {
            // Only the last 3 ms count, and they must stay under a twentieth of the peak: 0.04 for
            // a peak of 0.8.
            EXPECT_LT(Peak(s, length - 0.003, length), 0.05f * peak) << "ends in silence";
        }
    }
}

TEST(BattleSounds, SpatialSoundsAreMono) {
    for (const SoundSlot& s : kBattleSounds) {
        WaveFile wave;
        ASSERT_EQ(wave.Open((GameDir() + "/Sound/" + s.file).c_str()), 1) << s.file;
        // The second argument asks for 3D playback, so the 2D rows are checked against the looser
        // rule.
        EXPECT_TRUE(plat::audio::IsPlayableFormat(wave.GetFormat(), s.is3D != 0)) << s.file;
    }
}

TEST(BattleSounds, MusicLoopsAreWholeBarsAndJoinWithoutAClick) {
    const struct {
        const char* file;
        double bpm;
    } tunes[] = {{"title0.ogg", 84},   {"CharaSelect.ogg", 118}, {"room.ogg", 96},     {"battle1.ogg", 150},
                 {"battle2.ogg", 138}, {"battle3.ogg", 160},     {"battle4.ogg", 128}, {"MyBgm/mybgm01.ogg", 110}};
    for (const auto& t : tunes) {
        SCOPED_TRACE(t.file);
        plat::audio::DecodedOgg ogg;
        ASSERT_EQ(plat::audio::DecodeOggFile(GameDir() + "/Sound/" + t.file, &ogg), plat::audio::OggResult::kOk);
        ASSERT_EQ(ogg.channels, 2);
        // Four bytes make a frame, two channels of 16 bits, which is why the channel count is
        // asserted first.
        const size_t frames = ogg.pcm.size() / 4;
        const double seconds = double(frames) / ogg.rate;
        EXPECT_LE(seconds, 60.0);
        // A bar is four beats: at 150 bpm it lasts 1.6 s, so 12.8 s make 8 bars. The tolerance of
        // 0.01 bar below is then 16 ms.
        const double bars = seconds / (4 * 60.0 / t.bpm);
        EXPECT_NEAR(bars, std::round(bars), 0.01);
        EXPECT_GE(std::round(bars), 8);
        auto at = [&](size_t frame, int ch) {
            // Channels are interleaved, so frame 3 of channel 1 is sample 7 and starts at byte 14.
            const uint8_t* p = ogg.pcm.data() + (frame * 2 + size_t(ch)) * 2;
            return float(int16_t(p[0] | p[1] << 8)) / 32768.0f;
        };
        float loudest = 0;
        // Every seventh frame of the first channel is enough to tell a loud tune from a faint one.
        // The seam check below cannot skip frames, as it compares direct neighbours.
        for (size_t i = 0; i < frames; i += 7)
            loudest = std::max(loudest, std::fabs(at(i, 0)));
        EXPECT_GT(loudest, 0.3f);
        // The step from the end back to the start is no larger than the steps within the loop.
        for (int ch = 0; ch < 2; ++ch) {
            float largest = 0;
            for (size_t i = 1; i < frames; ++i)
                largest = std::max(largest, std::fabs(at(i, ch) - at(i - 1, ch)));
            EXPECT_LE(std::fabs(at(frames - 1, ch) - at(0, ch)), largest) << "channel " << ch;
        }
    }
}

// A spectrogram (time across, frequency up on a log scale from 50 Hz to 10 kHz) with the waveform's envelope
// under it, one row per sound, for a person to look at: build/sounds.png.
void Spectrogram(Picture& out, int top, const std::vector<float>& x, int rate, int width) {
    // The caller's picture must be at least 200 + width wide and have 127 rows from top: 96 for
    // the spectrogram, then the envelope down to top + 126.
    constexpr int kWindow = 512, kHeight = 96;
    // At least one sample per column. A sound with fewer samples than columns leaves the rest on
    // the right dark.
    const double hop = std::max(1.0, double(x.size()) / width);
    // Starts above zero so that a silent sound does not divide by zero further down.
    float loudest = 1e-9f;
    std::vector<float> cells(size_t(width) * kHeight, 0);
    for (int col = 0; col < width; ++col) {
        const size_t start = size_t(col * hop);
        if (start >= x.size())
            break;
        for (int row = 0; row < kHeight; ++row) {
            // Equal steps in row are equal ratios in pitch: row 0 is 50 Hz and row 95 is 50 * 200
            // = 10000 Hz.
            const double f = 50 * std::pow(200.0, double(row) / (kHeight - 1));
            double re = 0, im = 0;
            // Taking every second sample halves the work; the angle uses the true i, so the
            // frequency stays right. Near the end the window is simply cut short.
            for (int i = 0; i < kWindow && start + size_t(i) < x.size(); i += 2) {
                // A Hann window fades both ends, otherwise the cut edges would smear energy over
                // all rows.
                const double w = 0.5 - 0.5 * std::cos(2 * 3.14159265 * i / kWindow);
                const double a = 2 * 3.14159265 * f * i / rate;
                re += w * x[start + size_t(i)] * std::cos(a);
                im += w * x[start + size_t(i)] * std::sin(a);
            }
            const float m = float(std::sqrt(re * re + im * im));
            cells[size_t(row) * size_t(width) + size_t(col)] = m;
            loudest = std::max(loudest, m);
        }
    }
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < width; ++col) {
            // Levels are relative to the loudest cell of this sound, so brightness does not
            // compare between sounds. The floor of 1e-4 keeps the logarithm finite.
            const float db =
                20 * std::log10(std::max(cells[size_t(row) * size_t(width) + size_t(col)] / loudest, 1e-4f));
            // The top 60 dB fill the range: -30 dB gives 0.5, and -60 dB or less gives 0.
            const float v = std::clamp((db + 60) / 60, 0.0f, 1.0f);
            // Runs from black over red and yellow to white: 0.5 gives full red, half green and no
            // blue.
            const uint32_t r = uint32_t(255 * std::min(1.0f, v * 2)),
                           g = uint32_t(255 * std::clamp(v * 2 - 0.5f, 0.0f, 1.0f)),
                           b = uint32_t(255 * std::clamp(v * 3 - 2, 0.0f, 1.0f));
            // Rows are stored top-down, so the lowest frequency goes to top + 95. The first 200
            // columns stay free for the name.
            out.argb[size_t(top + kHeight - 1 - row) * size_t(out.width) + size_t(200 + col)] =
                0xFF000000u | r << 16 | g << 8 | b;
        }
    for (int col = 0; col < width; ++col) {
        float m = 0;
        for (size_t i = size_t(col * hop); i < std::min(x.size(), size_t((col + 1) * hop)); ++i)
            m = std::max(m, std::fabs(x[i]));
        // Bars grow upwards from top + 126. A full-scale sample gives 30 steps and stops at top +
        // 97, just below the spectrogram.
        for (int k = 0; k < int(m * 30); ++k)
            out.argb[size_t(top + kHeight + 30 - k) * size_t(out.width) + size_t(200 + col)] = 0xFF80FF80u;
    }
}

TEST(BattleSounds, SpectrogramsForAPersonToLookAt) {
    const char* const names[] = {"shot.wav",
                                 "shot2.wav",
                                 "asioto.wav",
                                 "tyakuti.wav",
                                 "explode_m.wav",
                                 "explode_l.wav",
                                 "burner_f15.wav",
                                 "BeamHit.wav",
                                 "Fannel.wav",
                                 "sword.wav",
                                 "sword2.wav",
                                 "BeamHit2.wav",
                                 "guard.wav",
                                 "Bullet.wav",
                                 "burst01.wav",
                                 "BulletHit.wav",
                                 "BeamReflect.wav",
                                 "Henkei.wav",
                                 "PI.wav",
                                 "PI2.wav",
                                 "cursor27.wav",
                                 "title_btn_decide.wav",
                                 "title_btn_shift.wav",
                                 "select_rot.wav"};
    constexpr int kRow = 132, kWidth = 600;
    // 24 names of 132 rows each make a picture 800 wide and 3168 high.
    Picture out{200 + kWidth, kRow * int(std::size(names)), {}};
    out.argb.assign(size_t(out.width) * size_t(out.height), 0xFF101010u);
    int top = 0;
    for (const char* name : names) {
        const Samples s = ReadWave(name);
        ASSERT_GT(s.mono.size(), 0u) << name;
        // 2.5 s across the picture, so lengths compare between rows.
        const int width = std::min(kWidth, int(Seconds(s) / 2.5 * kWidth));
        // A sound of 0.5 s gets 120 columns. One longer than 2.5 s is squeezed into 600, so its
        // time scale differs from the other rows. The lower limit of 1 avoids a division by zero.
        Spectrogram(out, top + 2, s.mono, s.rate, std::max(width, 1));
        plat::gfx::TextBitmapStyle style;
        style.pixelSize = 16;
        plat::gfx::TextBitmap bm;
        // A name that cannot be drawn leaves its row unlabelled without failing the test. Cutting
        // at 195 keeps the text, shifted by 4, out of the plot at 200.
        if (plat::gfx::RenderTextBitmap(name, style, &bm))
            for (int y = 0; y < bm.height; ++y)
                for (int x = 0; x < std::min(bm.width, 195); ++x)
                    if (bm.At(x, y) > 100)
                        out.argb[size_t(top + 40 + y) * size_t(out.width) + size_t(x + 4)] = 0xFFFFFFFFu;
        top += kRow;
    }
    EXPECT_TRUE(SavePng(out, "sounds.png"));
    // The first twelve seconds of two tunes: drums, bass, chords and the melody's line.
    Picture music{200 + kWidth, kRow * 2, std::vector<uint32_t>(size_t(200 + kWidth) * kRow * 2, 0xFF101010u)};
    int row = 0;
    for (const char* tune : {"battle1.ogg", "title0.ogg"}) {
        plat::audio::DecodedOgg ogg;
        ASSERT_EQ(plat::audio::DecodeOggFile(GameDir() + "/Sound/" + tune, &ogg), plat::audio::OggResult::kOk);
        std::vector<float> mono;
        // Stops at 12 s or at the last whole frame, whichever comes first. Dividing the sum of
        // both channels by 65536 averages and scales in one step.
        for (size_t i = 0; i + 3 < ogg.pcm.size() && mono.size() < size_t(12 * ogg.rate); i += 4)
            mono.push_back((float(int16_t(ogg.pcm[i] | ogg.pcm[i + 1] << 8)) +
                            float(int16_t(ogg.pcm[i + 2] | ogg.pcm[i + 3] << 8))) /
                           65536.0f);
        // Twelve seconds over 600 columns are 20 ms each; a shorter tune would be stretched to the
        // same width.
        Spectrogram(music, row * kRow + 2, mono, int(ogg.rate), kWidth);
        ++row;
    }
    EXPECT_TRUE(SavePng(music, "music.png"));
}

} // namespace

} // namespace battleart_test
