// The ring rule of the selection scene.
#include "client/frontend/select/select_ring.h"

#include <cmath>

namespace {
// Eases a fractional position toward a whole index, tells when it has arrived and steps the index,
// with the caller keeping both values between frames.
constexpr float kRestDistance = 0.01f;
}

float MoveRing(float position, int32_t index, int32_t positions) {
    const float target = float(index);
    if (target == position)
        return position;
    const float ring = float(positions);
    const float half = float(positions / 2);
    float p = position;
    if (target > position) {
        float d = target - position;
        if (d >= half)
            d -= ring;
        p += d * 0.1f;
    } else {
        // On 50 positions, going from 48 to 1 gives 47, which becomes -3, so the position rises to
        // 48.3 and crosses the seam forward.
        float d = position - target;
        if (d >= half)
            d -= ring;
        p -= d * 0.1f;
    }
    // Brings the position back into the ring after a crossing.
    if (p < 0)
        p += ring;
    else if (p >= ring)
        p -= ring;
    return p;
}

int32_t StepIndex(int32_t index, int32_t step, int32_t count) {
    if (count <= 0)
        return 0;
    index += step;
    if (index < 0)
        return count - 1;
    if (index >= count)
        return 0;
    return index;
}

bool RingRestsAt(float position, int32_t index, int32_t positions) {
    const float d = std::fabs(float(index) - position);
    return d < kRestDistance || float(positions) - d < kRestDistance;
}
