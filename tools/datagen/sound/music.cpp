// The music loops ("Sound" folder, Ogg Vorbis): the title, the selection, the room, the battles (the stage
// scripts name "battle1.ogg" to "battle4.ogg") and a tune in the own-music folder. Each is 16 bars of a chord
// progression with drums, bass, a pad, an arpeggio and a melody made from a two-bar motif that follows the
// chords; the tail of the last bar is folded into the start, so the loop has no seam.
#include "platform/audio/ogg_vorbis.h"
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"
#include "tools/datagen/sound/synth.h"

#include <algorithm>
#include <array>

namespace soundart {

namespace {

using synth::Clip;

constexpr int kMusicRate = 22050;
constexpr float kMusicQuality = 0.1f;
constexpr int kBars = 16;
constexpr double kTail = 2.0; // seconds rendered past the end and folded into the start

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Chord {
    int root; // semitones above the key
    bool minor;
};

struct Tune {
    const char* file;
    int key; // MIDI note of the tonic, bass octave
    bool minorKey;
    double bpm;
    std::array<Chord, 4> progression; // one chord a bar, repeated
    const char* kick;                 // 16 steps a bar: 'x' a hit
    const char* snare;
    const char* hat;
    const char* bass; // 'x' root, 'o' octave up, 'f' fifth, '.' rest
    bool lead;
    bool arp;
    double drive;
    uint32_t seed;
};

const Tune kTunes[] = {
    {"title0.ogg",
     38,
     true,
     84,
     {{{0, true}, {8, false}, {3, false}, {10, false}}},
     "x.......x.......",
     "........x.......",
     "....x.......x...",
     "x.......x.......",
     true,
     true,
     1.2,
     1},
    {"CharaSelect.ogg",
     45,
     true,
     118,
     {{{0, true}, {8, false}, {3, false}, {10, false}}},
     "x...x...x...x...",
     "....x.......x...",
     "..x...x...x...x.",
     "x.x.o.x.x.x.o.f.",
     false,
     true,
     1.4,
     2},
    {"room.ogg",
     41,
     false,
     96,
     {{{0, false}, {9, true}, {2, true}, {7, false}}},
     "x......x..x.....",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "x..x..f.x..o..f.",
     true,
     false,
     1.2,
     3},
    {"battle1.ogg",
     40,
     true,
     150,
     {{{0, true}, {8, false}, {10, false}, {7, true}}},
     "x.....x.x.......",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "xxoxxxoxxxoxxfox",
     true,
     true,
     1.8,
     4},
    {"battle2.ogg",
     43,
     true,
     138,
     {{{0, true}, {8, false}, {10, false}, {7, false}}},
     "x..x..x...x..x..",
     "....x.......x..x",
     "xxxxxxxxxxxxxxxx",
     "x.xox.xox.xox.fo",
     true,
     false,
     2.0,
     5},
    {"battle3.ogg",
     36,
     true,
     160,
     {{{0, true}, {8, false}, {10, false}, {7, false}}},
     "x.x...x.x.x...x.",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "xoxoxoxoxoxofofo",
     true,
     true,
     1.8,
     6},
    {"battle4.ogg",
     47,
     true,
     128,
     {{{0, true}, {8, false}, {10, false}, {5, true}}},
     "x.......x.x.....",
     "....x.......x...",
     "x.xxx.xxx.xxx.xx",
     "x..x..x.x..x..o.",
     true,
     true,
     1.6,
     7},
    {"MyBgm/mybgm01.ogg",
     48,
     false,
     110,
     {{{0, false}, {7, false}, {9, true}, {5, false}}},
     "x.......x.x.....",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "x...x.o.x...x.f.",
     true,
     true,
     1.3,
     8},
};

const int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};
const int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};

// Semitones above the key of a scale degree (any integer; octaves wrap).
int Degree(const Tune& t, int degree) {
    const int* scale = t.minorKey ? kMinorScale : kMajorScale;
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return scale[degree - octave * 7] + 12 * octave;
}

// The scale degree of a chord's root.
int RootDegree(const Tune& t, const Chord& c) {
    for (int d = 0; d < 7; ++d)
        if (Degree(t, d) == c.root)
            return d;
    return 0;
}

// ---- instruments: each adds one note into the stereo clip ----

void Kick(Clip& c, double at, double amp) {
    synth::AddTone(
        c, at, 0.3, [](double t) { return synth::Glide(140, 42, t, 0.12); },
        [=](double t) { return amp * synth::Envelope(t, 0.001, 11); });
    synth::AddNoise(
        c, at, 0.01, 2, [](double) { return 3000.0; }, 1, [=](double t) { return amp * 0.4 * std::exp(-500 * t); },
        uint32_t(at * 1000) + 1);
}

void Snare(Clip& c, double at, double amp) {
    synth::AddNoise(
        c, at, 0.2, 1, [](double) { return 2200.0; }, 0.9,
        [=](double t) { return amp * synth::Envelope(t, 0.001, 18); }, uint32_t(at * 997) + 2, 0.1f);
    synth::AddTone(
        c, at, 0.12, [](double) { return 190.0; }, [=](double t) { return amp * 0.5 * synth::Envelope(t, 0.001, 30); });
}

void Hat(Clip& c, double at, double amp, bool open) {
    synth::AddNoise(
        c, at, open ? 0.25 : 0.06, 2, [](double) { return 7000.0; }, 1,
        [=](double t) { return amp * synth::Envelope(t, 0.0005, open ? 14 : 70); }, uint32_t(at * 991) + 3, 0.35f);
}

// A saw (a few harmonics) through a low-pass whose opening follows the envelope.
void Saw(Clip& c, double at, double length, double hz, double amp, double cutoff, double attack, double release,
         float pan, uint32_t seed) {
    synth::Svf filter;
    double phase = double(seed % 100) / 100.0;
    const size_t first = size_t(at * c.rate), n = size_t((length + release) * c.rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / c.rate;
        phase += hz / c.rate;
        phase -= std::floor(phase);
        const double saw = 2 * phase - 1;
        const double env = std::min(1.0, t / attack) * (t < length ? 1.0 : std::exp(-(t - length) * 6 / release));
        filter.Run(float(saw), cutoff * (0.4 + 0.6 * env), 1.2, c.rate);
        c.Put(first + i, float(amp * env * filter.low), pan);
    }
}

void Bass(Clip& c, double at, double length, int midi, double amp) {
    Saw(c, at, length * 0.95, NoteHz(midi), amp, 900, 0.005, 0.15, 0, uint32_t(midi));
}

void Pad(Clip& c, double at, double length, const std::vector<int>& notes, double amp) {
    int k = 0;
    for (int n : notes) {
        for (double detune : {-0.004, 0.004}) {
            const float pan = float(k % 2 ? 0.5 : -0.5);
            Saw(c, at, length, NoteHz(n) * (1 + detune), amp, 1400, 0.15, 1.2, pan, uint32_t(n + k));
            ++k;
        }
    }
}

// A plucked note: a decaying triangle with a bright start.
void Pluck(Clip& c, double at, int midi, double amp, float pan) {
    const double hz = NoteHz(midi);
    synth::AddTone(
        c, at, 0.35, [=](double) { return hz; }, [=](double t) { return amp * synth::Envelope(t, 0.002, 9); }, 5, pan);
}

// The melody: a square-ish voice with vibrato that sets in late.
void Lead(Clip& c, double at, double length, int midi, double amp) {
    const double hz = NoteHz(midi);
    synth::AddTone(
        c, at, length,
        [=](double t) { return hz * (1 + 0.006 * std::sin(2 * synth::kPi * 5.5 * t) * std::min(1.0, t / 0.3)); },
        [=](double t) {
            const double rel = t > length - 0.04 ? (length - t) / 0.04 : 1.0;
            return amp * std::min(1.0, t / 0.01) * (0.75 + 0.25 * std::exp(-4 * t)) * rel;
        },
        5, 0.15f);
}

// ---- the arrangement ----

struct MelodyNote {
    int step;   // 16th steps within two bars
    int length; // in steps
    int degree; // scale steps above the chord's root
};

// A two-bar motif: notes on a rhythm, mostly chord tones, moving by small steps.
std::vector<MelodyNote> Motif(synth::Noise& rng) {
    static const char* const kRhythms[] = {"x..x..x.x...x.x.", "x.x.x...x..x..x.", "x...x.x.x.x.x...",
                                           "x..x...xx...x.x."};
    const char* bar1 = kRhythms[size_t(rng.Next() * 2 + 2) % 4];
    const char* bar2 = kRhythms[size_t(rng.Next() * 2 + 2) % 4];
    std::vector<MelodyNote> notes;
    int degree = 2 * int((rng.Next() + 1) * 1.5f); // a chord tone: 0, 2 or 4
    for (int bar = 0; bar < 2; ++bar) {
        const char* r = bar == 0 ? bar1 : bar2;
        for (int s = 0; s < 16; ++s) {
            if (r[s] != 'x')
                continue;
            int len = 1;
            while (s + len < 16 && r[s + len] != 'x')
                ++len;
            notes.push_back({bar * 16 + s, len, degree});
            const float move = rng.Next();
            // Strong beats lean toward the chord's tones, weak ones step.
            degree += move < -0.4f ? -2 : move < 0 ? -1 : move < 0.5f ? 1 : 2;
            degree = std::clamp(degree, -2, 9);
        }
    }
    notes.back().length = std::max(notes.back().length, 4);
    return notes;
}

Clip Render(const Tune& t) {
    const double step = 60.0 / t.bpm / 4; // a 16th note
    const double barLength = 16 * step;
    const double length = kBars * barLength;
    Clip c(kMusicRate, length + kTail, 2);
    synth::Noise rng(t.seed * 7919u);
    const std::vector<MelodyNote> motifA = Motif(rng), motifB = Motif(rng);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = t.progression[size_t(bar % 4)];
        const double at = bar * barLength;
        const int root = t.key + chord.root;
        const std::vector<int> triad = {root + 12, root + 12 + (chord.minor ? 3 : 4), root + 19};
        // Intro: pad and arpeggio alone for the first four bars of the calm tunes.
        const bool calm = t.bpm < 100;
        const bool drums = !calm || bar >= 4;
        Pad(c, at, barLength, triad, calm ? 0.05 : 0.035);
        for (int s = 0; s < 16; ++s) {
            const double st = at + s * step;
            if (drums && t.kick[s] == 'x')
                Kick(c, st, 0.8);
            if (drums && t.snare[s] == 'x')
                Snare(c, st, 0.45);
            if (drums && t.hat[s] == 'x')
                Hat(c, st, 0.12, s == 14 && bar % 4 == 3);
            const char b = t.bass[s];
            if (b != '.' && (drums || calm)) {
                int len = 1;
                while (s + len < 16 && t.bass[s + len] == '.')
                    ++len;
                const int note = root + (b == 'o' ? 12 : b == 'f' ? 7 : 0);
                Bass(c, st, len * step, note, 0.3);
            }
            if (t.arp && s % 2 == 0) {
                const int n = triad[size_t((s / 2) % 3)] + 12 * ((s / 6) % 2);
                Pluck(c, st, n, 0.06, (s / 2) % 2 ? 0.4f : -0.4f);
            }
        }
        // The melody: motif A, A, B, A over each eight bars, from bar 4 on.
        if (t.lead && bar >= 4 && bar % 2 == 0) {
            const int phrase = (bar / 2) % 4;
            const std::vector<MelodyNote>& motif = phrase == 2 ? motifB : motifA;
            for (const MelodyNote& n : motif) {
                const int nBar = bar + n.step / 16;
                const Chord& nChord = t.progression[size_t(nBar % 4)];
                const int midi = t.key + 24 + Degree(t, RootDegree(t, nChord) + n.degree);
                Lead(c, at + n.step * step, n.length * step * 0.95, midi, 0.12);
            }
        }
    }
    synth::Saturate(c, float(t.drive));
    // Fold the tail into the start, then cut to the loop.
    const size_t loop = size_t(length * kMusicRate);
    for (size_t i = loop * 2; i < c.s.size(); ++i)
        c.s[i - loop * 2] += c.s[i];
    c.s.resize(loop * 2);
    synth::Normalise(c, 0.8f);
    return c;
}

bool WriteMusic(const std::string& gameDir) {
    std::vector<std::function<bool()>> jobs;
    int serial = 1;
    for (const Tune& t : kTunes)
        jobs.push_back([&gameDir, &t, s = serial++] {
            const Clip c = Render(t);
            const std::vector<int16_t> pcm = synth::Pcm16(c);
            std::vector<uint8_t> ogg;
            if (!plat::audio::EncodeOggVorbis(pcm.data(), pcm.size() / 2, 2, kMusicRate, kMusicQuality, s, &ogg))
                return false;
            return datagen::WriteFileIfChanged(gameDir + "/Sound/" + t.file, ogg.data(), ogg.size());
        });
    return art::RunAll(jobs);
}

const art::ArtPart reg("sound_music", WriteMusic);

} // namespace

} // namespace soundart
