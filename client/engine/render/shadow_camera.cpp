// Light view and warped projection of the shadow pass.
#include "client/engine/render/shadow_camera.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

using namespace plat::math;

namespace {
// Below this squared length V x L gives no usable direction.
constexpr float kParallelLengthSq = 1e-12f;
} // namespace

// Builds the corners in camera space and moves them to world space with the inverse view. The list
// is cleared first, so a failed inverse leads BuildShadowMatrix to return 0.
void PointListFromFrustum(PointList* points, const Matrix& view, float fov, float aspect, float zNear, float zFar) {
    points->clear();
    Matrix toWorld;
    if (!MatrixInverse(&toWorld, view))
        return;
    // At a fov of 90 degrees t is 1, so near 1 with aspect 2 puts the first corner at {2, 1, 1}.
    const float t = std::tan(fov / 2);
    const float hn = t * zNear;
    const float hf = t * zFar;
    *points = {
        {hn * aspect, hn, zNear}, {-hn * aspect, hn, zNear}, {-hn * aspect, -hn, zNear}, {hn * aspect, -hn, zNear},
        {hf * aspect, hf, zFar},  {-hf * aspect, hf, zFar},  {-hf * aspect, -hf, zFar},  {hf * aspect, -hf, zFar},
    };
    PointListTransform(points, toWorld);
}

void PointListTransform(PointList* points, const Matrix& m) {
    for (Vec3& p : *points)
        p = TransformCoord(p, m);
}

void PointListBounds(const PointList& points, Vec3* max, Vec3* min) {
    if (points.empty())
        return;
    // Starting from the first point rather than zero keeps the origin out of the box.
    Vec3 hi = points[0];
    Vec3 lo = points[0];
    for (const Vec3& p : points) {
        hi = Maximize(hi, p);
        lo = Minimize(lo, p);
    }
    *max = hi;
    *min = lo;
}

void LightUpVector(Vec3* out, const Vec3& v, const Vec3& l) {
    // For unit L, L x (V x L) is V minus its part along L. V = {0, 0, 1} and L = {0, -1, 0} give
    // side {1, 0, 0} and up {0, 0, 1}.
    const Vec3 side = Cross(v, l);
    if (LengthSq(side) > kParallelLengthSq) {
        *out = Normalize(Cross(l, side));
        return;
    }
    // Looking along the light: any perpendicular will do; take it from the world axis least along L.
    const Vec3 a = {std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)};
    Vec3 axis = {1, 0, 0};
    if (a.y <= a.x && a.y <= a.z)
        axis = {0, 1, 0};
    else if (a.z <= a.x && a.z <= a.y)
        axis = {0, 0, 1};
    *out = Normalize(Cross(l, Cross(axis, l)));
}

// Each side of the box must have some extent, as it is a divisor. For x from 2 to 6 the scale is
// 0.5 and the offset -2, giving -1 and 1.
void ShadowOrthoFromBox(Matrix* out, const Vec3& max, const Vec3& min) {
    Matrix m;
    m.m[0][0] = 2 / (max.x - min.x);
    m.m[1][1] = 2 / (max.y - min.y);
    m.m[2][2] = 1 / (max.z - min.z);
    m.m[3][0] = -(max.x + min.x) / (max.x - min.x);
    m.m[3][1] = -(max.y + min.y) / (max.y - min.y);
    m.m[3][2] = -min.z / (max.z - min.z);
    m.m[3][3] = 1;
    *out = m;
}

Matrix ShadowWarpMatrix(float y0, float depth, float* warpNear) {
    // With y0 = 5 and depth 10, n is 6 and f is 16; y = 6 maps to 0, 16 to 1 and the middle, 11,
    // to about 0.73, so the nearer half gets more texels.
    const float n = y0 > 0 ? y0 + 0.1f * depth : 0.25f * depth;
    const float f = n + depth;
    Matrix w;
    w.m[1][1] = f / (f - n);
    w.m[1][3] = 1;
    w.m[3][1] = -n * f / (f - n);
    w.m[3][3] = 0;
    *warpNear = n;
    return w;
}

int BuildShadowMatrix(ShadowCamera* c, const PointList& points) {
    if (points.empty())
        return 0;
    PointList work = points;
    Vec3 up;
    LightUpVector(&up, c->viewDirection, c->lightDirection);
    Matrix lightView = MatrixLookAtLH(c->position, c->position + c->lightDirection, up);

    PointListTransform(&work, lightView);
    Vec3 max, min;
    PointListBounds(work, &max, &min);
    const float y0 = min.y;
    float n = 0;
    const Matrix warp = ShadowWarpMatrix(y0, max.y - min.y, &n);
    // Slides the volume so that its nearest y lies at n, where the warp expects it.
    const Matrix shift = MatrixTranslation(0, -(y0 - n), 0);
    c->lightView = lightView * shift;

    // The points are already in light view, so only the shift and warp remain. The second bounds
    // are taken after the divide, which the final fit needs.
    PointListTransform(&work, shift * warp);
    PointListBounds(work, &max, &min);
    Matrix fit;
    ShadowOrthoFromBox(&fit, max, min);
    c->projection = warp * fit;
    return 1;
}
