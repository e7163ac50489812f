// PLACEHOLDER until the field objects land (see the header).
#include "client/world/blast_area_placeholder.h"

namespace {
constexpr int32_t kAdditiveCount = 60;
constexpr int32_t kEndCount = 128;
constexpr int32_t kFrameStep = 2;
} // namespace

void BlastArea::Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& v, int32_t blend,
                       Texture* texture, uint32_t argb, Combatant* firer, float reach, int32_t hurt, int32_t down,
                       float push, int32_t bits, int32_t side) {
    // The base class takes the values that move and draw the sheet; the rest are only stored here.
    // The firer is kept as a plain pointer that this class does not free.
    SheetEffect::Launch(position, size, v, blend, texture, argb);
    owner = firer;
    radius = reach;
    damage = hurt;
    downValue = down;
    force = push;
    modeBits = bits;
    team = side;
}

int32_t BlastArea::Update() {
    // Movement and lifetime come wholly from SheetStep; the stored hit values play no part.
    return SheetStep(kAdditiveCount, kEndCount, 0, kFrameStep);
}
