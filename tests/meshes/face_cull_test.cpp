// Faces left out before they are sent: only those the cull mode drops by a clear margin, never one in doubt.
#include "client/engine/assets/face_cull.h"

#include "platform/math/matrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::xfile::Vertex;

Vertex At(float x, float y, float w = 1) {
    Vertex v{};
    // With this view's matrix a vertex's z is its clip w: the corner lies behind the camera when it is not positive.
    v.position = {x, y, w};
    return v;
}

// Clip x and y are the vertex's x and y, clip w its z; one pixel per unit, rows downward.
FaceCullView PixelView(int frontSign) {
    FaceCullView view;
    view.toClip = plat::math::MatrixIdentity();
    view.toClip.m[2][2] = 0;
    view.toClip.m[2][3] = 1;
    view.toClip.m[3][3] = 0;
    view.halfWidth = view.halfHeight = 1;
    view.frontSign = frontSign;
    return view;
}

struct FaceCase {
    const char* what;
    std::vector<Vertex> corners;
    int frontSign;
    bool kept;
};

TEST(FaceCull, OnlyFacesTurnedAwayByMoreThanTheMarginAreLeftOut) {
    // A right triangle of legs L: twice its area is L squared against a margin of L / 4 + 1 / 8 (its sides'
    // spans are 4 L), so it goes only past L = 1 / 2. Upward y on the vertex is upward on screen: (0,0) (L,0) (0,L) is
    // counter-clockwise on screen.
    const FaceCase cases[] = {
        {"clockwise, culling counter-clockwise", {At(0, 0), At(0, 10), At(10, 0)}, 1, true},
        {"counter-clockwise, culling counter-clockwise", {At(0, 0), At(10, 0), At(0, 10)}, 1, false},
        {"counter-clockwise, culling clockwise", {At(0, 0), At(10, 0), At(0, 10)}, -1, true},
        {"clockwise, culling clockwise", {At(0, 0), At(0, 10), At(10, 0)}, -1, false},
        {"at the margin", {At(0, 0), At(0.5f, 0), At(0, 0.5f)}, 1, true},
        {"just past the margin", {At(0, 0), At(0.51f, 0), At(0, 0.51f)}, 1, false},
        {"edge on", {At(0, 0), At(10, 0), At(20, 0)}, 1, true},
        {"a corner behind the camera", {At(0, 0), At(10, 0), At(0, 10, -1)}, 1, true},
        {"a corner on the camera plane", {At(0, 0), At(10, 0), At(0, 10, 0)}, 1, true},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint16_t> face = {0, 1, 2};
        std::vector<uint16_t> kept = {7};
        KeepFacesNotCulled(c.corners, face, PixelView(c.frontSign), &kept);
        EXPECT_EQ(kept, c.kept ? face : std::vector<uint16_t>{});
    }
}

TEST(FaceCull, KeptFacesStayInTheirOrderWithWideIndices) {
    // Faces turned away between faces facing the camera, and a face naming a vertex that is not there.
    const std::vector<Vertex> corners = {At(0, 0), At(0, 10), At(10, 0), At(10, 10)};
    const std::vector<uint32_t> faces = {0, 1, 2, 0, 2, 1, 1, 3, 2, 2, 3, 1, 2, 1, 0, 0, 1, 9};
    std::vector<uint32_t> kept;
    KeepFacesNotCulled(corners, faces, PixelView(1), &kept);
    EXPECT_EQ(kept, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 0, 1, 9}));
}

} // namespace
