// Triangle filling with edge functions over each triangle's bounding box, Gouraud-lit per vertex.
#include "tools/datagen/robots/robot_raster.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

namespace robots {

using namespace plat::math;

namespace {

// Fills lit triangles into float colour and depth buffers kScale times larger each way than the
// picture, then averages them down. SetCamera has to come before Draw, which projects through the
// stored matrix. Background overwrites colour but leaves depth alone, so it goes first. Outline
// reads the depth that the Draw calls left, so it goes after the last of them. Band and Pixels
// work on colour only.
constexpr int kScale = 2;

float Clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

} // namespace

// Depth starts at 1, the far plane, so the strict test in Draw rejects anything at or beyond it.
// The buffer sizes use w_ and h_, which are declared first and therefore already set.
Canvas::Canvas(int width, int height)
    : w_(width * kScale), h_(height * kScale), outW_(width), outH_(height), colour_(size_t(w_) * h_ * 3, 0),
      depth_(size_t(w_) * h_, 1.0f) {}

void Canvas::Background(const Colour& top, const Colour& bottom) {
    for (int y = 0; y < h_; ++y) {
        const float t = float(y) / float(h_ - 1);
        for (int x = 0; x < w_; ++x) {
            // Stripes are 24 buffer pixels, or 12 final ones, wide along x: x + y = 23 gives 0 and
            // the darker 0.93, 24 gives 1 and full brightness.
            const float stripe = ((x + y) / (12 * kScale)) % 2 ? 1.0f : 0.93f;
            float* c = &colour_[(size_t(y) * w_ + x) * 3];
            c[0] = (top.r + (bottom.r - top.r) * t) * stripe;
            c[1] = (top.g + (bottom.g - top.g) * t) * stripe;
            c[2] = (top.b + (bottom.b - top.b) * t) * stripe;
        }
    }
}

void Canvas::SetCamera(const Matrix& view, const Matrix& projection) {
    viewProj_ = view * projection;
}

void Canvas::Draw(const PartMesh& mesh, const Matrix& world, const ColourSetDef& colours) {
    const Matrix toClip = world * viewProj_;
    const Vec3 light = Normalize(light_);
    struct Screen {
        float x, y, z;
        bool ok;
        float shade;
    };
    std::vector<Screen> sv(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec4 c = Vec3Transform(mesh.vertices[i].p, toClip);
        // The divide by w needs a positive value. A triangle with even one such vertex is dropped
        // whole, not clipped.
        if (c.w <= 1e-4f) {
            sv[i].ok = false;
            continue;
        }
        const Vec3 n = Normalize(TransformNormal(mesh.vertices[i].n, world));
        const float diffuse = std::max(0.0f, Dot(n, light));
        const float rim = std::pow(1 - std::fabs(n.z), 3.0f) * 0.25f;
        // Clip x and y from -1 to 1 become buffer pixels, with y flipped because row 0 is the top.
        // The shade may exceed 1 and is clamped only when a pixel is written.
        sv[i] = {(c.x / c.w * 0.5f + 0.5f) * float(w_), (0.5f - c.y / c.w * 0.5f) * float(h_), c.z / c.w, true,
                 0.32f + 0.78f * diffuse + rim};
    }
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const Screen& a = sv[mesh.triangles[t]];
        const Screen& b = sv[mesh.triangles[t + 1]];
        const Screen& c = sv[mesh.triangles[t + 2]];
        if (!a.ok || !b.ok || !c.ok)
            continue;
        // Twice the signed area. Dividing the edge functions by it cancels the winding sign, so
        // both windings are drawn; near-zero areas are skipped before that division. For a (0,0),
        // b (4,0), c (0,4) it is 16, and the pixel centre (0.5,0.5) gets weights 0.75, 0.125,
        // 0.125.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-6f)
            continue;
        const uint32_t slot = mesh.slots[t / 3];
        const Colour base = colours.slot[slot < kSlotCount ? slot : 0];
        const bool glow = slot == kEye || slot == kBlade;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(w_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(h_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                const float z = w0 * a.z + w1 * b.z + w2 * c.z;
                const size_t i = size_t(y) * w_ + x;
                // Points before the near plane are rejected, and on equal depth the triangle drawn
                // first stays.
                if (z < 0 || z >= depth_[i])
                    continue;
                depth_[i] = z;
                const float s = glow ? 1.25f : w0 * a.shade + w1 * b.shade + w2 * c.shade;
                colour_[i * 3] = Clamp01(base.r * s);
                colour_[i * 3 + 1] = Clamp01(base.g * s);
                colour_[i * 3 + 2] = Clamp01(base.b * s);
            }
        }
    }
}

void Canvas::Outline() {
    std::vector<float> out = colour_;
    for (int y = 1; y < h_ - 1; ++y) {
        for (int x = 1; x < w_ - 1; ++x) {
            const size_t i = size_t(y) * w_ + x;
            const float d = depth_[i];
            float jump = 0;
            // The depth step is measured against the nearer pixel's distance to the far plane,
            // since perspective depth crowds toward 1: 0.90 beside 0.91 gives 0.1 and is darkened,
            // 0.50 beside 0.51 gives 0.02 and is not.
            for (const size_t j : {i - 1, i + 1, i - size_t(w_), i + size_t(w_)})
                jump = std::max(jump, std::fabs(depth_[j] - d) / std::max(1e-4f, 1.0f - std::min(d, depth_[j])));
            if (jump > 0.06f) {
                out[i * 3] *= 0.15f;
                out[i * 3 + 1] *= 0.15f;
                out[i * 3 + 2] *= 0.18f;
            }
        }
    }
    colour_ = std::move(out);
}

void Canvas::Band(int x0, int y0, int x1, int y1, const Colour& c, float alpha) {
    // The far edges are exclusive and parts outside the canvas are clipped: y0 = 2, y1 = 4 covers
    // buffer rows 4 to 7.
    for (int y = std::max(0, y0 * kScale); y < std::min(h_, y1 * kScale); ++y) {
        for (int x = std::max(0, x0 * kScale); x < std::min(w_, x1 * kScale); ++x) {
            float* p = &colour_[(size_t(y) * w_ + x) * 3];
            p[0] += (c.r - p[0]) * alpha;
            p[1] += (c.g - p[1]) * alpha;
            p[2] += (c.b - p[2]) * alpha;
        }
    }
}

std::vector<uint32_t> Canvas::Pixels() const {
    std::vector<uint32_t> px(size_t(outW_) * outH_);
    for (int y = 0; y < outH_; ++y) {
        for (int x = 0; x < outW_; ++x) {
            float sum[3] = {0, 0, 0};
            for (int dy = 0; dy < kScale; ++dy) {
                for (int dx = 0; dx < kScale; ++dx) {
                    const float* c = &colour_[((size_t(y) * kScale + dy) * w_ + size_t(x) * kScale + dx) * 3];
                    sum[0] += c[0];
                    sum[1] += c[1];
                    sum[2] += c[2];
                }
            }
            const float n = float(kScale * kScale);
            // Clamped after averaging, then rounded to nearest: 0.5 becomes 128.
            const uint32_t r = uint32_t(Clamp01(sum[0] / n) * 255 + 0.5f);
            const uint32_t g = uint32_t(Clamp01(sum[1] / n) * 255 + 0.5f);
            const uint32_t b = uint32_t(Clamp01(sum[2] / n) * 255 + 0.5f);
            px[size_t(y) * outW_ + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return px;
}

} // namespace robots
