// The ribbon part of sprite objects, attack objects and blade areas: the object's matrix and a chain of recent
// points (newest at the head) drawn as a camera-facing textured strip, or a list of two-point segments.
#pragma once

#include "client/engine/app/task_list.h"
#include "client/engine/render/transform.h"
#include "platform/math/types.h"

#include <cstdint>

class Texture;

constexpr int32_t kTrailPointLife = 60;
// Every ribbon of a frame is drawn from one shared buffer of this many vertices, two per point.
constexpr int kRibbonVertexCount = 998;
constexpr int kRibbonMaxPoints = kRibbonVertexCount / 2;

class TrailPoint : public ListNode<TrailPoint> {
public:
    uint8_t cutMark = 0; // attack objects mark points to cut their ribbon
    plat::math::Vec3 position;
    int32_t life = kTrailPointLife;
    // The ribbon's direction at this point (written by Draw), or a segment's vector (AddSegment).
    plat::math::Vec3 direction;
    // Only the missile pod's stream uses it.
    plat::math::Vec3 flightDirection;
};

using TrailPointList = TaskList<TrailPoint>;

struct RibbonVertex {
    float x, y, z;
    uint32_t colour; // ARGB
    float u, v;
};
static_assert(sizeof(RibbonVertex) == 24, "position, colour, one texture coordinate pair");

class TrailPart : public TrackedTransform {
public:
    TrailPart() { points.Reset(); }
    ~TrailPart() override { points.Clear(); }
    TrailPart(const TrailPart&) = delete;
    TrailPart& operator=(const TrailPart&) = delete;

    virtual void NoOp() {}

    // A new newest point; past the maximum the oldest goes.
    void AddPoint(const plat::math::Vec3& position);
    // A new point right behind the node; past the maximum the newest (flag set) or the oldest goes.
    void InsertPoint(const plat::math::Vec3& position, TrailPoint* node, int32_t dropNewest);
    // A new newest two-point segment: first point and the vector to the second.
    void AddSegment(const plat::math::Vec3& first, const plat::math::Vec3& vector);
    void DropOldest();
    // The newest point, or null without points.
    TrailPoint* FirstPoint() const;

    // Camera-facing ribbon through the newest 499 points (nothing below 2), v from 0 at the newest to 1 at the
    // oldest; stores each point's direction.
    void Draw(const plat::math::Vec3& cameraPosition, float halfWidth, uint32_t colour);
    // The segments as one strip: first points in the first colour, first point + length x vector in the second.
    void DrawSegments(float length, uint32_t firstColour, uint32_t secondColour);

    Texture* texture = nullptr;
    TrailPointList points;
    int32_t maxPoints = 0;
    int32_t count = 0;

private:
    void TrimOldestOverflow();
    // Hands the first n vertices of the shared buffer to the device as a strip.
    void DrawStrip(int vertexCount) const;
};

// The vertices of the last ribbon drawn (tests look at them).
const RibbonVertex* RibbonVertices();
