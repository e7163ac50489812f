// The drawing device: an OpenGL 4.5 core context shaped like the device the game draws through.
// Depth runs 0..1, the back buffer has 24-bit depth and 8-bit stencil, rows run top-down as the game expects.
// Render, texture-stage and sampler states are cached; a fixed-function emulation shader covers the states.
// All calls on the main thread.
#pragma once

#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat::window {
class Window;
}

namespace plat::gfx {

enum ClearFlags : uint32_t {
    kClearTarget = 1,
    kClearZBuffer = 2,
    kClearStencil = 4,
};

enum class PresentResult {
    kOk,
    kDeviceLost, // the device must be reset before drawing again
};

enum class TransformType {
    kWorld,
    kView,
    kProjection,
    kTexture0,
    kTexture1,
};

enum class CooperativeLevel {
    kOk,
    kLost,     // lost and not yet resettable
    kNotReset, // lost and ready for Reset
};

enum class ResetResult {
    kOk,
    kOutOfVideoMemory,
    kDriverInternalError,
    kDeviceLost,
    kInvalidCall,
    kOutOfMemory,
    kOtherError,
};

// Something that holds drawing back (the sprite batch); flushed before any state it relies on changes.
class PendingBatch {
public:
    virtual void Flush() = 0;

protected:
    ~PendingBatch() = default;
};

// A shader program that replaces the fixed-function emulation while an effect pass is open.
class ProgramHook {
public:
    // Called before each draw with the program bound, so late parameter changes reach the shader.
    virtual void BeforeDraw() = 0;

protected:
    ~ProgramHook() = default;
};

// Vertex attribute slots shared by the emulation shader and the effect shaders.
enum AttributeSlot {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrDiffuse = 2,
    kAttrSpecular = 3,
    kAttrTex0 = 4,
    kAttrTex1 = 5,
    kAttrWorldRow0 = 6 // 6 to 9: the rows of an instance's world matrix
};

// Everything an effect pass or the sprite changes, captured and put back as one.
struct StateBlock {
    uint32_t renderStates[static_cast<int>(RenderState::kCount)];
    uint32_t stageStates[kMaxStages][static_cast<int>(StageState::kCount)];
    uint32_t samplerStates[kMaxSamplers][static_cast<int>(SamplerState::kCount)];
    GpuTexture* textures[kMaxSamplers];
    uint32_t fvf;
};

class Device {
public:
    // Creates the context on the window; null when OpenGL 4.5 is not available.
    static std::unique_ptr<Device> Create(window::Window& window, bool fullScreen);
    ~Device();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool BeginScene();
    void EndScene();
    // Clears the current target's viewport rectangle.
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
    // Shows the back buffer in the device's window, or in another window (the stereo views).
    PresentResult Present(window::Window* target = nullptr);

    // Lost-device state machine. In full screen a minimised window takes the device away: lost while it stays
    // minimised, resettable once it is shown again.
    CooperativeLevel TestCooperativeLevel() const;
    // Makes a new back buffer of the window's client size and puts every state back to its default.
    ResetResult Reset();
    // Test hooks: lose the device; let it be reset; make the next count resets fail with the error.
    void TestLoseDevice();
    void TestMakeResettable();
    void TestFailNextResets(int count, ResetResult error);
    // Test hook: the window reads as minimised (1) or shown (0); -1 asks the window again.
    void TestSetWindowMinimised(int state);

    void SetTransform(TransformType type, const math::Matrix& m);
    const math::Matrix& GetTransform(TransformType type) const;

    void SetRenderState(RenderState state, uint32_t value);
    void SetRenderStateF(RenderState state, float value) { SetRenderState(state, FloatBits(value)); }
    uint32_t GetRenderState(RenderState state) const;
    void SetTextureStageState(int stage, StageState state, uint32_t value);
    uint32_t GetTextureStageState(int stage, StageState state) const;
    void SetSamplerState(int sampler, SamplerState state, uint32_t value);
    void SetSamplerStateF(int sampler, SamplerState state, float value) {
        SetSamplerState(sampler, state, FloatBits(value));
    }
    uint32_t GetSamplerState(int sampler, SamplerState state) const;
    // Null unbinds; an unbound stage reads as opaque white.
    void SetTexture(int stage, GpuTexture* texture);
    GpuTexture* GetTexture(int stage) const;

    // One directional light is drawn: the first enabled one.
    void SetLight(int index, const Light& light);
    const Light& GetLight(int index) const;
    void LightEnable(int index, bool enable);
    void SetMaterial(const Material& material);
    const Material& GetMaterial() const { return material_; }

    void SetFvf(uint32_t fvf);
    uint32_t GetFvf() const { return fvf_; }
    // Draws from caller memory; stride 0 means the layout's own size.
    void DrawUp(PrimitiveType type, int primitiveCount, const void* vertices, int stride);
    void DrawIndexedUp(PrimitiveType type, int vertexCount, int primitiveCount, const void* indices, bool indices32,
                       const void* vertices, int stride);

    std::unique_ptr<VertexBuffer> CreateVertexBuffer(size_t bytes, const void* data = nullptr);
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(size_t bytes, bool indices32, const void* data = nullptr);
    void SetStreamSource(VertexBuffer* buffer, size_t offset, int stride);
    void SetIndices(IndexBuffer* buffer);
    void DrawPrimitive(PrimitiveType type, int startVertex, int primitiveCount);
    void DrawIndexedPrimitive(PrimitiveType type, int baseVertex, int startIndex, int primitiveCount);
    // The indexed range once for each world matrix, in one call: for the repeated parts of a scene drawn through
    // the fixed-function states (the world transform is not used). With an effect pass open the effect places
    // what it draws, so this draws nothing.
    void DrawIndexedInstances(PrimitiveType type, int baseVertex, int startIndex, int primitiveCount,
                              const math::Matrix* worlds, int count);

    // levels 0 makes the full mip chain. Null when the size or format cannot be made.
    std::unique_ptr<GpuTexture> CreateTexture(int width, int height, int levels, TextureFormat format,
                                              uint32_t usage = 0);
    std::unique_ptr<GpuTexture> CreateCubeTexture(int edge, int levels, TextureFormat format);
    std::unique_ptr<DepthSurface> CreateDepthSurface(int width, int height);

    // Render target 0: a render-target texture, or the back buffer. Setting one resets the viewport to its size.
    void SetRenderTarget(GpuTexture* target);
    GpuTexture* GetRenderTarget() const { return target_; }
    void SetDepthSurface(DepthSurface* depth);
    DepthSurface* GetDepthSurface() const { return depth_; }
    // The default target and its depth; both are made again by Reset.
    GpuTexture* BackBuffer() const;
    DepthSurface* BackBufferDepth() const;
    void SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return viewport_; }

    int BackBufferWidth() const;
    int BackBufferHeight() const;
    // Back buffer as top-down rows of 0xAARRGGBB.
    std::vector<uint32_t> ReadBackBuffer() const;
    // Waits until every draw issued so far is done (benchmarks, screenshots).
    void Finish();

    // For the effect and the sprite.
    StateBlock CaptureStates() const;
    void ApplyStates(const StateBlock& block);
    void SetProgramHook(unsigned program, ProgramHook* hook);
    void SetPendingBatch(PendingBatch* batch) { pending_ = batch; }
    PendingBatch* GetPendingBatch() const { return pending_; }
    // Binds a texture (2D or cube) to a unit with sampler states (SamplerState::kCount values) for the next draw.
    void BindTextureUnit(int unit, GpuTexture* texture, const uint32_t* samplerStates);
    // Draw calls issued (or waiting to be issued) since creation (tests and benchmarks).
    uint64_t DrawCount() const { return drawCount_; }
    // Primitives those calls drew (an instanced call counts each instance's).
    uint64_t PrimitiveCount() const { return primitiveCount_; }
    // Scenes begun since creation: what is drawn between two changes belongs to one frame.
    uint64_t SceneCount() const { return sceneCount_; }
    // An indexed draw waits so that the next one may join it: one call for the subsets of a mesh that follow one
    // another when nothing the drawing reads changed between them. Every state change issues it first; an
    // effect issues it when a parameter its program reads changes.
    bool HasWaitingDraw() const;
    void IssueWaitingDraw();
    // Draws what waits: before a resource is read, changed or destroyed behind the device's states.
    void DrawQueued() { FlushPending(); }

    // For the resource classes. False (with one message) on any thread but the one that made the device.
    bool OnDeviceThread() const;
    // Whether the texture is one of this device's and not destroyed.
    bool IsLive(const GpuTexture* texture) const;
    struct Impl;
    Impl& Internals() { return *impl_; }
    void Forget(const GpuTexture* texture);
    void Forget(const DepthSurface* depth);

private:
    Device();
    // Whatever waits (the sprite batch, then the waiting draw) is drawn before a state it relies on changes.
    void FlushPending() {
        FlushBatch();
        IssueWaitingDraw();
    }
    void FlushBatch() {
        if (pending_)
            pending_->Flush();
    }
    // Joins the draw to the waiting one when it continues it with the same program, buffers and states.
    bool JoinWaitingDraw(PrimitiveType type, int first, int count, int baseVertex);
    void ResetStates();
    void FollowWindowState() const;
    void PrepareDraw();
    bool UseProgramForDraw(bool instanced = false);
    struct DrawSource;
    void Submit(PrimitiveType type, int primitiveCount, const DrawSource& source, int first, int baseVertex);

    std::unique_ptr<Impl> impl_;
    PendingBatch* pending_ = nullptr;
    uint64_t drawCount_ = 0;
    uint64_t sceneCount_ = 0;
    uint64_t primitiveCount_ = 0;

    math::Matrix transforms_[5];
    uint32_t renderStates_[static_cast<int>(RenderState::kCount)] = {};
    uint32_t stageStates_[kMaxStages][static_cast<int>(StageState::kCount)] = {};
    uint32_t samplerStates_[kMaxSamplers][static_cast<int>(SamplerState::kCount)] = {};
    GpuTexture* textures_[kMaxSamplers] = {};
    static constexpr int kMaxLights = 8;
    Light lights_[kMaxLights];
    bool lightOn_[kMaxLights] = {};
    Material material_;
    uint32_t fvf_ = 0;
    GpuTexture* target_ = nullptr;
    DepthSurface* depth_ = nullptr;
    Viewport viewport_;
};

} // namespace plat::gfx

#include "platform/gfx/sprite.h"
