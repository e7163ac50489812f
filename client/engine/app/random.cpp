// Linear congruential generators: x = x * 5^11 + 1 (mod 2^32), both starting at 1.
#include "client/engine/app/random.h"

#include "platform/os/clock.h"
#include "platform/os/run_options.h"

namespace {
// Runs two separate generators, so auxiliary draws do not shift the battle sequence, whose draws
// are also counted. From the starting state 1 the first value of either is 48828126.
constexpr uint32_t kRandomMultiplier = 48828125u;
constexpr uint32_t kRandomIncrement = 1u;

constinit uint32_t battleState = 1;
constinit uint32_t auxState = 1;
constinit uint64_t battleDraws = 0;

// Unsigned overflow does the modulo. Multiplier and increment are both odd, so the lowest bit of
// the results simply alternates.
uint32_t Step(uint32_t& state) {
    state = state * kRandomMultiplier + kRandomIncrement;
    return state;
}
} // namespace

// Leaves battleDraws as it is, so the count runs on across seeds.
void RandomSeed(uint32_t seed) {
    battleState = seed;
}

void RandomSeedAux(uint32_t seed) {
    auxState = seed;
}

uint32_t RandomNext() {
    ++battleDraws;
    return Step(battleState);
}

uint32_t RandomNextAux() {
    return Step(auxState);
}

// Uses up one battle draw.
float RandomFraction() {
    return RandomFraction(RandomNext());
}

uint64_t RandomNextDraws() {
    return battleDraws;
}

uint32_t RandomState() {
    return battleState;
}

uint32_t ClockSeed() {
    uint32_t seed = 0;
    return plat::os::FixedSeed(&seed) ? seed : plat::os::ClockMs();
}
