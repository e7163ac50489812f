// Transform matrix operations and the hand-over of the world matrix to the device.
#include "client/engine/render/transform.h"

#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/sprite_draw.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

using namespace plat::math;

namespace {

// Without a device (none made, or released) there is nothing to hand the matrix to.
void SetDeviceWorld(const Matrix& m) {
    if (plat::gfx::Device* device = GetGraphicsManager().device.get())
        device->SetTransform(plat::gfx::TransformType::kWorld, m);
}

// Orientation of FacePoint applied to m: rows 0-2 replaced, position kept.
void FacePointMatrix(Matrix& m, const Vec3& point, const Vec3& up) {
    // The forward axis runs from the point to the object, the reverse of LookAt: an object at the
    // origin and a point at {0, 0, 5} give {0, 0, -1}.
    const Vec3 f = Normalize(RowVec3(m, 3) - point);
    const Vec3 r = Normalize(Cross(up, f));
    SetRowVec3(m, 0, r);
    SetRowVec3(m, 1, Normalize(up));
    // Forward is rebuilt from right and up, so up is kept exactly and the object stays upright
    // instead of tilting toward a higher or lower point.
    SetRowVec3(m, 2, Normalize(Cross(r, up)));
}

// world = world x rotation(axis, radians) about a world axis through the object's own position.
void RotateInPlace(Matrix& world, const Vec3& axis, float radians) {
    // Multiplying on the right turns about the world origin and would swing the object around it,
    // so the position is taken out and put back.
    const Vec3 position = RowVec3(world, 3);
    SetRowVec3(world, 3, {0, 0, 0});
    world = world * MatrixRotationAxis(axis, radians);
    SetRowVec3(world, 3, position);
}

} // namespace

// Scaling on the left acts on the object's own axes and leaves its position alone. The stored
// matrix is not changed.
void Transform::SetWorldScaled(float sx, float sy, float sz) {
    SetDeviceWorld(MatrixScaling(sx, sy, sz) * world);
}

void Transform::SetWorld() {
    SetDeviceWorld(world);
}

void Transform::SetEffectWorld() {
    GetGraphicsManager().SetEffectMatrices(world);
}

void Transform::SetSpriteTransform() {
    SetSpriteDrawTransform(world);
}

void Transform::SetIdentity() {
    world = MatrixIdentity();
}

// Moves along the world axes, regardless of the object's rotation or scale.
void Transform::TranslateXYZ(float x, float y, float z) {
    world.m[3][0] += x;
    world.m[3][1] += y;
    world.m[3][2] += z;
}

void Transform::SetTranslation(float x, float y, float z) {
    world = MatrixTranslation(x, y, z);
}

// Moves along the object's own axes, scale included: at a uniform scale of 2, a step of 1 covers 2
// world units.
void Transform::MoveLocal(float x, float y, float z) {
    world = MatrixTranslation(x, y, z) * world;
}

void Transform::RotateX(float degrees) {
    world = world * MatrixRotationX(degrees * kDegToRad);
}

// Turns the position about the world's y axis too: 180 degrees takes an object from {5, 0, 0} to
// {-5, 0, 0}. RotateYKeepPosition turns it on the spot.
void Transform::RotateY(float degrees) {
    world = world * MatrixRotationY(degrees * kDegToRad);
}

void Transform::RotateZLocal(float degrees) {
    world = MatrixRotationZ(degrees * kDegToRad) * world;
}

void Transform::RotateYKeepPosition(float degrees) {
    const float x = world.m[3][0], y = world.m[3][1], z = world.m[3][2];
    world = world * MatrixRotationY(degrees * kDegToRad);
    world.m[3][0] = x;
    world.m[3][1] = y;
    world.m[3][2] = z;
}

// Replaces the whole matrix, so position and scale are lost as well.
void Transform::SetRotationY(float degrees) {
    world = MatrixRotationY(degrees * kDegToRad);
}

// Scales the position too: with sx = 3 an object at x = 2 ends at x = 6.
void Transform::Scale(float sx, float sy, float sz) {
    world = world * MatrixScaling(sx, sy, sz);
}

void Transform::SetAxes(const Vec3& direction, const Vec3& up) {
    const Vec3 f = Normalize(direction);
    Vec3 r = Normalize(Cross(up, f));
    // When up is parallel to the direction the cross product vanishes and world x stands in:
    // direction and up both {0, 1, 0} give right {1, 0, 0} and up {0, 0, -1}.
    if (LengthSq(r) == 0)
        r = {1, 0, 0};
    Vec3 v = Normalize(Cross(f, r));
    if (LengthSq(v) == 0)
        v.y = 1;
    SetRowVec3(world, 0, r);
    SetRowVec3(world, 1, v);
    SetRowVec3(world, 2, f);
}

// Has none of the fallbacks of SetAxes, so the target must differ from the position and up must
// not be parallel to the line between them.
void Transform::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 f = Normalize(target - Position());
    const Vec3 r = Normalize(Cross(up, f));
    SetRowVec3(world, 0, r);
    SetRowVec3(world, 1, Normalize(Cross(f, r)));
    SetRowVec3(world, 2, f);
}

void Transform::TurnToward(const Vec3& direction) {
    const Vec3 f = Normalize(RowVec3(world, 2));
    const Vec3 n = Normalize(direction);
    // A zero direction (or a collapsed forward axis) has no opposite: it must not read as a half turn.
    if (LengthSq(n) == 0 || LengthSq(f) == 0)
        return;
    // Rounding can push the dot product of two unit vectors slightly past -1, where acos has no
    // result.
    float c = Dot(f, n);
    if (c < -1)
        c = -1;
    // The negated test stops on 1 or more, where the object already faces that way, and on NaN.
    if (!(c < 1))
        return;
    float angle = std::acos(c);
    Vec3 axis = Normalize(Cross(f, n));
    // Opposite directions have no cross product to turn about, so the half turn is made around
    // world y.
    if (LengthSq(axis) == 0) {
        axis = {0, 1, 0};
        angle = kPi;
    }
    RotateInPlace(world, axis, angle);
}

void Transform::TurnTowardLimited(const Vec3& direction, float maxDegrees) {
    const Vec3 f = Normalize(RowVec3(world, 2));
    const Vec3 n = Normalize(direction);
    const float c = Dot(f, n);
    // Exactly opposite directions are left alone here, whereas TurnToward makes a half turn.
    if (!(c > -1 && c < 1))
        return;
    const Vec3 axis = Normalize(Cross(f, n));
    if (LengthSq(axis) == 0)
        return;
    float degrees = std::acos(c) * kRadToDeg;
    // With a limit of 5, a gap of 90 degrees closes by 5 per call and a gap of 3 closes fully,
    // without overshooting.
    if (degrees > maxDegrees)
        degrees = maxDegrees;
    RotateInPlace(world, axis, degrees * kDegToRad);
}

void Transform::FacePoint(const Vec3& point, const Vec3& up) {
    FacePointMatrix(world, point, up);
}

void Transform::SetWorldBillboard(const Matrix& camera) {
    // Works on a copy, so the stored rotation survives. The camera's axes replace rows 0 to 2, and
    // any scale in them is not drawn.
    Matrix m = world;
    for (int r = 0; r < 3; ++r)
        SetRowVec3(m, r, RowVec3(camera, r));
    SetDeviceWorld(m);
}

void Transform::SetWorldFacing(const Matrix& target, const Vec3& up) {
    // Only the target's position is used, not its orientation, and the stored matrix stays as it
    // was.
    Matrix m = world;
    FacePointMatrix(m, RowVec3(target, 3), up);
    SetDeviceWorld(m);
}
