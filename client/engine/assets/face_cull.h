// The faces of a triangle list that the device's cull mode is sure to drop, found before they are sent: the
// software renderer shades a face's corners and sets the face up before it culls it, which costs about as much
// as drawing a small face.
#pragma once

#include "platform/math/types.h"
#include "platform/xfile/x_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct FaceCullView {
    // World (or whatever space the vertices are in) to clip space, as the device's shaders take it.
    plat::math::Matrix toClip;
    // Half the viewport's size in pixels.
    double halfWidth = 0, halfHeight = 0;
    // +1: faces clockwise on screen are kept (counter-clockwise culling); -1 the other way.
    int frontSign = 1;
};

inline bool SameView(const FaceCullView& a, const FaceCullView& b) {
    return a.frontSign == b.frontSign && a.halfWidth == b.halfWidth && a.halfHeight == b.halfHeight &&
           std::memcmp(&a.toClip, &b.toClip, sizeof a.toClip) == 0;
}

// The faces of indices (three a face) that are not culled. A face is left out only when its three corners lie in
// front of the camera and its area on screen is past a margin that no rounding or snapping of the renderer's own
// test can cross; every other face is kept for the device to decide, so the picture is the one the device makes.
template <class Index>
void KeepFacesNotCulled(const std::vector<plat::xfile::Vertex>& vertices, const std::vector<Index>& indices,
                        const FaceCullView& view, std::vector<Index>* kept);
