// A small synthesiser for the generator's sounds and music: a mono or stereo float clip, deterministic noise,
// oscillators with sweeps, envelopes and a state-variable filter, and the WAV writer.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

// Deterministic noise, independent of the C library: -1..1.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 747796405u + 2891336453u) {}
    float Next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }
};

// Chamberlin state-variable filter: low, band and high outputs of the last sample.
struct Svf {
    float low = 0, band = 0, high = 0;
    void Run(float in, double cutoffHz, double q, int rate) {
        const float f = float(2 * std::sin(kPi * std::min(cutoffHz, rate / 6.5) / rate));
        const float damp = float(1.0 / std::max(q, 0.5));
        low += f * band;
        high = in - low - damp * band;
        band += f * high;
    }
};

// A clip of float samples in -1..1, one or two channels interleaved.
struct Clip {
    int rate;
    int channels;
    std::vector<float> s;
    Clip(int sampleRate, double seconds, int channelCount = 1)
        : rate(sampleRate), channels(channelCount), s(size_t(seconds * sampleRate) * size_t(channelCount), 0.0f) {}
    size_t Frames() const { return s.size() / size_t(channels); }
    double Seconds() const { return double(Frames()) / rate; }
    // Adds a mono sample at a frame, panned (-1 left .. 1 right) when the clip is stereo.
    void Put(size_t frame, float v, float pan = 0) {
        if (frame >= Frames())
            return;
        if (channels == 1) {
            s[frame] += v;
            return;
        }
        s[2 * frame] += v * std::sqrt(0.5f * (1 - pan));
        s[2 * frame + 1] += v * std::sqrt(0.5f * (1 + pan));
    }
};

// Exponential glide from f0 to f1 over the length, as a function of the time.
inline double Glide(double f0, double f1, double t, double length) {
    return f0 * std::pow(f1 / f0, std::min(1.0, t / length));
}
// Rises over `attack` seconds, then falls by e every 1/decay seconds.
inline double Envelope(double t, double attack, double decay) {
    return std::min(1.0, t / std::max(attack, 1e-6)) * std::exp(-decay * t);
}

// Adds a tone whose frequency and amplitude follow the functions of time; harmonics adds odd partials.
template <class F, class A>
void AddTone(Clip& c, double start, double length, F freq, A amp, int harmonics = 1, float pan = 0) {
    double phase = 0;
    const size_t first = size_t(start * c.rate), n = size_t(length * c.rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / c.rate;
        phase += 2 * kPi * freq(t) / c.rate;
        double v = 0;
        for (int h = 1; h <= harmonics; h += 2)
            v += std::sin(h * phase) / h;
        c.Put(first + i, float(amp(t) * v), pan);
    }
}

// Adds noise through a filter (0 low, 1 band, 2 high) whose cut-off and amplitude follow the functions.
template <class F, class A>
void AddNoise(Clip& c, double start, double length, int mode, F cutoff, double q, A amp, uint32_t seed, float pan = 0) {
    Noise noise(seed);
    Svf filter;
    const size_t first = size_t(start * c.rate), n = size_t(length * c.rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / c.rate;
        filter.Run(noise.Next(), cutoff(t), q, c.rate);
        const float v = mode == 0 ? filter.low : mode == 1 ? filter.band : filter.high;
        c.Put(first + i, float(amp(t)) * v, pan);
    }
}

// Scales the clip so that its loudest sample is `peak`.
void Normalise(Clip& c, float peak);
// Fades the last seconds to silence.
void FadeOut(Clip& c, double seconds);
// Soft clipping that keeps loud sums inside -1..1.
void Saturate(Clip& c, float drive);

struct WavOptions {
    int bits = 16;
    bool listChunk = false; // a chunk the reader must step over before "data"
};
std::vector<uint8_t> WavImage(const Clip& c, const WavOptions& o);
std::vector<int16_t> Pcm16(const Clip& c);

} // namespace synth
