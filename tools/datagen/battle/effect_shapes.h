// The light shapes that the battle's effect pictures are made of: beam ribbons, glows, flashes, streaks, puffs,
// rings and the 8 x 8 explosion sheets.
#pragma once

#include "tools/datagen/art/canvas.h"

namespace battleart {

// A ribbon seen across its width: u runs across (the bright core in the middle), v along (newest end at the top).
struct RibbonLook {
    art::Rgba core{1, 1, 1, 1};
    art::Rgba glow{1, 0.3f, 0.6f, 1};
    float coreWidth = 0.10f; // fractions of the width
    float glowWidth = 0.30f;
    float tailFade = 0.4f; // how much dimmer the far end (v = 1) is
    float flicker = 0;     // noise along v, 0-1
    uint32_t seed = 1;
};
art::Canvas Ribbon(int width, int height, const RibbonLook& look);

// A round glow: white-hot centre fading through the glow colour to nothing at the rim.
art::Canvas Glow(int size, art::Rgba core, art::Rgba glow, float coreRadius, float falloff);

// A hit flash: a glow with thin rays.
art::Canvas Flash(int size, art::Rgba core, art::Rgba glow, int rays, uint32_t seed);

// A spark streak along v, bright in the middle of its length, thin across u.
art::Canvas Streak(int width, int height, art::Rgba core, art::Rgba glow);

// A burner flame standing on the bottom edge, narrowing and cooling toward the top.
art::Canvas Flame(int width, int height, uint32_t seed);

// A soft puff of smoke or dust with ragged edges (alpha picture).
art::Canvas Puff(int size, art::Rgba light, art::Rgba dark, float density, uint32_t seed);

// A smoke trail ribbon: soft across u, billowing along v (alpha picture).
art::Canvas SmokeRibbon(int width, int height, art::Rgba light, art::Rgba dark, uint32_t seed);

// A sword trail: u from hilt (0) to tip (1), v from newest (0) to oldest (1).
art::Canvas SwordTrail(int size, art::Rgba core, art::Rgba glow);

// A ring of wind or a shock wave (alpha picture).
art::Canvas WindRing(int size);

// A magic circle: rings, a star and marks; `glowing` paints it as light on black.
art::Canvas MagicCircle(int size, art::Rgba colour, art::Rgba accent, int points, uint32_t seed);

// Wings of light spread from the middle of the picture.
art::Canvas Wings(int width, int height);

// An 8 x 8 sheet of 64 frames: a fire ball that swells, cools and fades; `smoke` leaves a grey cloud at the end.
art::Canvas ExplosionSheet(int size, bool smoke, uint32_t seed);
// One fire ball in the middle of its picture.
art::Canvas FireBall(int size, uint32_t seed);

} // namespace battleart
