// Score and hit-point sums that cannot wrap: damage, scores and gains from data files may be any size.
#pragma once

#include <cstdint>

// The value clamped into int32_t.
inline int32_t Saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// Truncation toward zero of a float that may not fit.
inline int64_t Truncate(float v) {
    if (!(v == v))
        return 0;
    if (v >= 9.2e18f)
        return INT64_MAX;
    if (v <= -9.2e18f)
        return INT64_MIN;
    return int64_t(v);
}
