// The battle's and the scenes' sound effects ("Sound" folder, WAV), each synthesised to sound like its name:
// beam zaps, footsteps and landings, explosions, a burner roar that loops, hits and sizzles, saber swings, a
// guard's clang, gunfire, missile whooshes, a transformation, and the interface beeps and clicks. Sounds placed
// in 3D are mono; the interface sounds also come as 8-bit and stereo files so the reader meets every layout.
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"
#include "tools/datagen/sound/synth.h"

#include <functional>

namespace soundart {

namespace {

using synth::AddNoise;
using synth::AddTone;
using synth::Clip;
using synth::Envelope;
using synth::Glide;

// Turns a table of sound recipes into WAV files under the game's Sound folder. A recipe is a
// lambda that mixes tones and filtered noise into an empty Clip, and a few helpers bundle the
// synth calls that several recipes share. Layers simply add up, so their amplitudes set the
// balance within one sound, while the final level comes from normalising to the recipe's peak. The
// writer keeps the order make, normalise, fade, encode, because encoding clamps whatever lies
// outside -1..1. Noise seeds are fixed numbers, so the noise repeats from run to run.
constexpr int kRate = 22050;

// A low thump: a sine falling in pitch, quickly gone.
void Thump(Clip& c, double at, double f0, double f1, double length, double amp) {
    // The decay of 6 / length leaves exp(-6), about 0.25% of amp, at the last sample, so the tone
    // can stop there without a click whatever its length.
    AddTone(
        c, at, length, [=](double t) { return Glide(f0, f1, t, length); },
        [=](double t) { return amp * Envelope(t, 0.002, 6.0 / length); });
}

// A metal hit: inharmonic partials that ring out at their own rates.
void Clang(Clip& c, double at, const std::vector<double>& partials, double amp, double decay) {
    // Higher partials start quieter and die sooner: with decay 35 the first three fall at rates
    // 35, 56 and 77, at 1, 0.71 and 0.56 of amp. The lambdas are used only inside AddTone, yet
    // they copy i, d and f by value.
    for (size_t i = 0; i < partials.size(); ++i) {
        const double f = partials[i], d = decay * (1 + 0.6 * double(i));
        // Each partial runs until it has fallen to exp(-6) or the clip ends, whichever comes
        // first. The start must lie inside the clip, since a negative length would be cast to an
        // unsigned frame count.
        AddTone(
            c, at, std::min(c.Seconds() - at, 6.0 / d), [=](double) { return f; },
            [=](double t) { return amp / (1 + 0.4 * double(i)) * Envelope(t, 0.001, d); });
    }
}

// Noise whose band sweeps between two frequencies (a whoosh), with a bell-shaped loudness.
void Whoosh(Clip& c, double at, double length, double f0, double f1, double amp, uint32_t seed, float pan = 0) {
    // Band-pass noise, loudest at length / 2. AddNoise keeps t below length, so the sine stays at
    // or above zero; a negative base with the exponent 1.5 would give NaN.
    AddNoise(
        c, at, length, 1, [=](double t) { return Glide(f0, f1, t, length); }, 2.5,
        [=](double t) { return amp * std::pow(std::sin(synth::kPi * t / length), 1.5); }, seed, pan);
}

// An explosion: a noise burst darkening as it dies, a falling boom under it and crackle on top.
void Explosion(Clip& c, double at, double length, double boom, double amp, uint32_t seed) {
    // The cut-off gets from 6000 to 150 Hz in the first 40% of the length and then stays there.
    // The filter itself limits the cut-off to rate / 6.5, which is 3392 Hz at 22050, so the start
    // of the glide sounds as if held at that limit: about 0.08 s for a length of 1.3.
    AddNoise(
        c, at, length, 0, [=](double t) { return Glide(6000, 150, t, length * 0.4); }, 0.7,
        [=](double t) { return amp * Envelope(t, 0.004, 3.2 / length); }, seed);
    // The boom brackets the given pitch and ends before the noise does: boom 55 and length 1.3
    // give a fall from 99 to 33 Hz over 1.04 s.
    Thump(c, at, boom * 1.8, boom * 0.6, length * 0.8, amp * 0.9);
    // The crackle's timing and loudness come from their own generator, seeded one above the
    // burst's, so adding a draw here leaves the burst unchanged.
    synth::Noise crackle(seed + 1);
    // Next gives -1 to just under 1, so grains start 12 to 72 ms apart. The minimum step equals
    // the grain length, which keeps grains from piling up, and it also keeps the loop moving
    // forward.
    for (double t = 0.02; t < length * 0.6; t += 0.012 + 0.03 * (crackle.Next() + 1)) {
        // Each pass draws once for the loudness and once more for the next step; changing the
        // number or order of draws changes the whole crackle pattern.
        const double a = amp * 0.35 * std::exp(-3 * t / length) * (0.5 + 0.5 * crackle.Next());
        // Grains are high-passed at 2500 Hz and fall to about 3% within their 12 ms. The time in
        // milliseconds goes into the seed so that each grain gets different noise; the first, at
        // 0.02 s, uses about seed + 20.
        AddNoise(
            c, at + t, 0.012, 2, [](double) { return 2500.0; }, 1, [=](double u) { return a * std::exp(-300 * u); },
            seed + uint32_t(t * 1000));
    }
}

// One row of the table. The clip handed to make already has this rate, channel count and duration,
// and samples put past its end are dropped, so a longer sound needs a larger seconds value too.
struct Effect {
    const char* name;
    int rate;
    int channels;
    double seconds;
    float peak;
    std::function<void(Clip&)> make;
    synth::WavOptions options;
};

// The rows use aggregate initialisation, so their values must follow the member order of Effect.
// In the AddTone calls the argument after the amplitude is the highest odd harmonic: 5 adds
// partials 1, 3 and 5, each at 1/h of the strength.
std::vector<Effect> Effects() {
    return {
        // Battle sounds, mono for 3D.
        {"shot.wav",
         kRate,
         1,
         0.3,
         0.8f,
         [](Clip& c) {
             // The pitch reaches 320 Hz after 0.22 s and holds there for the remaining 0.08 s,
             // because Glide stops at its end value.
             AddTone(
                 c, 0, 0.3, [](double t) { return Glide(2600, 320, t, 0.22); },
                 [](double t) { return 0.5 * Envelope(t, 0.002, 11); }, 5);
             AddNoise(
                 c, 0, 0.12, 1, [](double t) { return Glide(6000, 1500, t, 0.12); }, 3,
                 [](double t) { return 0.6 * Envelope(t, 0.001, 30); }, 1);
         },
         {}},
        {"shot2.wav",
         kRate,
         1,
         0.42,
         0.85f,
         [](Clip& c) {
             AddTone(
                 c, 0, 0.42, [](double t) { return Glide(1500, 140, t, 0.3); },
                 [](double t) { return 0.5 * Envelope(t, 0.002, 8); }, 5);
             // The falling thump from 110 to 45 Hz gives this shot more weight than the plain zap
             // above.
             Thump(c, 0, 110, 45, 0.3, 0.7);
             AddNoise(
                 c, 0, 0.2, 1, [](double t) { return Glide(4000, 800, t, 0.2); }, 2,
                 [](double t) { return 0.5 * Envelope(t, 0.001, 18); }, 2);
         },
         {}},
        {"asioto.wav",
         kRate,
         1,
         0.22,
         0.75f,
         [](Clip& c) {
             Thump(c, 0, 85, 42, 0.2, 1.0);
             AddNoise(
                 c, 0, 0.06, 0, [](double) { return 900.0; }, 0.8,
                 [](double t) { return 0.7 * Envelope(t, 0.001, 60); }, 3);
             // A faint rattle 4 ms after the thump. Its partials last about 0.17, 0.11 and 0.08 s,
             // so they are gone before the clip ends.
             Clang(c, 0.004, {540, 1180, 1930}, 0.12, 35);
         },
         {}},
        {"tyakuti.wav",
         kRate,
         1,
         0.55,
         0.85f,
         [](Clip& c) {
             Thump(c, 0, 75, 32, 0.45, 1.0);
             AddNoise(
                 c, 0, 0.5, 0, [](double t) { return Glide(2500, 400, t, 0.5); }, 0.7,
                 [](double t) { return 0.45 * Envelope(t, 0.003, 9); }, 4);
             // Compared with the footstep, the decay of 22 lets the metal ring longer, about 0.27
             // s for the lowest partial.
             Clang(c, 0.006, {410, 970, 1620, 2350}, 0.12, 22);
         },
         {}},
        {"explode_m.wav", kRate, 1, 1.3, 0.9f, [](Clip& c) { Explosion(c, 0, 1.3, 55, 1.0, 5); }, {}},
        {"explode_l.wav",
         kRate,
         1,
         2.4,
         0.95f,
         [](Clip& c) {
             // Three overlapping blasts, each later one quieter. The last one ends at 0.5 + 1.4 =
             // 1.9 s, inside the 2.4 s clip, and different seeds stop the bursts from being copies
             // of each other.
             Explosion(c, 0, 2.4, 40, 1.0, 6);
             Explosion(c, 0.18, 1.6, 48, 0.55, 60);
             Explosion(c, 0.5, 1.4, 35, 0.4, 61);
         },
         {}},
        {"burner_f15.wav",
         kRate,
         1,
         1.0,
         0.7f,
         [](Clip& c) {
             // A steady roar whose two ends match, so the loop has no seam: the noise runs on past the
             // end and that part is faded into the start.
             Clip longer(c.rate, 1.2);
             // The three layers keep a constant amplitude, since any decay would make the loop
             // pulse. Only this middle band moves, between 730 and 970 Hz.
             AddNoise(
                 longer, 0, 1.2, 1, [](double t) { return 850 + 120 * std::sin(t * 9); }, 1.2,
                 [](double) { return 0.8; }, 7);
             AddNoise(
                 longer, 0, 1.2, 0, [](double) { return 180.0; }, 0.7, [](double) { return 1.2; }, 8);
             AddNoise(
                 longer, 0, 1.2, 2, [](double) { return 3500.0; }, 0.7, [](double) { return 0.12; }, 9);
             // At 22050 Hz the clip has 22050 frames and the longer one 26460, so 4410 frames (0.2
             // s) are left for the crossfade. Frame counts serve as sample indexes below, which
             // holds because both clips are mono.
             const size_t n = c.Frames(), overlap = longer.Frames() - n;
             for (size_t i = 0; i < n; ++i)
                 c.s[i] = longer.s[i];
             for (size_t i = 0; i < overlap; ++i) {
                 // At i = 0 the weight k is 0, so the first sample is longer.s[n], the direct
                 // successor of the clip's last sample longer.s[n - 1]. By the end of the overlap
                 // k is nearly 1 and the plain start of the noise takes over.
                 const float k = float(i) / float(overlap);
                 c.s[i] = longer.s[i] * k + longer.s[n + i] * (1 - k);
             }
         },
         {}},
        {"BeamHit.wav",
         kRate,
         1,
         0.4,
         0.85f,
         [](Clip& c) {
             AddNoise(
                 c, 0, 0.4, 2, [](double) { return 3000.0; }, 0.8,
                 [](double t) { return 0.8 * Envelope(t, 0.001, 10); }, 10);
             // The sine of t * 380 shakes the falling pitch by 5% about 60 times a second, which
             // roughens the tone.
             AddTone(
                 c, 0, 0.35, [](double t) { return Glide(1900, 500, t, 0.35) * (1 + 0.05 * std::sin(t * 380)); },
                 [](double t) { return 0.3 * Envelope(t, 0.001, 9); }, 3);
             Thump(c, 0, 140, 60, 0.15, 0.5);
         },
         {}},
        {"Fannel.wav",
         kRate,
         1,
         0.5,
         0.8f,
         [](Clip& c) {
             Whoosh(c, 0, 0.5, 300, 3200, 0.9, 11);
             // The half sine starts and ends the tone at zero, and the inner factor makes it
             // flutter between 0.4 and 1 about 29 times a second.
             AddTone(
                 c, 0, 0.5, [](double t) { return Glide(380, 1700, t, 0.45); },
                 [](double t) { return 0.3 * std::sin(synth::kPi * t / 0.5) * (0.7 + 0.3 * std::sin(t * 180)); });
         },
         {}},
        {"sword.wav",
         kRate,
         1,
         0.38,
         0.8f,
         [](Clip& c) {
             Whoosh(c, 0, 0.34, 600, 2600, 1.0, 12);
             // Odd harmonics up to 7 make a buzz instead of a pure hum. Its pitch rises from 110
             // to 137.5 Hz at mid-swing and returns.
             AddTone(
                 c, 0, 0.38, [](double t) { return 110 * (1 + 0.25 * std::sin(synth::kPi * t / 0.38)); },
                 [](double t) { return 0.35 * std::sin(synth::kPi * t / 0.38); }, 7);
         },
         {}},
        {"sword2.wav",
         kRate,
         1,
         0.5,
         0.85f,
         [](Clip& c) {
             Whoosh(c, 0, 0.45, 400, 2000, 1.0, 13);
             // The second, brighter sweep starts 0.08 s late and peaks at 0.255 s, just after the
             // first one's peak at 0.225 s, so the swing seems to have two edges.
             Whoosh(c, 0.08, 0.35, 1500, 3500, 0.5, 14);
             AddTone(
                 c, 0, 0.5, [](double t) { return 85 * (1 + 0.3 * std::sin(synth::kPi * t / 0.5)); },
                 [](double t) { return 0.45 * std::sin(synth::kPi * t / 0.5); }, 7);
         },
         {}},
        {"BeamHit2.wav",
         kRate,
         1,
         0.4,
         0.85f,
         [](Clip& c) {
             AddNoise(
                 c, 0, 0.4, 1, [](double t) { return Glide(5000, 1200, t, 0.4); }, 1.5,
                 [](double t) { return 1.0 * Envelope(t, 0.001, 12); }, 15);
             // The hum starts at 190 Hz and settles towards 150; after 0.1 s it is at about 155.
             AddTone(
                 c, 0, 0.4, [](double t) { return 150 + 40 * std::exp(-20 * t); },
                 [](double t) { return 0.5 * Envelope(t, 0.001, 7); }, 7);
         },
         {}},
        {"guard.wav",
         kRate,
         1,
         0.8,
         0.85f,
         [](Clip& c) {
             AddNoise(
                 c, 0, 0.05, 2, [](double) { return 2000.0; }, 0.8,
                 [](double t) { return 0.45 * Envelope(t, 0.0005, 90); }, 16);
             // A slow decay of 3.2 makes the long ring. The lowest partial would need 1.875 s to
             // die, so it is cut at the clip's 0.8 s with about 8% left, and the writer's closing
             // fade removes that step.
             Clang(c, 0, {470, 1215, 1810, 2630, 3420}, 0.5, 3.2);
         },
         {}},
        {"Bullet.wav",
         kRate,
         1,
         0.14,
         0.9f,
         [](Clip& c) {
             AddNoise(
                 c, 0, 0.14, 0, [](double t) { return Glide(7000, 900, t, 0.1); }, 0.7,
                 [](double t) { return 1.0 * Envelope(t, 0.0005, 38); }, 17);
             Thump(c, 0, 180, 70, 0.08, 0.6);
         },
         {}},
        {"burst01.wav",
         kRate,
         1,
         0.8,
         0.85f,
         [](Clip& c) {
             // The 30 ms attack is much slower than that of the hit sounds, so this swells into a
             // rush instead of cracking.
             AddNoise(
                 c, 0, 0.8, 1, [](double t) { return Glide(2800, 500, t, 0.8); }, 1.2,
                 [](double t) { return 1.0 * Envelope(t, 0.03, 3.5); }, 18);
             AddNoise(
                 c, 0, 0.8, 0, [](double) { return 300.0; }, 0.7, [](double t) { return 0.8 * Envelope(t, 0.01, 4); },
                 19);
             Thump(c, 0, 120, 50, 0.2, 0.5);
         },
         {}},
        {"BulletHit.wav",
         kRate,
         1,
         0.3,
         0.85f,
         [](Clip& c) {
             AddNoise(
                 c, 0, 0.06, 1, [](double) { return 2200.0; }, 1,
                 [](double t) { return 1.0 * Envelope(t, 0.0005, 60); }, 20);
             // The ping starts 10 ms after the noise so the impact is heard first, and ends at
             // 0.29 s of the 0.3 s clip.
             AddTone(
                 c, 0.01, 0.28, [](double t) { return Glide(3100, 2100, t, 0.28); },
                 [](double t) { return 0.3 * Envelope(t, 0.001, 14); });
         },
         {}},
        {"BeamReflect.wav",
         kRate,
         1,
         0.4,
         0.85f,
         [](Clip& c) {
             AddTone(
                 c, 0, 0.4, [](double t) { return Glide(1100, 3200, t, 0.25); },
                 [](double t) { return 0.45 * Envelope(t, 0.002, 8); });
             // Both ends of this glide are 1.5 times those of the tone above, so the two stay a
             // fifth apart the whole way up.
             AddTone(
                 c, 0, 0.4, [](double t) { return Glide(1650, 4800, t, 0.25); },
                 [](double t) { return 0.2 * Envelope(t, 0.002, 10); });
             AddNoise(
                 c, 0, 0.1, 2, [](double) { return 4000.0; }, 1, [](double t) { return 0.4 * Envelope(t, 0.001, 40); },
                 21);
         },
         {}},
        {"Henkei.wav",
         kRate,
         1,
         0.8,
         0.85f,
         [](Clip& c) {
             // Both branches give 900 Hz at t = 0.4, so the pitch turns without a jump; the second
             // glide then reaches 600 Hz at 0.75 s. Keep the two values equal when changing
             // either.
             AddTone(
                 c, 0, 0.75,
                 [](double t) { return t < 0.4 ? Glide(280, 900, t, 0.4) : Glide(900, 600, t - 0.4, 0.35); },
                 [](double t) { return 0.22 * std::sin(synth::kPi * t / 0.75); }, 5);
             // Each clunk is a thump with a short clang at the same instant. The last clang has
             // 0.2 s left in the clip, which is just the length its lowest partial asks for.
             for (double at : {0.02, 0.36, 0.6}) {
                 Thump(c, at, 130, 60, 0.12, 0.7);
                 Clang(c, at, {620, 1390, 2240}, 0.15, 30);
             }
         },
         {.listChunk = true}},
        // Interface sounds: 2D, so stereo, 8-bit and other rates are fine there.
        {"PI.wav",
         11025,
         1,
         0.16,
         0.7f,
         [](Clip& c) {
             // The first beep stops at 0.07 s and the second starts at 0.08 s, so a 10 ms gap
             // separates them. PI2 plays the same two pitches in the opposite order.
             AddTone(
                 c, 0, 0.07, [](double) { return 1250.0; }, [](double t) { return Envelope(t, 0.002, 15); }, 3);
             AddTone(
                 c, 0.08, 0.08, [](double) { return 880.0; }, [](double t) { return Envelope(t, 0.002, 15); }, 3);
         },
         {.bits = 8}},
        {"PI2.wav",
         11025,
         1,
         0.16,
         0.7f,
         [](Clip& c) {
             AddTone(
                 c, 0, 0.07, [](double) { return 880.0; }, [](double t) { return Envelope(t, 0.002, 15); }, 3);
             AddTone(
                 c, 0.08, 0.08, [](double) { return 1250.0; }, [](double t) { return Envelope(t, 0.002, 15); }, 3);
         },
         {.bits = 8}},
        {"cursor27.wav",
         44100,
         1,
         0.06,
         0.6f,
         [](Clip& c) {
             AddTone(
                 c, 0, 0.06, [](double) { return 2100.0; }, [](double t) { return Envelope(t, 0.0005, 70); });
             // At 44100 Hz the filter's limit is about 6785 Hz, so the 6000 Hz cut-off applies as
             // written; at 22050 it would be held at 3392.
             AddNoise(
                 c, 0, 0.01, 2, [](double) { return 6000.0; }, 1,
                 [](double t) { return 0.5 * Envelope(t, 0.0002, 400); }, 22);
         },
         {}},
        {"title_btn_decide.wav",
         kRate,
         2,
         0.55,
         0.7f,
         [](Clip& c) {
             // A two-note chime, the second a fifth up, with a bell partial on each.
             for (int k = 0; k < 2; ++k) {
                 // The second note starts 0.07 s later and lasts 0.48 s, so it ends with the 0.55
                 // s clip.
                 const double f = k == 0 ? 1318.5 : 1975.5, at = k * 0.07;
                 // The notes sit on opposite sides. A pan of -0.3 gives gains of about 0.81 left
                 // and 0.59 right, whose squares add up to 1, so both notes have equal power.
                 const float pan = k == 0 ? -0.3f : 0.3f;
                 AddTone(
                     c, at, 0.48, [=](double) { return f; }, [](double t) { return 0.5 * Envelope(t, 0.002, 7); }, 1,
                     pan);
                 AddTone(
                     c, at, 0.3, [=](double) { return f * 2.76; },
                     [](double t) { return 0.15 * Envelope(t, 0.001, 14); }, 1, pan);
             }
         },
         {}},
        {"title_btn_shift.wav",
         kRate,
         2,
         0.07,
         0.6f,
         [](Clip& c) {
             // No pan is given, so both channels get the same samples at 0.71 of the level.
             AddTone(
                 c, 0, 0.07, [](double t) { return Glide(1400, 1000, t, 0.07); },
                 [](double t) { return Envelope(t, 0.001, 55); }, 3);
         },
         {.bits = 8}},
        {"select_rot.wav",
         kRate,
         1,
         0.18,
         0.65f,
         [](Clip& c) {
             // The filter's limit stops the upward sweep at 3392 Hz, after about 0.12 s.
             Whoosh(c, 0, 0.16, 1500, 4500, 0.8, 23);
             AddTone(
                 c, 0, 0.05, [](double) { return 1600.0; }, [](double t) { return 0.4 * Envelope(t, 0.001, 80); });
         },
         {}},
    };
}

// Returns false at the first file that fails; files written before it stay in place.
bool WriteSoundEffects(const std::string& gameDir) {
    const std::string dir = gameDir + "/Sound/";
    for (const Effect& e : Effects()) {
        Clip clip(e.rate, e.seconds, e.channels);
        e.make(clip);
        // Summed layers can go well past 1, and this must come before the encoder, which would
        // flatten such peaks.
        synth::Normalise(clip, e.peak);
        // The fade is at most 20 ms and at most a quarter of the clip: 0.06 s gives 0.015 s. The
        // burner is left out by its file name, since a fade to zero would put a gap into its loop;
        // renaming the row means changing this test as well.
        if (std::string(e.name) != "burner_f15.wav")
            synth::FadeOut(clip, std::min(0.02, e.seconds / 4));
        const std::vector<uint8_t> wav = synth::WavImage(clip, e.options);
        if (!datagen::WriteFileIfChanged(dir + e.name, wav.data(), wav.size()))
            return false;
    }
    return true;
}

// Passes the name and the writer to ArtPart while static objects are being built; nothing else
// here calls WriteSoundEffects.
const art::ArtPart reg("sound_effects", WriteSoundEffects);

} // namespace

} // namespace soundart
