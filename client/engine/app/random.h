// The two process-wide random generators. Battle logic draws only from RandomNext, which every client of an
// online battle reseeds alike; looks and sounds draw from RandomNextAux so they never shift the battle's sequence.
#pragma once

#include <cstdint>

void RandomSeed(uint32_t seed);
uint32_t RandomNext();
uint32_t RandomNextAux();
// A draw as a fraction in [0, 1): the draw x 2^-32. Takes exactly one RandomNext.
float RandomFraction();
// How many times RandomNext has been drawn in this process (never reset): tests count a rule's draws with it.
uint64_t RandomNextDraws();
