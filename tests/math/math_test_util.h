// Comparison helpers for the maths tests.
#pragma once

#include "platform/math/types.h"

#include <gtest/gtest.h>

namespace mathtest {

// Compares vectors and matrices element by element within an absolute tolerance, so a failure
// names the component that is off and the remaining ones are still checked.
constexpr float kTol = 1e-5f;

inline void ExpectVec3(const plat::math::Vec3& got, const plat::math::Vec3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

inline void ExpectMatrix(const plat::math::Matrix& got, const plat::math::Matrix& want, float tol = kTol) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(got.m[i][j], want.m[i][j], tol) << "element " << i << j;
    }
}

// The list must hold sixteen values, row by row, because the iterator advances without testing for
// the end.
inline plat::math::Matrix Rows(std::initializer_list<float> v) {
    plat::math::Matrix m;
    auto it = v.begin();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = *it++;
    }
    return m;
}

} // namespace mathtest
