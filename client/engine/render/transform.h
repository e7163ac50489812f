// The world matrix of every placed thing, with the operations that move, turn and orient it and hand it to
// the device, the effect or the sprite. Angles are degrees.
#pragma once

#include "platform/math/types.h"

class Transform {
public:
    Transform() = default;
    virtual ~Transform() = default;

    // Device world transform = scaling x world matrix.
    virtual void SetWorldScaled(float sx, float sy, float sz);
    virtual void SetWorld();
    virtual void SetEffectWorld();
    virtual void SetSpriteTransform();

    void SetIdentity();
    // A move along the world axes.
    void TranslateXYZ(float x, float y, float z);
    void Translate(const plat::math::Vec3& offset) { TranslateXYZ(offset.x, offset.y, offset.z); }
    // Resets orientation and scale.
    void SetTranslation(float x, float y, float z);
    // A move along the object's own axes.
    void MoveLocal(float x, float y, float z);
    // Turns about the world axis through the origin (the position turns too).
    void RotateX(float degrees);
    void RotateY(float degrees);
    // Turns about the object's own Z axis (its forward axis); the position stays.
    void RotateZLocal(float degrees);
    // Turns about the vertical axis through the object's position: the axes turn as RotateY turns them, the
    // position stays.
    void RotateYKeepPosition(float degrees);
    // Resets the position to the origin.
    void SetRotationY(float degrees);
    // The translation row is scaled too.
    void Scale(float sx, float sy, float sz);
    // Rebuilds the axes from a direction and an up vector; the position stays.
    void SetAxes(const plat::math::Vec3& direction, const plat::math::Vec3& up);
    void LookAt(const plat::math::Vec3& target, const plat::math::Vec3& up);
    // Turns the forward axis onto the direction about a world axis through the object's position.
    void TurnToward(const plat::math::Vec3& direction);
    // As TurnToward by at most maxDegrees; opposite directions are left alone.
    void TurnTowardLimited(const plat::math::Vec3& direction, float maxDegrees);
    // Faces away from the point: forward is the part of (position - point) across the up vector.
    void FacePoint(const plat::math::Vec3& point, const plat::math::Vec3& up);
    // Device world = own position with the camera's axes (own rotation and scale unused).
    void SetWorldBillboard(const plat::math::Matrix& camera);
    // Device world = a copy of the world matrix facing away from the target's position; this object is unchanged.
    void SetWorldFacing(const plat::math::Matrix& target, const plat::math::Vec3& up);

    plat::math::Vec3 Position() const { return {world.m[3][0], world.m[3][1], world.m[3][2]}; }

    plat::math::Matrix world;
};

// A transform that also keeps the previous pose for its holder (camera, models, trails).
class TrackedTransform : public Transform {
public:
    plat::math::Matrix previous;
};
