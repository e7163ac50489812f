// The sprite batch: quads transformed on the CPU into pre-transformed vertices, one draw per run of one texture.
#include "platform/gfx/sprite.h"

#include "platform/gfx/device.h"

#include <algorithm>

namespace plat::gfx {

namespace {
// Collects quads as pairs of triangles and draws them when the texture changes, when the vertex
// count reaches this limit, at End, or when Flush is called from outside through the pending-batch
// interface. Begin captures the device states, sets its own and registers the batch; End draws
// what is left and puts the captured states back. Quads only hold a texture pointer until they are
// drawn, so a texture has to outlive the flush that uses it.
constexpr size_t kFlushVertices = 6 * 4096;
}

Sprite::~Sprite() {
    // An open batch is still drawn and its states restored here, so the device has to outlive the
    // sprite.
    if (begun_)
        End();
}

bool Sprite::Begin(uint32_t flags) {
    if (begun_ || device_.TestCooperativeLevel() != CooperativeLevel::kOk)
        return false;
    // No batch is registered while the states are captured and changed; this one registers only
    // once its set-up is complete.
    device_.SetPendingBatch(nullptr);
    // Captured before the first change below, or End would bring back the sprite's own states
    // instead of the caller's.
    saved_ = device_.CaptureStates();
    Device& d = device_;
    d.SetRenderState(RenderState::kAlphaBlendEnable, (flags & kAlphaBlend) ? 1 : 0);
    d.SetRenderState(RenderState::kSrcBlend, kBlendSrcAlpha);
    d.SetRenderState(RenderState::kDestBlend, kBlendInvSrcAlpha);
    d.SetRenderState(RenderState::kBlendOp, kBlendOpAdd);
    d.SetRenderState(RenderState::kZEnable, 0);
    d.SetRenderState(RenderState::kZWriteEnable, 0);
    d.SetRenderState(RenderState::kCullMode, kCullNone);
    d.SetRenderState(RenderState::kLighting, 0);
    d.SetRenderState(RenderState::kFogEnable, 0);
    d.SetRenderState(RenderState::kStencilEnable, 0);
    d.SetRenderState(RenderState::kColorWriteEnable, 0xF);
    // Fully transparent texels leave the target alone.
    d.SetRenderState(RenderState::kAlphaTestEnable, 1);
    // The test sees texel alpha times quad alpha, so a quad whose colour has alpha 0 draws nothing
    // either.
    d.SetRenderState(RenderState::kAlphaRef, 0);
    d.SetRenderState(RenderState::kAlphaFunc, kCmpGreater);
    d.SetTextureStageState(0, StageState::kColorOp, kOpModulate);
    d.SetTextureStageState(0, StageState::kColorArg1, kArgTexture);
    d.SetTextureStageState(0, StageState::kColorArg2, kArgDiffuse);
    d.SetTextureStageState(0, StageState::kAlphaOp, kOpModulate);
    d.SetTextureStageState(0, StageState::kAlphaArg1, kArgTexture);
    d.SetTextureStageState(0, StageState::kAlphaArg2, kArgDiffuse);
    d.SetTextureStageState(0, StageState::kTransformFlags, kTexTransformOff);
    d.SetTextureStageState(1, StageState::kColorOp, kOpDisable);
    d.SetTextureStageState(1, StageState::kAlphaOp, kOpDisable);
    d.SetSamplerState(0, SamplerState::kMinFilter, kFilterLinear);
    d.SetSamplerState(0, SamplerState::kMagFilter, kFilterLinear);
    d.SetSamplerState(0, SamplerState::kMipFilter, kFilterLinear);
    d.SetSamplerState(0, SamplerState::kAddressU, kAddressClamp);
    d.SetSamplerState(0, SamplerState::kAddressV, kAddressClamp);
    d.SetFvf(kFvfXyzrhw | kFvfDiffuse | kFvfTex1);
    begun_ = true;
    d.SetPendingBatch(this);
    return true;
}

void Sprite::End() {
    if (!begun_)
        return;
    // The last quads still need the sprite's states, so they are drawn before the captured ones
    // return.
    Flush();
    device_.SetPendingBatch(nullptr);
    device_.ApplyStates(saved_);
    begun_ = false;
}

void Sprite::Flush() {
    if (vertices_.empty())
        return;
    // Drawing sets states of its own; they must not flush this batch again.
    // A flush can come from the middle of a caller's own draw set-up: the texture and layout it set stay.
    PendingBatch* pending = device_.GetPendingBatch();
    device_.SetPendingBatch(nullptr);
    GpuTexture* const callerTexture = device_.GetTexture(0);
    const uint32_t callerFvf = device_.GetFvf();
    // Set again although Begin did so, because the caller may have chosen another layout since
    // then.
    device_.SetFvf(kFvfXyzrhw | kFvfDiffuse | kFvfTex1);
    device_.SetTexture(0, batchTexture_);
    device_.DrawUp(PrimitiveType::kTriangleList, static_cast<int>(vertices_.size() / 3), vertices_.data(),
                   sizeof(Vertex));
    vertices_.clear();
    device_.SetTexture(0, callerTexture);
    device_.SetFvf(callerFvf);
    device_.SetPendingBatch(pending);
}

void Sprite::AddQuad(GpuTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                     float v1, uint32_t argb) {
    if (!begun_ || !texture)
        return;
    // The check runs before the quad is added: at six vertices each, 4096 quads fill a batch and
    // the next one starts a new batch. Flush draws with batchTexture_, so the old texture must
    // stay there until it returns.
    if (texture != batchTexture_ || vertices_.size() >= kFlushVertices) {
        Flush();
        batchTexture_ = texture;
    }
    const math::Matrix& m = transform_;
    auto corner = [&](float x, float y, float u, float v) {
        Vertex out;
        // A row vector times the matrix, with the translation in row 3. The transform is applied
        // here and not at the draw, so SetTransform between two quads needs no flush.
        out.x = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
        out.y = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
        out.z = std::clamp(x * m.m[0][2] + y * m.m[1][2] + m.m[3][2], 0.0f, 1.0f);
        out.rhw = 1.0f;
        out.colour = argb;
        out.u = u;
        out.v = v;
        return out;
    };
    const Vertex a = corner(x0, y0, u0, v0), b = corner(x1, y0, u1, v0), c = corner(x0, y1, u0, v1),
                 d = corner(x1, y1, u1, v1);
    // Corners run top left, top right, bottom left, bottom right; the two triangles share the
    // diagonal b-c and wind the same way.
    vertices_.insert(vertices_.end(), {a, b, c, c, b, d});
}

void Sprite::Draw(GpuTexture* texture, const Rect* source, const math::Vec3* centre, const math::Vec3* position,
                  uint32_t argb) {
    // The size check also protects the divisions by width and height below.
    if (!begun_ || !texture || texture->Width() <= 0 || texture->Height() <= 0)
        return;
    Rect r{0, 0, texture->Width(), texture->Height()};
    if (source)
        r = *source;
    const float cx = centre ? centre->x : 0.0f, cy = centre ? centre->y : 0.0f;
    const float px = position ? position->x : 0.0f, py = position ? position->y : 0.0f;
    // Position (100, 50) with centre (16, 16) and a 32 x 32 source covers (84, 34) to (116, 66).
    // The z parts are not used.
    const float x0 = px - cx, y0 = py - cy;
    const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
    const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
    // Texels 32 to 64 of a 128-wide texture give u from 0.25 to 0.5.
    AddQuad(texture, x0, y0, x0 + w, y0 + h, r.left / tw, r.top / th, r.right / tw, r.bottom / th, argb);
}

} // namespace plat::gfx
