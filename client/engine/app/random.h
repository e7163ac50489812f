// The two process-wide random generators. Battle logic draws only from RandomNext, which every client of an
// online battle reseeds alike; looks and sounds draw from RandomNextAux so they never shift the battle's sequence.
#pragma once

#include <cstdint>

void RandomSeed(uint32_t seed);
// Tests that check what the second generator picks start it from a known state.
void RandomSeedAux(uint32_t seed);
uint32_t RandomNext();
uint32_t RandomNextAux();
// Generator 1's state as it stands, without drawing (the battle digest records it).
uint32_t RandomState();
// What the scenes that seed from the clock take: the millisecond clock, or the seed a replay run fixes.
uint32_t ClockSeed();

// The fraction of a draw: draw x 2^-32, from 0 to 1. Every caller that scales a draw goes through it.
inline float RandomFraction(uint32_t draw) {
    return float(draw) * 2.3283064365386963e-10f;
}
// A fresh RandomNext as a fraction; takes exactly one draw.
float RandomFraction();
// How many times RandomNext has been drawn in this process (never reset): tests count a rule's draws with it.
uint64_t RandomNextDraws();
