// Trail points and the ribbon drawing.
#include "client/world/trail_part.h"

#include "client/engine/assets/texture.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
// One buffer for every ribbon of a frame: drawing allocates nothing.
RibbonVertex g_ribbon[kRibbonVertexCount];
} // namespace

// The buffer is shared by all TrailPart objects, so these vertices hold only until the next Draw
// or DrawSegments, and entries past the last strip keep older data.
const RibbonVertex* RibbonVertices() {
    return g_ribbon;
}

// Erases one node at most, so it must run after each single addition. The tail is a sentinel,
// which makes tail->prev the oldest point: with maxPoints 3, a fourth point brings count to 4 and
// the oldest goes.
void TrailPart::TrimOldestOverflow() {
    if (count > maxPoints) {
        points.Erase(points.tail->prev);
        count = maxPoints;
    }
}

void TrailPart::AddPoint(const Vec3& position) {
    TrailPoint* p = points.CreateBeforeOf<TrailPoint>(1);
    p->position = position;
    ++count;
    TrimOldestOverflow();
}

// A null node adds nothing. When the node is the newest point and the flag is set, overflow erases
// that very node, so the caller must not go on using its pointer.
void TrailPart::InsertPoint(const Vec3& position, TrailPoint* node, int32_t dropNewest) {
    if (!node)
        return;
    TrailPoint* p = points.CreateAt(node);
    if (!p)
        return;
    p->position = position;
    ++count;
    if (count > maxPoints) {
        points.Erase(dropNewest ? points.First() : points.tail->prev);
        count = maxPoints;
    }
}

// The vector shares the direction field that Draw overwrites, so a chain of segments must be drawn
// with DrawSegments only.
void TrailPart::AddSegment(const Vec3& first, const Vec3& vector) {
    TrailPoint* p = points.CreateBeforeOf<TrailPoint>(1);
    p->position = first;
    p->direction = vector;
    ++count;
    TrimOldestOverflow();
}

// Checks the list as well as the count, so the tail sentinel's neighbour is erased only when it is
// a real point.
void TrailPart::DropOldest() {
    if (count <= 0 || points.First() == points.tail)
        return;
    points.Erase(points.tail->prev);
    --count;
}

TrailPoint* TrailPart::FirstPoint() const {
    return count == 0 ? nullptr : points.First();
}

void TrailPart::Draw(const Vec3& cameraPosition, float halfWidth, uint32_t colour) {
    if (count < 2)
        return;
    // Needs count of at least 2 to avoid dividing by zero. Three points give 0.5, so v runs 0,
    // 0.5, 1; a chain longer than the buffer is cut before v reaches 1.
    const float step = 1.0f / float(count - 1);
    int taken = 0;
    for (TrailPoint* p = points.First(); !points.IsEnd(p) && taken < kRibbonMaxPoints; p = p->next, ++taken) {
        const bool oldest = points.IsEnd(p->next);
        // Directions run from the older point to the newer one. The oldest has no older neighbour,
        // so it reuses the stretch up to the point before it.
        Vec3 d = oldest ? p->prev->position - p->position : p->position - p->next->position;
        // A lone node has only the head sentinel before it, whose position is no trail point.
        if (oldest && p->prev == points.head)
            d = {0, 0, 0};
        d = plat::math::Normalize(d);
        p->direction = d;
        const Vec3 w = plat::math::Normalize(cameraPosition - p->position);
        // The side vector is perpendicular to both the ribbon and the line to the camera, which
        // turns the strip's face to the viewer. Direction (0,0,1) and camera direction (0,1,0)
        // give (-1,0,0); at half-width 0.05 the edges lie 0.1 apart.
        const Vec3 s = plat::math::Normalize(plat::math::Cross(d, w)) * halfWidth;
        const float v = float(taken) * step;
        const Vec3 a = p->position + s, b = p->position - s;
        g_ribbon[2 * taken] = {a.x, a.y, a.z, colour, 0, v};
        g_ribbon[2 * taken + 1] = {b.x, b.y, b.z, colour, 1, v};
    }
    if (taken < 2)
        return;
    DrawStrip(2 * taken);
}

void TrailPart::DrawSegments(float length, uint32_t firstColour, uint32_t secondColour) {
    if (count < 2)
        return;
    const float step = 1.0f / float(count - 1);
    int taken = 0;
    for (TrailPoint* p = points.First(); !points.IsEnd(p) && taken < kRibbonMaxPoints; p = p->next, ++taken) {
        // The stored vector is not normalised, so its own length multiplies the length argument.
        const Vec3 a = p->position, b = p->position + p->direction * length;
        const float v = float(taken) * step;
        g_ribbon[2 * taken] = {a.x, a.y, a.z, firstColour, 0, v};
        g_ribbon[2 * taken + 1] = {b.x, b.y, b.z, secondColour, 1, v};
    }
    if (taken < 2)
        return;
    DrawStrip(2 * taken);
}

void TrailPart::DrawStrip(int vertexCount) const {
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (!device)
        return;
    // The vertices are already in world space; another world matrix left on the device would move
    // them again.
    device->SetTransform(plat::gfx::TransformType::kWorld, plat::math::MatrixIdentity());
    device->SetFvf(plat::gfx::kFvfXyz | plat::gfx::kFvfDiffuse | plat::gfx::kFvfTex1);
    device->SetTexture(0, texture ? texture->GetGpuTexture() : nullptr);
    // The device takes a count of triangles: a strip of 6 vertices, from 3 points, has 4.
    device->DrawUp(plat::gfx::PrimitiveType::kTriangleStrip, vertexCount - 2, g_ribbon, sizeof(RibbonVertex));
}
