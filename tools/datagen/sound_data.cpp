// Synthesised sound effects (WAV) and music loops (Ogg Vorbis) under the names the scenes and the battle load.
#include "tools/datagen/data_writer.h"

#include "platform/audio/ogg_vorbis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Synthesises the effects and the music with its own small clip type, then writes them below the
// game's Sound folder. Effects come from a table whose lambdas add sweeps and noise to a clip,
// which is packed as WAV at the level the lambda gave it. Tunes are computed sample by sample as
// stereo PCM from a root pitch and a tempo, then encoded as Ogg Vorbis. All noise starts from
// fixed seeds, and the first failure ends the run.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMusicRate = 22050;
constexpr float kMusicQuality = 0.1f;

// Deterministic noise, independent of the C library.
struct Noise {
    uint32_t state = 0x12345678u;
    float Next() {
        // The generator relies on unsigned wrap-around at 32 bits. Its low bits repeat quickly, so
        // only the top 24 are used, which also fit a float exactly: 0 gives -1 and the largest
        // value just under 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }
};

// A mono clip of float samples in -1..1.
struct Clip {
    int rate;
    std::vector<float> s;
    // The product is cut to whole samples: 0.07 s at 22050 Hz is 1543.5 and gives 1543.
    Clip(int sampleRate, double seconds) : rate(sampleRate), s(size_t(seconds * sampleRate), 0.0f) {}
    double T(size_t i) const { return double(i) / rate; }
    double Length() const { return double(s.size()) / rate; }
};

// Frequency sweeping exponentially from f0 to f1, with an exponential decay; square adds odd harmonics.
void AddSweep(Clip& c, double f0, double f1, double amp, double decay, bool square = false) {
    // The phase is summed step by step because the frequency changes; computing it as f * t would
    // bend the pitch wrongly.
    double phase = 0;
    const double len = c.Length();
    for (size_t i = 0; i < c.s.size(); ++i) {
        const double t = c.T(i);
        // The sweep spans the whole clip, so changing a clip's length also changes its speed.
        // Halfway the pitch is the geometric mean: 1400 to 250 passes about 592 Hz. Neither
        // frequency may be 0.
        const double f = f0 * std::pow(f1 / f0, t / len);
        phase += 2 * kPi * f / c.rate;
        double v = std::sin(phase);
        // Third and fifth harmonics at 1/3 and 1/5 are the first terms of a square wave.
        if (square)
            v = v + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
        c.s[i] += float(amp * v * std::exp(-decay * t));
    }
}

// Noise through a one-pole low-pass whose cut-off moves from c0 to c1 (0..1), with attack and decay.
void AddNoise(Clip& c, double amp, double c0, double c1, double attack, double decay, uint32_t seed) {
    Noise noise;
    noise.state = seed;
    double low = 0;
    const double len = c.Length();
    for (size_t i = 0; i < c.s.size(); ++i) {
        const double t = c.T(i);
        // Here k is the share of the gap to the new noise value closed per sample, not a
        // frequency: 1 passes the noise unfiltered, while values near 0 leave a dull rumble.
        const double k = c0 + (c1 - c0) * t / len;
        low += k * (noise.Next() - low);
        // Attack divides, so it must be above zero. A decay of 0 holds the level after the attack.
        const double env = std::min(1.0, t / attack) * std::exp(-decay * t);
        c.s[i] += float(amp * low * env);
    }
}

void FadeOut(Clip& c, double seconds) {
    const size_t n = std::min(c.s.size(), size_t(seconds * c.rate));
    // The last sample is multiplied by 0 and earlier ones by steadily more.
    for (size_t i = 0; i < n; ++i)
        c.s[c.s.size() - 1 - i] *= float(i) / float(n);
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}

void PutId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(id[i]));
}

int16_t ToPcm16(float v) {
    // The clamp matters because effects are not normalised here: overlapping layers can pass 1,
    // and without it the value would overflow 16 bits.
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

struct WavOptions {
    int bits = 16;
    bool stereo = false;
    bool listChunk = false; // a chunk the reader must step over before "data"
};

std::vector<uint8_t> WavImage(const Clip& c, const WavOptions& o) {
    const uint16_t channels = o.stereo ? 2 : 1;
    const uint16_t block = uint16_t(channels * o.bits / 8);
    std::vector<uint8_t> data;
    for (size_t i = 0; i < c.s.size(); ++i) {
        // Channels are written interleaved. The lag is 40 samples, about 1.8 ms at 22050 Hz; the
        // first 40 right samples have nothing to look back to and repeat the left.
        for (int ch = 0; ch < channels; ++ch) {
            // The stereo copy lags a little on the right so that both channels are heard.
            const float v = ch == 1 && i >= 40 ? c.s[i - 40] : c.s[i];
            // 8-bit WAV is unsigned with silence at 128, 16-bit is signed.
            if (o.bits == 8)
                data.push_back(uint8_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f) + 128));
            else
                Put16(data, uint16_t(ToPcm16(v)));
        }
    }
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    // The total size is unknown yet, so a zero holds its place until the end.
    Put32(b, 0);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, uint32_t(c.rate));
    // Bytes per second, which is rate times block; 22050 Hz in 8-bit stereo has a block of 2 and
    // gives 44100.
    Put32(b, uint32_t(c.rate) * block);
    Put16(b, block);
    Put16(b, uint16_t(o.bits));
    if (o.listChunk) {
        // An odd-sized chunk, so the reader also steps over its pad byte.
        static const char kInfo[] = "INFOISFT\x07\0\0\0datagen";
        PutId(b, "LIST");
        // The stated size is 19: 12 bytes of tags and inner size plus 7 of text. The pad byte that
        // follows is not counted.
        Put32(b, sizeof kInfo - 1);
        b.insert(b.end(), kInfo, kInfo + sizeof kInfo - 1);
        b.push_back(0);
    }
    PutId(b, "data");
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
    // The RIFF size leaves out its own 8-byte header but includes the chunks and their padding.
    const uint32_t riffSize = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riffSize, 4); // little-endian host
    return b;
}

struct Effect {
    const char* name;
    int rate;
    double seconds;
    std::function<void(Clip&)> make;
    WavOptions options;
};

// Rows are filled by member order. The numbers in AddSweep are start and end pitch, amplitude and
// decay; those in AddNoise are amplitude, start and end filter share, attack, decay and seed.
std::vector<Effect> Effects() {
    return {
        {"shot.wav",
         22050,
         0.18,
         [](Clip& c) {
             AddSweep(c, 1400, 250, 0.45, 14, true);
             AddNoise(c, 0.5, 0.6, 0.1, 0.002, 25, 1);
         },
         {}},
        {"shot2.wav",
         22050,
         0.22,
         [](Clip& c) {
             AddSweep(c, 900, 180, 0.5, 10, true);
             AddNoise(c, 0.4, 0.4, 0.1, 0.002, 18, 2);
         },
         {}},
        {"asioto.wav",
         22050,
         0.14,
         [](Clip& c) {
             AddSweep(c, 90, 50, 0.7, 25);
             AddNoise(c, 0.5, 0.2, 0.05, 0.003, 35, 3);
         },
         {}},
        {"tyakuti.wav",
         22050,
         0.3,
         [](Clip& c) {
             AddSweep(c, 70, 35, 0.8, 12);
             AddNoise(c, 0.4, 0.3, 0.05, 0.003, 15, 4);
         },
         {}},
        {"explode_m.wav",
         22050,
         0.9,
         [](Clip& c) {
             // The filter share falls from 0.5 to 0.03, so the blast darkens as it fades.
             AddNoise(c, 1.0, 0.5, 0.03, 0.005, 4.5, 5);
             AddSweep(c, 60, 30, 0.5, 5);
         },
         {}},
        {"explode_l.wav",
         22050,
         1.6,
         [](Clip& c) {
             AddNoise(c, 1.1, 0.4, 0.02, 0.01, 2.5, 6);
             AddSweep(c, 45, 25, 0.6, 3);
         },
         {}},
        {"burner_f15.wav",
         22050,
         0.6,
         [](Clip& c) {
             // With a decay of 0 the roar holds its level. The 0.05 s attack and the equal fade
             // bring both ends to zero, so repeats meet at silence.
             AddNoise(c, 0.9, 0.25, 0.25, 0.05, 0, 7);
             FadeOut(c, 0.05);
         },
         {}},
        {"BeamHit.wav",
         22050,
         0.28,
         [](Clip& c) {
             AddNoise(c, 0.7, 0.9, 0.1, 0.001, 12, 8);
             AddSweep(c, 2200, 700, 0.3, 15);
         },
         {}},
        {"BeamHit2.wav",
         22050,
         0.32,
         [](Clip& c) {
             AddSweep(c, 1500, 1400, 0.3, 10);
             AddSweep(c, 2300, 2100, 0.25, 12);
             AddNoise(c, 0.6, 0.7, 0.1, 0.001, 14, 9);
         },
         {}},
        {"Fannel.wav",
         22050,
         0.32,
         [](Clip& c) {
             AddSweep(c, 400, 1600, 0.45, 4, true);
             FadeOut(c, 0.05);
         },
         {}},
        {"sword.wav",
         22050,
         0.26,
         [](Clip& c) {
             // The filter opens from 0.05 to 0.6 while a 60 ms attack swells the sound, which
             // gives a swish instead of a hit.
             AddNoise(c, 1.0, 0.05, 0.6, 0.06, 6, 10);
             FadeOut(c, 0.08);
         },
         {}},
        {"sword2.wav",
         22050,
         0.36,
         [](Clip& c) {
             AddNoise(c, 1.0, 0.04, 0.5, 0.1, 4, 11);
             AddSweep(c, 300, 900, 0.15, 5);
             FadeOut(c, 0.1);
         },
         {}},
        {"guard.wav",
         22050,
         0.35,
         [](Clip& c) {
             // The three pitches barely move, and the higher ones decay faster (9, 11, 14), as in
             // struck metal.
             AddSweep(c, 800, 790, 0.3, 9);
             AddSweep(c, 1250, 1240, 0.25, 11);
             AddSweep(c, 2100, 2080, 0.2, 14);
         },
         {}},
        {"Bullet.wav",
         22050,
         0.07,
         [](Clip& c) {
             AddNoise(c, 0.9, 0.7, 0.2, 0.001, 45, 12);
             AddSweep(c, 600, 200, 0.4, 40, true);
         },
         {}},
        {"burst01.wav",
         22050,
         0.5,
         [](Clip& c) {
             // The 0.15 s attack puts the loudest point at 0.15 s, where the decay has already
             // brought the level to about 0.64.
             AddNoise(c, 1.0, 0.1, 0.5, 0.15, 3, 13);
             FadeOut(c, 0.1);
         },
         {}},
        {"BulletHit.wav", 22050, 0.12, [](Clip& c) { AddNoise(c, 1.0, 0.5, 0.1, 0.001, 30, 14); }, {}},
        {"BeamReflect.wav",
         22050,
         0.26,
         [](Clip& c) {
             // The second sweep keeps 1.5 times the first one's pitch throughout, 3000 against
             // 2000 down to 900 against 600.
             AddSweep(c, 2000, 600, 0.45, 8);
             AddSweep(c, 3000, 900, 0.2, 10);
         },
         {}},
        {"Henkei.wav",
         22050,
         0.65,
         [](Clip& c) {
             AddSweep(c, 200, 800, 0.35, 2, true);
             AddNoise(c, 0.4, 0.6, 0.6, 0.001, 20, 15);
             FadeOut(c, 0.1);
         },
         {.listChunk = true}},
        // Interface sounds play in 2D: stereo, 8-bit and other rates are fine there.
        {"PI.wav",
         11025,
         0.1,
         [](Clip& c) {
             // Equal start and end pitch make the ratio 1, so this is a steady beep.
             AddSweep(c, 1000, 1000, 0.5, 20);
             FadeOut(c, 0.01);
         },
         {.bits = 8}},
        {"PI2.wav",
         11025,
         0.1,
         [](Clip& c) {
             AddSweep(c, 1500, 1500, 0.5, 20);
             FadeOut(c, 0.01);
         },
         {.bits = 8}},
        {"cursor27.wav",
         44100,
         0.05,
         [](Clip& c) {
             AddSweep(c, 2000, 1800, 0.4, 60);
             FadeOut(c, 0.005);
         },
         {}},
        {"title_btn_decide.wav",
         22050,
         0.18,
         [](Clip& c) {
             AddSweep(c, 880, 1320, 0.45, 8);
             FadeOut(c, 0.02);
         },
         {.stereo = true}},
        {"title_btn_shift.wav",
         22050,
         0.07,
         [](Clip& c) {
             AddSweep(c, 660, 660, 0.45, 30);
             FadeOut(c, 0.01);
         },
         {.bits = 8, .stereo = true}},
        {"select_rot.wav",
         22050,
         0.09,
         [](Clip& c) {
             AddSweep(c, 500, 700, 0.45, 20);
             FadeOut(c, 0.01);
         },
         {}},
    };
}

// A looping tune: bass, pad chord and arpeggio over four bars of a progression starting at the root.
std::vector<int16_t> Music(double rootHz, double bpm, uint32_t seed) {
    // Offsets from the root, one per bar. With a root of 220 Hz the second bar, 5 semitones up, is
    // at about 293.7 Hz.
    static const int kProgression[4] = {0, 5, 3, 7}; // semitones
    const double beat = 60.0 / bpm;
    // Four bars of four beats. At 96 bpm a beat is 0.625 s, so the loop lasts 10 s, or 220500
    // frames.
    const size_t frames = size_t(16 * beat * kMusicRate);
    std::vector<int16_t> pcm(frames * 2);
    Noise hat;
    hat.state = seed;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kMusicRate;
        // The modulo keeps the index inside the table even if rounding puts the last frame on bar
        // 4.
        const int bar = int(t / (4 * beat)) % 4;
        const double root = rootHz * std::pow(2.0, kProgression[bar] / 12.0);
        const double inBeat = std::fmod(t, beat);
        // Steps are half beats, so the four-note figure repeats every two beats.
        const int step = int(t / (beat / 2)) % 4;
        // Frequency ratios for 0, 4, 7 and 12 semitones: a major chord and its octave.
        static const double kArp[4] = {1.0, 1.25992, 1.49831, 2.0};
        const double arpT = std::fmod(t, beat / 2);
        // One octave below the root. The envelope restarts on each beat, but the sine runs on from
        // t, so its phase is not reset there.
        const double bass = 0.3 * std::sin(2 * kPi * root / 2 * t) * std::exp(-3 * inBeat);
        const double pad = 0.08 * (std::sin(2 * kPi * root * t) + std::sin(2 * kPi * root * 1.25992 * t) +
                                   std::sin(2 * kPi * root * 1.49831 * t));
        const double arp = 0.15 * std::sin(2 * kPi * root * 2 * kArp[step] * t) * std::exp(-8 * arpT);
        // A short noise tick on each half beat. The generator is drawn once per frame, so the
        // pattern depends only on the seed and the frame number.
        const double hit = 0.08 * hat.Next() * std::exp(-60 * arpT);
        // The arpeggio leans right and the tick left. At full swing the sums are at most about
        // 0.73 left and 0.78 right, so the clamp is not reached; louder voices must fit into what
        // remains.
        pcm[2 * i] = ToPcm16(float(bass + pad + arp * 0.7 + hit));
        pcm[2 * i + 1] = ToPcm16(float(bass + pad + arp * 1.3 + hit * 0.6));
    }
    return pcm;
}

// The name may contain a subfolder, as in MyBgm/mybgm01.ogg; it is appended to the Sound folder as
// it is.
struct Tune {
    const char* name;
    double root;
    double bpm;
};

constexpr Tune kTunes[] = {
    {"title0.ogg", 220.0, 96},    {"CharaSelect.ogg", 246.94, 110}, {"room.ogg", 196.0, 90},
    {"battle1.ogg", 164.81, 140}, {"battle2.ogg", 185.0, 150},      {"MyBgm/mybgm01.ogg", 261.63, 120},
};

bool WriteSounds(const std::string& gameDir) {
    const std::string dir = gameDir + "/Sound/";
    for (const Effect& e : Effects()) {
        Clip clip(e.rate, e.seconds);
        // No levelling follows, so the amplitudes in the table are the final loudness, and recipes
        // that need a fade call FadeOut themselves.
        e.make(clip);
        const std::vector<uint8_t> wav = WavImage(clip, e.options);
        if (!datagen::WriteFileIfChanged(dir + e.name, wav.data(), wav.size()))
            return false;
    }
    // Numbers the tunes from 1. Music takes the value first and the encoder call then passes the
    // same one and increments it, so the two must stay in this order. Reordering kTunes gives
    // tunes other numbers and so changes their output.
    uint32_t serial = 1;
    for (const Tune& tune : kTunes) {
        const std::vector<int16_t> pcm = Music(tune.root, tune.bpm, serial);
        std::vector<uint8_t> ogg;
        // The PCM is interleaved stereo, so the frame count passed is half the number of values.
        if (!plat::audio::EncodeOggVorbis(pcm.data(), pcm.size() / 2, 2, kMusicRate, kMusicQuality, int(serial++),
                                          &ogg))
            return false;
        if (!datagen::WriteFileIfChanged(dir + tune.name, ogg.data(), ogg.size()))
            return false;
    }
    return true;
}

// Its constructor receives the name and the writer; nothing else here calls WriteSounds.
datagen::DataWriter reg("sound", WriteSounds);

} // namespace
