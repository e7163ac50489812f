// The hash of the per-frame state digest: FNV-1a over the exact bits of each value, so two clients agree only
// when every bit of their state does.
#pragma once

#include "platform/math/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

constexpr uint64_t kStateHashSeed = 0xCBF29CE484222325ull;

inline uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

template <class T> uint64_t HashValue(uint64_t h, const T& value) {
    static_assert((std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>) ||
                      std::is_floating_point_v<T>,
                  "only values without padding bits");
    return HashBytes(h, &value, sizeof value);
}

inline uint64_t HashVec3(uint64_t h, const plat::math::Vec3& v) {
    h = HashValue(h, v.x);
    h = HashValue(h, v.y);
    return HashValue(h, v.z);
}

inline uint64_t HashMatrix(uint64_t h, const plat::math::Matrix& m) {
    for (const auto& row : m.m)
        for (float f : row)
            h = HashValue(h, f);
    return h;
}
