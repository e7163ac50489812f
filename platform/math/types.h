// Single-precision vector, matrix, quaternion and plane types in the row-vector, left-handed convention:
// a point transforms as p x M, rows 0-2 are the right, up and forward axes, row 3 the position.
#pragma once

namespace plat::math {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// a x + b y + c z + d = 0
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    float* Row(int r) { return m[r]; }
    const float* Row(int r) const { return m[r]; }
    const float* Data() const { return &m[0][0]; }
};

static_assert(sizeof(Vec3) == 12 && sizeof(Vec4) == 16 && sizeof(Matrix) == 64, "layouts are stored and uploaded");

} // namespace plat::math
