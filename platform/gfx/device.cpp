// OpenGL 4.5 device: an offscreen back buffer (so its depth can pair with render-target textures) blitted to the
// window at Present, cached GL state, a streaming buffer for user-pointer draws and the emulation shader variants.
#include "platform/gfx/device.h"

#include "platform/math/matrix.h"

#include "platform/gfx/ff_shader.h"
#include "platform/gfx/gl_program.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <epoxy/gl.h>
#include <malloc.h>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>

namespace plat::gfx {

namespace {

// The emulation's uniforms are sent to a program in groups. Impl::versions counts the changes to a
// group on the device side and FfProgram::uploaded remembers the count a program last received, so
// a group is sent again only where the two differ. A setter that changes a uniform's source value
// has to raise the count of its group, or programs keep the old value.
enum UniformGroup {
    kGroupTransform,
    kGroupViewport,
    kGroupLight,
    kGroupMaterial,
    kGroupMisc,
    kGroupTexMatrix,
    kGroups
};

// Indexes both kUniformNames and FfProgram::loc, so a new entry needs its name at the same
// position in the table below.
enum UniformSlot {
    kUWorld,
    kUWorldViewProj,
    kUViewProj,
    kUNormalMatrix,
    kUEye,
    kUViewZ,
    kUViewport,
    kULightDir,
    kULightDiffuse,
    kULightAmbient,
    kULightSpecular,
    kULightOn,
    kUMatDiffuse,
    kUMatAmbient,
    kUMatSpecular,
    kUMatEmissive,
    kUMatPower,
    kUGlobalAmbient,
    kUFogRange,
    kUFogColor,
    kUAlphaRef,
    kUTexMatrix0,
    kUTexMatrix1,
    kUTex0,
    kUTex1,
    kUniforms
};

// Same order as UniformSlot: FindFf looks up name i and stores the location in loc[i], so two
// swapped names would send values to the wrong uniforms without an error.
const char* const kUniformNames[kUniforms] = {
    "uWorld",       "uWorldViewProj", "uViewProj",     "uNormalMatrix",  "uEye",      "uViewZ",      "uViewport",
    "uLightDir",    "uLightDiffuse",  "uLightAmbient", "uLightSpecular", "uLightOn",  "uMatDiffuse", "uMatAmbient",
    "uMatSpecular", "uMatEmissive",   "uMatPower",     "uGlobalAmbient", "uFogRange", "uFogColor",   "uAlphaRef",
    "uTexMatrix0",  "uTexMatrix1",    "uTex0",         "uTex1",
};

// One linked shader variant with its uniform locations. The uploaded counts start at 0 while the
// device's versions start at 1, so the first draw with a new program finds its groups out of date
// and sends them. A program of 0 marks a variant that failed to build.
struct FfProgram {
    GLuint program = 0;
    GLint loc[kUniforms] = {};
    uint32_t uploaded[kGroups] = {};
};

// Starting sizes, 4 MiB for vertices and 1 MiB for indices; StreamWrite enlarges a store when a
// single write does not fit into it.
constexpr size_t kStreamVertexBytes = 4u << 20;
constexpr size_t kStreamIndexBytes = 1u << 20;

// The comparison numbers run from 1 to 8, so entry 0 only fills the table. A number past the end
// passes the comparison always instead of reading outside the table.
GLenum GlCompare(uint32_t c) {
    static const GLenum map[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return c < 9 ? map[c] : GL_ALWAYS;
}

// Factors count from 1 here as well; 0 and numbers above 10 give GL_ONE.
GLenum GlBlend(uint32_t b) {
    static const GLenum map[] = {GL_ONE,
                                 GL_ZERO,
                                 GL_ONE,
                                 GL_SRC_COLOR,
                                 GL_ONE_MINUS_SRC_COLOR,
                                 GL_SRC_ALPHA,
                                 GL_ONE_MINUS_SRC_ALPHA,
                                 GL_DST_ALPHA,
                                 GL_ONE_MINUS_DST_ALPHA,
                                 GL_DST_COLOR,
                                 GL_ONE_MINUS_DST_COLOR};
    return b < 11 ? map[b] : GL_ONE;
}

// The result goes to glBlendEquation, which applies one operation to colour and alpha together.
// Numbers outside the table add.
GLenum GlBlendOp(uint32_t op) {
    static const GLenum map[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return op < 6 ? map[op] : GL_FUNC_ADD;
}

// Entries 5 and 6 stop at the ends of the stencil range (GL_INCR, GL_DECR), entries 7 and 8 wrap
// around. An unknown number leaves the stencil value alone.
GLenum GlStencilOp(uint32_t op) {
    static const GLenum map[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? map[op] : GL_KEEP;
}

GLenum GlPrimitive(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::kPointList:
        return GL_POINTS;
    case PrimitiveType::kLineList:
        return GL_LINES;
    case PrimitiveType::kLineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::kTriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::kTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::kTriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Number of vertices, or of indices for an indexed draw, that a primitive count needs: 4 triangles
// take 12 as a list but 6 as a strip or fan, and 4 lines take 8 as a list but 5 as a strip. A
// result of 0 tells the draw methods to do nothing, which covers zero and negative counts.
int VertexCount(PrimitiveType t, int primitives) {
    if (primitives <= 0)
        return 0;
    switch (t) {
    case PrimitiveType::kPointList:
        return primitives;
    case PrimitiveType::kLineList:
        return primitives * 2;
    case PrimitiveType::kLineStrip:
        return primitives + 1;
    case PrimitiveType::kTriangleList:
        return primitives * 3;
    case PrimitiveType::kTriangleStrip:
    case PrimitiveType::kTriangleFan:
        return primitives + 2;
    }
    return 0;
}

// What GL needs to store a texture format and to take its pixels. Compressed formats leave format
// and type at 0, because their uploads name the internal format instead.
struct FormatInfo {
    GLenum internal;
    GLenum format;
    GLenum type;
    bool compressed;
};

// Freed heap memory the process keeps rather than giving back to the system.
constexpr int kKeptFreeBytes = 256 << 20;

// The software renderer allocates its binning blocks for every frame and frees them after it: given back to the
// system each time, they return as fresh pages that fault in and are cleared again, frame after frame.
void KeepFreedMemory() {
    // The static makes the call happen once per process, however many devices are created. A
    // refusal by mallopt is ignored, since it costs speed and not correctness.
    static const bool done = mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes) != 0;
    (void)done;
}

// Several formats share a storage format and differ in how they are read: kX8R8G8B8 is stored with
// an alpha channel that CreateTexture hides behind a swizzle to one, and kA8 lives in the red
// channel until the swizzle moves it to alpha. A new format needs a matching case in
// TextureLevelBytes, which decides how many bytes Upload accepts.
FormatInfo GlFormat(TextureFormat f) {
    switch (f) {
    case TextureFormat::kA8R8G8B8:
    case TextureFormat::kX8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
    case TextureFormat::kA8B8G8R8:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
    case TextureFormat::kR32F:
        return {GL_R32F, GL_RED, GL_FLOAT, false};
    case TextureFormat::kA8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false};
    case TextureFormat::kDxt1:
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case TextureFormat::kDxt3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case TextureFormat::kDxt5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    }
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
}

// Devices alive in this process, newest last: when one goes, the newest remaining one's context is made current.
// Never destroyed: devices owned by other statics go after every static of this file.
std::vector<Device*>& LiveDevices() {
    static auto* devices = new std::vector<Device*>;
    return *devices;
}

// Levels from the given size down to 1 x 1, led by the longer edge: 256 x 64 gives 9 (256, 128,
// 64, 32, 16, 8, 4, 2, 1), and an edge of 5 gives 3 (5, 2, 1).
int FullChain(int w, int h) {
    int n = 1;
    for (int s = std::max(w, h); s > 1; s >>= 1)
        ++n;
    return n;
}

} // namespace

// Bytes from one vertex to the next when the caller gives no stride. The sizes have to match the
// offsets DescribeVertex adds up: position, normal and one texture coordinate pair make 12 + 12 +
// 8 = 32. A pretransformed position, with its fourth float, wins over a plain one if both flags
// are set.
int FvfStride(uint32_t fvf) {
    int s = 0;
    if (fvf & kFvfXyzrhw)
        s += 16;
    else if (fvf & kFvfXyz)
        s += 12;
    if (fvf & kFvfNormal)
        s += 12;
    if (fvf & kFvfDiffuse)
        s += 4;
    if (fvf & kFvfSpecular)
        s += 4;
    if (fvf & kFvfTex1)
        s += 8;
    if (fvf & kFvfTex2)
        s += 16;
    return s;
}

uint32_t ArgbFromFloats(float r, float g, float b, float a) {
    auto byte = [](float v) -> uint32_t {
        // Written as a negated test so that NaN, which compares false with everything, becomes 0
        // too and never reaches the integer cast. Values in between are rounded: 0.5 gives 127.5 +
        // 0.5, so 128.
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint32_t>(v * 255.0f + 0.5f);
    };
    return Argb(byte(a), byte(r), byte(g), byte(b));
}

// Exact size of one level's tightly packed pixels, the amount Upload insists on. Edges below 1
// count as 1, as the small end of a level chain requires.
size_t TextureLevelBytes(TextureFormat format, int width, int height) {
    const size_t w = static_cast<size_t>(std::max(width, 1)), h = static_cast<size_t>(std::max(height, 1));
    switch (format) {
    case TextureFormat::kA8R8G8B8:
    case TextureFormat::kX8R8G8B8:
    case TextureFormat::kA8B8G8R8:
    case TextureFormat::kR32F:
        return w * h * 4;
    case TextureFormat::kA8:
        return w * h;
    case TextureFormat::kDxt1:
        // Compressed pictures are stored in 4 x 4 blocks, and a partly used block takes its full
        // size. A 10 x 10 level has 3 x 3 blocks, 72 bytes at 8 per block; a 1 x 1 level still
        // takes a whole block.
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case TextureFormat::kDxt3:
    case TextureFormat::kDxt5:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    }
    return 0;
}

// The device's GL side: the names it has made, what is bound at the moment, and the draw that
// waits. The bound and applied values are a cache of GL's state, so code that changes that state
// without going through them must reset the matching value, as Clear and Present do.
struct Device::Impl {
    window::Window* window = nullptr;
    // The thread that constructs the device. OnDeviceThread compares against it before textures,
    // buffers and depth surfaces are made and before texture uploads.
    std::thread::id owner = std::this_thread::get_id();
    SDL_GLContext context = nullptr;
    bool inScene = false;
    bool fullScreen = false;
    // Back buffer size in full screen, taken from the window before it goes full screen. Reset
    // reuses it there; in a window Reset asks for the current drawable size instead.
    int fixedWidth = 0, fixedHeight = 0;

    // kOk allows drawing; kLost refuses even Reset; kNotReset means Reset may bring the device
    // back. The draw methods and BeginScene check this value without asking the window again.
    CooperativeLevel level = CooperativeLevel::kOk;
    int failResets = 0;
    ResetResult failError = ResetResult::kOk;
    // Set when the loss came from a minimised window, so that FollowWindowState ends that loss by
    // itself once the window is back. A loss caused by TestLoseDevice alone leaves it false and
    // has to be ended by TestMakeResettable.
    bool lostByWindow = false;
    // Negative: ask the real window. 0 or more replaces the window's answer, with 0 for not
    // minimised.
    int minimisedForTest = -1;

    std::unique_ptr<GpuTexture> backColour;
    std::unique_ptr<DepthSurface> backDepth;

    // Framebuffers by the GL names of their colour texture and depth renderbuffer, 0 standing for
    // none. GL may hand a deleted name out again, so both Forget methods drop the entries of a
    // dying surface; otherwise a new surface with the same name would find the old framebuffer.
    std::map<std::pair<GLuint, GLuint>, GLuint> fbos;
    // All bits set means that the binding is unknown and the next bind must go to GL. 0 could not
    // serve for this, since it names the window's own framebuffer.
    GLuint boundFbo = ~0u;
    bool targetDirty = true;

    // One vertex array per vertex format. It describes the attribute layout only; the buffer it
    // reads from is attached by Submit, so draws from different buffers share it.
    std::unordered_map<uint32_t, GLuint> vaos;
    GLuint boundVao = ~0u;
    std::unordered_map<GLuint, GLuint> vaoElements; // vao -> element buffer bound in it

    // Two buffers written front to back by StreamWrite. Head is the first byte not yet used in the
    // present store, size the length of that store.
    GLuint streamVbo = 0, streamIbo = 0;
    size_t streamVboSize = 0, streamIboSize = 0, streamVboHead = 0, streamIboHead = 0;

    // Shader variants by packed key. FindFf hands out pointers to the entries, which stay valid
    // while the map grows because an unordered_map does not move its elements.
    std::unordered_map<uint64_t, FfProgram> programs;
    GLuint boundProgram = ~0u;
    // Every group starts at 1, ahead of the 0 in a new program's uploaded counts. A seventh group
    // needs a seventh 1 here: left at 0 it would look already sent until something changed it.
    uint32_t versions[kGroups] = {1, 1, 1, 1, 1, 1};

    // Derived transform data, recomputed when the transform group changes.
    uint32_t derivedVersion = 0;
    math::Matrix wvp;
    math::Matrix vp;
    float normal3[9] = {};
    math::Vec3 eye;
    float viewZ[4] = {};

    // A program from outside the emulation. While it is not 0, draws use it and the hook is called
    // before each submitted draw; no emulation uniform is set then.
    unsigned hookProgram = 0;
    ProgramHook* hook = nullptr;

    // The indexed draw that waits for the ones that continue it.
    struct WaitingDraw {
        bool active = false;
        GLenum mode = 0;
        GLuint vertices = 0;
        size_t offset = 0;
        int stride = 0;
        GLuint indices = 0;
        bool wide = false;
        // The range in the index buffer, counted in indices and not bytes. JoinWaitingDraw
        // lengthens count when the next draw starts at first + count.
        int first = 0, count = 0, baseVertex = 0;
        unsigned program = 0; // the effect program it was set up with, 0 for the emulation
    } waiting;
    // The vertex buffer each layout's array reads now, so that it is bound again only when it changes.
    struct StreamBinding {
        GLuint buffer = 0;
        size_t offset = 0;
        int stride = 0;
    };
    std::unordered_map<GLuint, StreamBinding> vaoStreams;

    // Vertex and index source of the buffer draws, borrowed from the caller. DrawUp and
    // DrawIndexedUp ignore them and leave them as they are.
    VertexBuffer* stream = nullptr;
    size_t streamOffset = 0;
    int streamStride = 0;
    IndexBuffer* indices = nullptr;

    std::unordered_map<uint64_t, GLuint> samplers;
    // The texture and sampler on each of the 16 units BindTextureUnit serves. Zero is right from
    // the start, as a new context has nothing bound.
    GLuint boundTex[16] = {};
    GLuint boundSampler[16] = {};

    bool statesDirty = true;
    // The render states GL holds now; invalid after anything that set GL state behind the cache's back.
    uint32_t appliedStates[static_cast<int>(RenderState::kCount)] = {};
    bool appliedValid = false;

    // Live resources made by this device, not owned by it. The destructor walks these sets to cut
    // the survivors loose, and IsLive and ApplyStates ask them whether a texture pointer still
    // means something.
    std::set<GpuTexture*> textures;
    std::set<DepthSurface*> depths;
    std::set<VertexBuffer*> vertexBuffers;
    std::set<IndexBuffer*> indexBuffers;

    GLuint Sampler(const uint32_t* st);
    GLuint Vao(uint32_t fvf);
    GLuint InstanceVao(uint32_t fvf);
    static void DescribeVertex(GLuint vao, uint32_t fvf);
    std::unordered_map<uint32_t, GLuint> instanceVaos;
    void BindVao(GLuint vao) {
        if (vao != boundVao) {
            glBindVertexArray(vao);
            boundVao = vao;
        }
    }
    // The element buffer belongs to the vertex array and not to the context, so what is attached
    // is remembered per vertex array. IndexBuffer's destructor sets its entries to 0 so that a
    // reused buffer name is attached afresh.
    void BindElements(GLuint vao, GLuint buffer) {
        auto it = vaoElements.find(vao);
        if (it == vaoElements.end() || it->second != buffer) {
            glVertexArrayElementBuffer(vao, buffer);
            vaoElements[vao] = buffer;
        }
    }
    size_t StreamWrite(bool index, const void* data, size_t bytes);
    void UseProgram(GLuint p) {
        if (p != boundProgram) {
            glUseProgram(p);
            boundProgram = p;
        }
    }
};

// Returns the GL sampler for a set of sampler states, made on first use and kept until the device
// goes. Stages with equal settings share one object, so changing a state back and forth costs a
// map lookup rather than a new sampler.
GLuint Device::Impl::Sampler(const uint32_t* st) {
    const int n = static_cast<int>(SamplerState::kCount);
    uint64_t key = 0;
    // Packs the states into 3 bits each, for example 3 followed by 2 gives 3 * 8 + 2 = 26, and
    // puts the full 32 bits of the bias below them. This counts on the bias being the last state
    // and on the others staying below 8; larger values would let two settings share a key.
    for (int i = 0; i < n - 1; ++i)
        key = key * 8 + (st[i] & 7);
    key = (key << 32) | st[static_cast<int>(SamplerState::kMipLodBias)];
    auto it = samplers.find(key);
    if (it != samplers.end())
        return it->second;
    GLuint s = 0;
    glCreateSamplers(1, &s);
    const uint32_t minF = st[static_cast<int>(SamplerState::kMinFilter)];
    const uint32_t magF = st[static_cast<int>(SamplerState::kMagFilter)];
    const uint32_t mipF = st[static_cast<int>(SamplerState::kMipFilter)];
    const bool minLinear = minF >= kFilterLinear;
    // GL joins two settings in its minifying filter: how texels are filtered within a level and
    // how levels are mixed. Linear within a level and point between levels becomes
    // GL_LINEAR_MIPMAP_NEAREST; with no mip filter the plain form remains, which reads the base
    // level only. Filter numbers above linear count as linear.
    GLenum minGl = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mipF == kFilterPoint)
        minGl = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mipF >= kFilterLinear)
        minGl = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minGl));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magF >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
    auto wrap = [](uint32_t a) -> GLint {
        switch (a) {
        case kAddressMirror:
            return GL_MIRRORED_REPEAT;
        case kAddressClamp:
            return GL_CLAMP_TO_EDGE;
        // No border colour is set on the sampler, so GL's default applies, black with zero alpha.
        case kAddressBorder:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
        }
    };
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap(st[static_cast<int>(SamplerState::kAddressU)]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap(st[static_cast<int>(SamplerState::kAddressV)]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, wrap(st[static_cast<int>(SamplerState::kAddressW)]));
    // The bias is kept in the state table as the bit pattern of a float, like the fog distances,
    // and must be turned back rather than converted as a number.
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, BitsFloat(st[static_cast<int>(SamplerState::kMipLodBias)]));
    samplers[key] = s;
    return s;
}

// Like Vao, with a second buffer binding for the world matrices. It has its own map because the
// extra attributes and the divisor would disturb ordinary draws of the same format.
GLuint Device::Impl::InstanceVao(uint32_t fvf) {
    auto it = instanceVaos.find(fvf);
    if (it != instanceVaos.end())
        return it->second;
    // The vertex attributes of the format, and the world rows from binding 1, one per copy.
    GLuint vao = 0;
    glCreateVertexArrays(1, &vao);
    DescribeVertex(vao, fvf);
    // A matrix fills four attributes of four floats, one per row, at byte offsets 0, 16, 32 and 48
    // of its 64 bytes.
    for (GLuint row = 0; row < 4; ++row) {
        glEnableVertexArrayAttrib(vao, kAttrWorldRow0 + row);
        glVertexArrayAttribFormat(vao, kAttrWorldRow0 + row, 4, GL_FLOAT, GL_FALSE, row * 16);
        glVertexArrayAttribBinding(vao, kAttrWorldRow0 + row, 1);
    }
    // Binding 1 moves on once per copy instead of once per vertex, so all vertices of a copy see
    // the same matrix.
    glVertexArrayBindingDivisor(vao, 1, 1);
    instanceVaos[fvf] = vao;
    return vao;
}

// Turns a vertex format into attribute offsets by walking the fields in their memory order. The
// running offset makes the order of the tests below part of the format: position, diffuse colour
// and one texture pair land at 0, 12 and 16. Attributes outside the format stay disabled.
void Device::Impl::DescribeVertex(GLuint vao, uint32_t fvf) {
    GLuint off = 0;
    auto attr = [&](GLuint slot, GLint size, GLenum type, GLboolean norm, GLuint bytes) {
        glEnableVertexArrayAttrib(vao, slot);
        glVertexArrayAttribFormat(vao, slot, size, type, norm, off);
        glVertexArrayAttribBinding(vao, slot, 0);
        off += bytes;
    };
    if (fvf & kFvfXyzrhw)
        attr(kAttrPosition, 4, GL_FLOAT, GL_FALSE, 16);
    else if (fvf & kFvfXyz)
        attr(kAttrPosition, 3, GL_FLOAT, GL_FALSE, 12);
    if (fvf & kFvfNormal)
        attr(kAttrNormal, 3, GL_FLOAT, GL_FALSE, 12);
    if (fvf & kFvfDiffuse)
        attr(kAttrDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    if (fvf & kFvfSpecular)
        attr(kAttrSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    if (fvf & (kFvfTex1 | kFvfTex2))
        attr(kAttrTex0, 2, GL_FLOAT, GL_FALSE, 8);
    if (fvf & kFvfTex2)
        attr(kAttrTex1, 2, GL_FLOAT, GL_FALSE, 8);
}

// The vertex array of a format, made on first use. Submit attaches the vertex buffer and, for
// indexed draws, the index buffer to it.
GLuint Device::Impl::Vao(uint32_t fvf) {
    auto it = vaos.find(fvf);
    if (it != vaos.end())
        return it->second;
    GLuint vao = 0;
    glCreateVertexArrays(1, &vao);
    DescribeVertex(vao, fvf);
    vaos[fvf] = vao;
    return vao;
}

// Copies caller data into a streaming buffer and returns the byte offset it landed at. Draws may
// still be reading earlier parts, so the head moves forward only, and when the end is reached the
// old contents are given up as a whole rather than overwritten. A draw that uses streamed data
// must therefore reach GL before the next write of the same kind.
size_t Device::Impl::StreamWrite(bool index, const void* data, size_t bytes) {
    GLuint& buf = index ? streamIbo : streamVbo;
    size_t& size = index ? streamIboSize : streamVboSize;
    size_t& head = index ? streamIboHead : streamVboHead;
    if (bytes > size) {
        // Grow: a new store, so draws still queued keep the old one.
        size = std::max(bytes, size * 2);
        glNamedBufferData(buf, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
        head = 0;
    }
    // Round up to a multiple of 16, so 100 becomes 112. DrawIndexedUp depends on this when it
    // turns the offset into an index number, since 16 divides evenly by 2 and by 4.
    head = (head + 15) & ~size_t(15);
    if (head + bytes > size) {
        // Orphan the store; writes into a fresh store need no wait for the GPU.
        glInvalidateBufferData(buf);
        head = 0;
    }
    glNamedBufferSubData(buf, static_cast<GLintptr>(head), static_cast<GLsizeiptr>(bytes), data);
    const size_t at = head;
    head += bytes;
    return at;
}

Device::Device() : impl_(std::make_unique<Impl>()) {}

// Asked by the creation methods and the texture uploads, which then fail with null or false. The
// message is printed only the first time, however many calls are refused.
bool Device::OnDeviceThread() const {
    if (std::this_thread::get_id() == impl_->owner)
        return true;
    // OpenGL belongs to the main thread; loader threads hand their pixels and vertices over instead.
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "gfx: device objects can only be made on the main thread\n");
    }
    return false;
}

// Makes the context, sets the GL state that stays fixed for the device's life, then builds the
// back buffer and resets the states. Returns null if the context, the GL version or the back
// buffer cannot be had; in the last case the half-built device's destructor frees what exists,
// including the context.
std::unique_ptr<Device> Device::Create(window::Window& window, bool fullScreen) {
    KeepFreedMemory();
    SDL_GLContext ctx = SDL_GL_CreateContext(window.Native());
    if (!ctx)
        return nullptr;
    // The library reports the version as ten times the major number plus the minor, so 4.5 is 45.
    // The code below depends on that version for glClipControl and the calls that take an object
    // name without binding it.
    if (epoxy_gl_version() < 45) {
        SDL_GL_DeleteContext(ctx);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    // Direct3D's conventions: clip z from 0 to w, and the top row of a picture first in memory.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // The scissor stays on because PrepareDraw sets it to the viewport, and glClear obeys the
    // scissor but not the viewport. Without it Clear would wipe the whole target.
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Rows are packed without padding. With GL's default of 4 bytes, a one-byte-per-pixel texture
    // whose width is no multiple of 4 would be read askew.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::unique_ptr<Device> d(new Device());
    Impl& im = *d->impl_;
    im.window = &window;
    im.context = ctx;
    glCreateBuffers(1, &im.streamVbo);
    glCreateBuffers(1, &im.streamIbo);
    im.streamVboSize = kStreamVertexBytes;
    im.streamIboSize = kStreamIndexBytes;
    glNamedBufferData(im.streamVbo, static_cast<GLsizeiptr>(im.streamVboSize), nullptr, GL_STREAM_DRAW);
    glNamedBufferData(im.streamIbo, static_cast<GLsizeiptr>(im.streamIboSize), nullptr, GL_STREAM_DRAW);
    int w = 0, h = 0;
    // Measured before the window goes full screen below, which is what keeps the asked size for
    // the back buffer.
    SDL_GL_GetDrawableSize(window.Native(), &w, &h);
    if (fullScreen) {
        // The back buffer keeps the asked size and Present scales it to the screen: no display mode change.
        im.fullScreen = true;
        im.fixedWidth = std::max(w, 1);
        im.fixedHeight = std::max(h, 1);
        SDL_SetWindowFullscreen(window.Native(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    im.backColour = d->CreateTexture(std::max(w, 1), std::max(h, 1), 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    im.backDepth = d->CreateDepthSurface(std::max(w, 1), std::max(h, 1));
    if (!im.backColour || !im.backDepth)
        return nullptr;
    // Must come after the back buffer exists, since ResetStates makes it the render target and
    // takes the viewport from its size.
    d->ResetStates();
    LiveDevices().push_back(d.get());
    return d;
}

// Frees the GL objects while the context still exists and deletes the context last. The waiting
// draw is dropped first so that destroying the back buffer does not send it.
Device::~Device() {
    Impl& im = *impl_;
    im.waiting.active = false;
    im.backColour.reset();
    im.backDepth.reset();
    // Resources that outlive the device give their GL names up now and never touch GL again.
    for (GpuTexture* t : im.textures) {
        glDeleteTextures(1, &t->name_);
        t->device_ = nullptr;
    }
    for (DepthSurface* s : im.depths) {
        glDeleteRenderbuffers(1, &s->name_);
        s->device_ = nullptr;
    }
    for (VertexBuffer* b : im.vertexBuffers) {
        glDeleteBuffers(1, &b->name_);
        b->device_ = nullptr;
    }
    for (IndexBuffer* b : im.indexBuffers) {
        glDeleteBuffers(1, &b->name_);
        b->device_ = nullptr;
    }
    for (auto& [key, fbo] : im.fbos)
        glDeleteFramebuffers(1, &fbo);
    for (auto& [key, vao] : im.vaos)
        glDeleteVertexArrays(1, &vao);
    for (auto& [key, vao] : im.instanceVaos)
        glDeleteVertexArrays(1, &vao);
    for (auto& [key, p] : im.programs)
        glDeleteProgram(p.program);
    for (auto& [key, s] : im.samplers)
        glDeleteSamplers(1, &s);
    glDeleteBuffers(1, &im.streamVbo);
    glDeleteBuffers(1, &im.streamIbo);
    auto& live = LiveDevices();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (im.context)
        SDL_GL_DeleteContext(im.context);
    // Deleting a context leaves none current. The newest remaining device gets its own back, so
    // that its calls which do not pass through PrepareDraw still have a context.
    if (!live.empty())
        SDL_GL_MakeCurrent(live.back()->impl_->window->Native(), live.back()->impl_->context);
}

// Puts the tables to their starting values directly, without the setters, so queued drawing is not
// flushed on the way. The back buffer and its depth surface must exist. Textures, streams, indices
// and the program hook are let go but not destroyed.
void Device::ResetStates() {
    auto rs = [&](RenderState s, uint32_t v) { renderStates_[static_cast<int>(s)] = v; };
    rs(RenderState::kZEnable, 1);
    rs(RenderState::kZWriteEnable, 1);
    rs(RenderState::kZFunc, kCmpLessEqual);
    rs(RenderState::kAlphaBlendEnable, 0);
    rs(RenderState::kSrcBlend, kBlendOne);
    rs(RenderState::kDestBlend, kBlendZero);
    rs(RenderState::kBlendOp, kBlendOpAdd);
    rs(RenderState::kCullMode, kCullCcw);
    rs(RenderState::kLighting, 1);
    rs(RenderState::kSpecularEnable, 0);
    rs(RenderState::kNormalizeNormals, 0);
    rs(RenderState::kShadeMode, kShadeGouraud);
    rs(RenderState::kFogEnable, 0);
    rs(RenderState::kFogColor, 0);
    // Fog distances are stored as the bits of a float because the state table holds 32-bit
    // integers.
    rs(RenderState::kFogStart, FloatBits(0.0f));
    rs(RenderState::kFogEnd, FloatBits(1.0f));
    rs(RenderState::kFogVertexMode, kFogNone);
    rs(RenderState::kFogTableMode, kFogNone);
    rs(RenderState::kRangeFogEnable, 0);
    rs(RenderState::kStencilEnable, 0);
    rs(RenderState::kStencilFunc, kCmpAlways);
    rs(RenderState::kStencilRef, 0);
    rs(RenderState::kStencilMask, 0xFFFFFFFF);
    rs(RenderState::kStencilWriteMask, 0xFFFFFFFF);
    rs(RenderState::kStencilFail, kStencilKeep);
    rs(RenderState::kStencilZFail, kStencilKeep);
    rs(RenderState::kStencilPass, kStencilKeep);
    rs(RenderState::kAlphaTestEnable, 0);
    rs(RenderState::kAlphaRef, 0);
    rs(RenderState::kAlphaFunc, kCmpAlways);
    rs(RenderState::kAmbient, 0);
    rs(RenderState::kColorVertex, 1);
    rs(RenderState::kColorWriteEnable, 0xF);
    for (int s = 0; s < kMaxStages; ++s) {
        uint32_t* st = stageStates_[s];
        // Stage 0 shows its texture multiplied by the current colour, with alpha from the texture
        // alone. The others start disabled, and a disabled colour operation ends the chain in
        // UseProgramForDraw.
        st[static_cast<int>(StageState::kColorOp)] = s == 0 ? kOpModulate : kOpDisable;
        st[static_cast<int>(StageState::kColorArg1)] = kArgTexture;
        st[static_cast<int>(StageState::kColorArg2)] = kArgCurrent;
        st[static_cast<int>(StageState::kAlphaOp)] = s == 0 ? kOpSelectArg1 : kOpDisable;
        st[static_cast<int>(StageState::kAlphaArg1)] = kArgTexture;
        st[static_cast<int>(StageState::kAlphaArg2)] = kArgCurrent;
        st[static_cast<int>(StageState::kTransformFlags)] = kTexTransformOff;
    }
    for (auto& st : samplerStates_) {
        st[static_cast<int>(SamplerState::kMinFilter)] = kFilterPoint;
        st[static_cast<int>(SamplerState::kMagFilter)] = kFilterPoint;
        st[static_cast<int>(SamplerState::kMipFilter)] = kFilterNone;
        st[static_cast<int>(SamplerState::kAddressU)] = kAddressWrap;
        st[static_cast<int>(SamplerState::kAddressV)] = kAddressWrap;
        st[static_cast<int>(SamplerState::kAddressW)] = kAddressWrap;
        st[static_cast<int>(SamplerState::kMipLodBias)] = FloatBits(0.0f);
    }
    for (auto& t : textures_)
        t = nullptr;
    for (auto& m : transforms_)
        m = math::Matrix();
    for (int i = 0; i < kMaxLights; ++i) {
        lights_[i] = Light();
        lightOn_[i] = false;
    }
    material_ = Material();
    fvf_ = 0;
    Impl& im = *impl_;
    // A draw still waiting belongs to the frame the reset threw away.
    im.waiting.active = false;
    im.hookProgram = 0;
    im.hook = nullptr;
    im.stream = nullptr;
    im.indices = nullptr;
    im.statesDirty = true;
    // Values were changed without the setters, so the counts are raised here for all groups; the
    // programs built before the reset then receive the new values at their next draw.
    for (uint32_t& v : im.versions)
        ++v;
    target_ = im.backColour.get();
    depth_ = im.backDepth.get();
    viewport_ = Viewport{0, 0, target_->Width(), target_->Height(), 0, 1};
    im.targetDirty = true;
}

// Refuses a second scene inside an open one and a device that is not ready. A refusal changes
// nothing, so sceneCount_ counts only scenes that were really opened.
bool Device::BeginScene() {
    if (impl_->inScene || impl_->level != CooperativeLevel::kOk)
        return false;
    impl_->inScene = true;
    ++sceneCount_;
    return true;
}

void Device::EndScene() {
    FlushPending();
    impl_->inScene = false;
}

// Plays the losing of a full-screen device, as the window's state demands it: minimised gives
// kLost, restored gives kNotReset, and a successful Reset returns to kOk. Called by
// TestCooperativeLevel, Reset and Present; a device in a window is not affected.
void Device::FollowWindowState() const {
    Impl& im = *impl_;
    if (!im.fullScreen)
        return;
    const bool minimised = im.minimisedForTest >= 0 ? im.minimisedForTest != 0
                                                    : (SDL_GetWindowFlags(im.window->Native()) & SDL_WINDOW_MINIMIZED);
    if (minimised) {
        im.level = CooperativeLevel::kLost;
        im.lostByWindow = true;
    } else if (im.level == CooperativeLevel::kLost && im.lostByWindow) {
        im.level = CooperativeLevel::kNotReset;
    }
}

CooperativeLevel Device::TestCooperativeLevel() const {
    FollowWindowState();
    return impl_->level;
}

// Takes effect the next time FollowWindowState runs, and only for a full-screen device. A negative
// state hands the decision back to the real window.
void Device::TestSetWindowMinimised(int state) {
    impl_->minimisedForTest = state;
}

void Device::TestLoseDevice() {
    impl_->level = CooperativeLevel::kLost;
}

// Moves a lost device one step on, to where Reset may succeed. In other conditions it does
// nothing, so a working device is not disturbed.
void Device::TestMakeResettable() {
    if (impl_->level == CooperativeLevel::kLost)
        impl_->level = CooperativeLevel::kNotReset;
}

// Makes the next count calls of Reset return the given error. Calls refused because the device is
// still lost do not use the count up, as Reset tests for that first.
void Device::TestFailNextResets(int count, ResetResult error) {
    impl_->failResets = count;
    impl_->failError = error;
}

// Rebuilds the back buffer at the present size and returns to the starting states. Textures and
// buffers made by the caller survive, but have to be set again because ResetStates unbinds them. A
// failure leaves the level as it was, so the caller can try again.
ResetResult Device::Reset() {
    Impl& im = *impl_;
    FollowWindowState();
    if (im.level == CooperativeLevel::kLost)
        return ResetResult::kDeviceLost;
    if (im.failResets > 0) {
        --im.failResets;
        return im.failError;
    }
    int w = im.fixedWidth, h = im.fixedHeight;
    if (!im.fullScreen)
        SDL_GL_GetDrawableSize(im.window->Native(), &w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The old surfaces go before the new ones are made, so both need not fit in video memory at
    // once. Their destructors also remove the cached framebuffers that use them.
    im.backColour.reset();
    im.backDepth.reset();
    im.backColour = CreateTexture(w, h, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    im.backDepth = CreateDepthSurface(w, h);
    if (!im.backColour || !im.backDepth)
        return ResetResult::kOutOfVideoMemory;
    im.inScene = false;
    // What was queued before the reset is dropped, not drawn: it belongs to the old back buffer
    // and the old states.
    pending_ = nullptr;
    ResetStates();
    im.level = CooperativeLevel::kOk;
    im.lostByWindow = false;
    return ResetResult::kOk;
}

// Clears the chosen buffers inside the viewport. glClear obeys the write masks, so each mask is
// opened for the buffer it guards, whatever the render states say; the cache is then marked
// invalid so the next draw sends the wanted masks again.
void Device::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    FlushPending();
    PrepareDraw(); // binds the target and the scissor of the viewport
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kClearZBuffer) && depth_) {
        glClearDepthf(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) && depth_) {
        // The depth surfaces have 8 stencil bits, hence the low byte only.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
    impl_->statesDirty = true; // the masks above
    impl_->appliedValid = false;
}

// Shows the back buffer in the device's window or in another one given by the caller, stretched to
// that window's size. The context moves to the other window for the copy and returns afterwards. A
// device that is not ready shows nothing and reports the loss.
PresentResult Device::Present(window::Window* target) {
    FlushPending();
    Impl& im = *impl_;
    FollowWindowState();
    if (im.level != CooperativeLevel::kOk)
        return PresentResult::kDeviceLost;
    window::Window* w = target ? target : im.window;
    if (w != im.window && SDL_GL_MakeCurrent(w->Native(), im.context) != 0)
        return PresentResult::kOk;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(w->Native(), &ww, &wh);
    GLuint src = 0;
    // The same key PrepareDraw uses for this texture without depth, so both share one framebuffer
    // and Forget removes it with the texture.
    auto it = im.fbos.find({im.backColour->name_, 0u});
    if (it == im.fbos.end()) {
        glCreateFramebuffers(1, &src);
        glNamedFramebufferTexture(src, GL_COLOR_ATTACHMENT0, im.backColour->name_, 0);
        im.fbos[{im.backColour->name_, 0u}] = src;
    } else {
        src = it->second;
    }
    // The blit obeys the scissor, which still holds the last viewport; left on, it would cut the
    // picture in the window.
    glDisable(GL_SCISSOR_TEST);
    // The back buffer holds its top row first; the window's framebuffer starts at the bottom.
    glBlitNamedFramebuffer(src, 0, 0, 0, im.backColour->Width(), im.backColour->Height(), 0, wh, ww, 0,
                           GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(w->Native());
    if (w != im.window)
        SDL_GL_MakeCurrent(im.window->Native(), im.context);
    // Makes the next draw bind its framebuffer and set viewport and scissor anew instead of
    // relying on what was bound before the window was shown.
    im.boundFbo = ~0u;
    im.targetDirty = true;
    return PresentResult::kOk;
}

// Slots 0 to 2 hold world, view and projection, slots 3 and 4 the texture matrices. The two kinds
// count in separate groups, so moving a texture does not recompute the inverse matrices of
// DeviceDerived::Update. Equal values are not detected: each call flushes.
void Device::SetTransform(TransformType type, const math::Matrix& m) {
    FlushPending();
    const int i = static_cast<int>(type);
    if (i < 0 || i >= 5)
        return;
    transforms_[i] = m;
    ++impl_->versions[type == TransformType::kTexture0 || type == TransformType::kTexture1 ? kGroupTexMatrix
                                                                                           : kGroupTransform];
}

const math::Matrix& Device::GetTransform(TransformType type) const {
    const int i = std::clamp(static_cast<int>(type), 0, 4);
    return transforms_[i];
}

void Device::SetRenderState(RenderState state, uint32_t value) {
    const int i = static_cast<int>(state);
    // Setting the value already held returns before the flush, so repeated settings do not split a
    // batch or stop a waiting draw from being joined.
    if (i < 0 || i >= static_cast<int>(RenderState::kCount) || renderStates_[i] == value)
        return;
    FlushPending();
    renderStates_[i] = value;
    impl_->statesDirty = true;
    // These five states reach the shader as uniforms. The others become GL state in
    // ApplyRenderStates or choose the shader variant in UseProgramForDraw, and need no count.
    if (state == RenderState::kAmbient || state == RenderState::kFogColor || state == RenderState::kFogStart ||
        state == RenderState::kFogEnd || state == RenderState::kAlphaRef)
        ++impl_->versions[kGroupMisc];
}

uint32_t Device::GetRenderState(RenderState state) const {
    const int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(RenderState::kCount) ? renderStates_[i] : 0;
}

namespace {

// The entry of a state table, or null when the row or the state lies outside it.
template <typename T, size_t Rows, size_t Cols> T* Slot(T (&table)[Rows][Cols], int row, int col) {
    // The table's own dimensions are the limits, so the callers need no checks beyond the null
    // test. T is deduced with const for the reading methods.
    if (row < 0 || row >= static_cast<int>(Rows) || col < 0 || col >= static_cast<int>(Cols))
        return nullptr;
    return &table[row][col];
}

} // namespace

void Device::SetTextureStageState(int stage, StageState state, uint32_t value) {
    uint32_t* v = Slot(stageStates_, stage, static_cast<int>(state));
    if (!v || *v == value)
        return;
    // Drawing already asked for must go out with the old value, so the flush comes before the
    // write. The other setters keep the same order.
    FlushPending();
    *v = value;
}

uint32_t Device::GetTextureStageState(int stage, StageState state) const {
    const uint32_t* v = Slot(stageStates_, stage, static_cast<int>(state));
    return v ? *v : 0;
}

void Device::SetSamplerState(int sampler, SamplerState state, uint32_t value) {
    uint32_t* v = Slot(samplerStates_, sampler, static_cast<int>(state));
    if (!v || *v == value)
        return;
    FlushPending();
    *v = value;
}

uint32_t Device::GetSamplerState(int sampler, SamplerState state) const {
    const uint32_t* v = Slot(samplerStates_, sampler, static_cast<int>(state));
    return v ? *v : 0;
}

// Stores the pointer without taking ownership; Forget clears the slot when the texture is
// destroyed. The GL binding happens in UseProgramForDraw, and only for a stage that uses its
// texture.
void Device::SetTexture(int stage, GpuTexture* texture) {
    if (stage < 0 || stage >= kMaxSamplers || textures_[stage] == texture)
        return;
    FlushPending();
    textures_[stage] = texture;
}

GpuTexture* Device::GetTexture(int stage) const {
    return stage >= 0 && stage < kMaxSamplers ? textures_[stage] : nullptr;
}

void Device::SetLight(int index, const Light& light) {
    if (index < 0 || index >= kMaxLights)
        return;
    FlushPending();
    lights_[index] = light;
    ++impl_->versions[kGroupLight];
}

const Light& Device::GetLight(int index) const {
    return lights_[std::clamp(index, 0, kMaxLights - 1)];
}

void Device::LightEnable(int index, bool enable) {
    if (index < 0 || index >= kMaxLights || lightOn_[index] == enable)
        return;
    FlushPending();
    lightOn_[index] = enable;
    ++impl_->versions[kGroupLight];
}

void Device::SetMaterial(const Material& material) {
    // Compared byte by byte. Two equal materials with different padding bytes would merely count
    // as a change, costing an upload and not a wrong picture.
    if (std::memcmp(&material, &material_, sizeof material) == 0)
        return;
    FlushPending();
    material_ = material;
    ++impl_->versions[kGroupMaterial];
}

// The format decides the vertex layout, the shader variant and, when no stride was given, the
// stride, so a real change first sends what was queued under the old one.
void Device::SetFvf(uint32_t fvf) {
    if (fvf != fvf_)
        FlushPending();
    fvf_ = fvf;
}

void Device::SetProgramHook(unsigned program, ProgramHook* hook) {
    // The waiting draw keeps its program bound: it is issued only when a draw with another program comes.
    FlushBatch();
    impl_->hookProgram = program;
    impl_->hook = program ? hook : nullptr;
}

// Puts a texture and its sampler on a unit, skipping whatever is already there. A null texture
// unbinds the unit's texture; the sampler is still set.
void Device::BindTextureUnit(int unit, GpuTexture* texture, const uint32_t* samplerStates) {
    Impl& im = *impl_;
    if (unit < 0 || unit >= 16)
        return;
    const GLuint name = texture ? texture->name_ : 0;
    if (im.boundTex[unit] != name) {
        glBindTextureUnit(static_cast<GLuint>(unit), name);
        im.boundTex[unit] = name;
    }
    const GLuint s = im.Sampler(samplerStates);
    if (im.boundSampler[unit] != s) {
        glBindSampler(static_cast<GLuint>(unit), s);
        im.boundSampler[unit] = s;
    }
}

namespace {

// The GL render state of the device's states; only the groups that differ from what GL holds are sent.
void ApplyRenderStates(const uint32_t* rs, uint32_t* applied, bool* valid) {
    auto get = [&](RenderState s) { return rs[static_cast<int>(s)]; };
    auto changed = [&](std::initializer_list<RenderState> group) {
        // When GL's state is unknown each group counts as changed, so everything is sent once and
        // the comparison can be relied on again afterwards.
        if (!*valid)
            return true;
        for (RenderState s : group)
            if (rs[static_cast<int>(s)] != applied[static_cast<int>(s)])
                return true;
        return false;
    };
    // Each group lists its enabling switch beside its details. While a feature is off its details
    // are recorded as applied without being sent; turning it on changes the switch, and the whole
    // group is sent then.
    if (changed({RenderState::kZEnable, RenderState::kZFunc})) {
        if (get(RenderState::kZEnable)) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GlCompare(get(RenderState::kZFunc)));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
    if (changed({RenderState::kZWriteEnable}))
        glDepthMask(get(RenderState::kZWriteEnable) ? GL_TRUE : GL_FALSE);
    if (changed(
            {RenderState::kAlphaBlendEnable, RenderState::kSrcBlend, RenderState::kDestBlend, RenderState::kBlendOp})) {
        if (get(RenderState::kAlphaBlendEnable)) {
            glEnable(GL_BLEND);
            glBlendFunc(GlBlend(get(RenderState::kSrcBlend)), GlBlend(get(RenderState::kDestBlend)));
            glBlendEquation(GlBlendOp(get(RenderState::kBlendOp)));
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (changed({RenderState::kCullMode})) {
        // Screen rows run downward, so a clockwise face on screen is counter-clockwise to OpenGL's winding test.
        glFrontFace(GL_CW);
        switch (get(RenderState::kCullMode)) {
        case kCullCw:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case kCullCcw:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        default:
            glDisable(GL_CULL_FACE);
            break;
        }
    }
    if (changed({RenderState::kStencilEnable, RenderState::kStencilFunc, RenderState::kStencilRef,
                 RenderState::kStencilMask, RenderState::kStencilFail, RenderState::kStencilZFail,
                 RenderState::kStencilPass, RenderState::kStencilWriteMask})) {
        if (get(RenderState::kStencilEnable)) {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GlCompare(get(RenderState::kStencilFunc)), static_cast<GLint>(get(RenderState::kStencilRef)),
                          get(RenderState::kStencilMask));
            glStencilOp(GlStencilOp(get(RenderState::kStencilFail)), GlStencilOp(get(RenderState::kStencilZFail)),
                        GlStencilOp(get(RenderState::kStencilPass)));
            glStencilMask(get(RenderState::kStencilWriteMask));
        } else {
            glDisable(GL_STENCIL_TEST);
        }
    }
    if (changed({RenderState::kColorWriteEnable})) {
        const uint32_t cw = get(RenderState::kColorWriteEnable);
        // One bit per channel, from bit 0 upwards: red, green, blue, alpha. A value of 0x7 writes
        // the colours and leaves alpha as it is.
        glColorMask(cw & 1, (cw >> 1) & 1, (cw >> 2) & 1, (cw >> 3) & 1);
    }
    std::copy(rs, rs + static_cast<int>(RenderState::kCount), applied);
    *valid = true;
}

void Colour4(const ColorValue& c, float* out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Splits 0xAARRGGBB into red, green, blue, alpha from 0 to 1, the order the shaders' colour
// uniforms take: 0xFF800000 gives about 0.502, 0, 0, 1.
void ArgbTo4(uint32_t argb, float* out) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

} // namespace

// Brings GL in line with the device's target, viewport and render states. Run before a submitted
// draw and before Clear; the two dirty flags make it nearly free when nothing changed. It must
// follow the issue of a waiting draw, which would otherwise be drawn with the new state.
void Device::PrepareDraw() {
    Impl& im = *impl_;
    // With several devices on a thread another one's context may be current, and GL calls would
    // then go to that device.
    if (SDL_GL_GetCurrentContext() != im.context)
        SDL_GL_MakeCurrent(im.window->Native(), im.context);
    if (im.targetDirty) {
        const GLuint colour = target_ ? target_->name_ : 0;
        // A depth surface smaller than the target would cut drawing down to its size; the target goes without.
        const bool depthFits =
            depth_ && (!target_ || (depth_->Width() >= target_->Width() && depth_->Height() >= target_->Height()));
        const GLuint depth = depthFits ? depth_->name_ : 0;
        GLuint fbo = 0;
        auto it = im.fbos.find({colour, depth});
        if (it != im.fbos.end()) {
            fbo = it->second;
        } else {
            glCreateFramebuffers(1, &fbo);
            if (colour)
                glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, colour, 0);
            if (depth)
                glNamedFramebufferRenderbuffer(fbo, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
            im.fbos[{colour, depth}] = fbo;
        }
        if (fbo != im.boundFbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            im.boundFbo = fbo;
        }
        glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glDepthRangef(viewport_.minZ, viewport_.maxZ);
        im.targetDirty = false;
    }
    if (im.statesDirty) {
        ApplyRenderStates(renderStates_, im.appliedStates, &im.appliedValid);
        im.statesDirty = false;
    }
}

namespace {

// Pointers to the device's own state, gathered for one UploadFf call and not kept after it.
struct FfUpload {
    const math::Matrix* transforms;
    const Light* light; // null when no light is on
    const Material* material;
    const uint32_t* rs;
    const Viewport* viewport;
};

} // namespace

// Where a draw takes its vertices (and indices) from.
struct Device::DrawSource {
    GLuint vertices = 0;
    size_t offset = 0;
    int stride = 0;
    GLuint indices = 0; // 0: not indexed
    bool wide = false;
};

// Draws from caller memory: the vertices are copied to the streaming buffer, so the caller may
// reuse the memory on return. A stride of 0 or less means the packed size of the current format.
void Device::DrawUp(PrimitiveType type, int primitiveCount, const void* vertices, int stride) {
    FlushPending(); // a sprite batch still waiting was asked for first
    const int count = VertexCount(type, primitiveCount);
    stride = stride > 0 ? stride : FvfStride(fvf_);
    if (count <= 0 || !vertices || stride <= 0 || impl_->level != CooperativeLevel::kOk)
        return;
    Impl& im = *impl_;
    DrawSource src;
    src.offset = im.StreamWrite(false, vertices, static_cast<size_t>(count) * static_cast<size_t>(stride));
    src.vertices = im.streamVbo;
    src.stride = stride;
    Submit(type, primitiveCount, src, 0, 0);
}

void Device::DrawIndexedUp(PrimitiveType type, int vertexCount, int primitiveCount, const void* indices, bool indices32,
                           const void* vertices, int stride) {
    FlushPending(); // a sprite batch still waiting was asked for first
    const int count = VertexCount(type, primitiveCount);
    stride = stride > 0 ? stride : FvfStride(fvf_);
    if (count <= 0 || vertexCount <= 0 || !vertices || !indices || stride <= 0 || impl_->level != CooperativeLevel::kOk)
        return;
    Impl& im = *impl_;
    const size_t indexSize = indices32 ? 4 : 2;
    DrawSource src;
    src.offset = im.StreamWrite(false, vertices, static_cast<size_t>(vertexCount) * static_cast<size_t>(stride));
    src.vertices = im.streamVbo;
    src.stride = stride;
    const size_t at = im.StreamWrite(true, indices, static_cast<size_t>(count) * indexSize);
    src.indices = im.streamIbo;
    src.wide = indices32;
    // The start is passed in indices, not bytes: an offset of 96 is index 48 with 16-bit indices
    // and 24 with 32-bit ones. The stream's 16-byte steps keep the division exact. The indices
    // count from the first copied vertex, so the base vertex is 0.
    Submit(type, primitiveCount, src, static_cast<int>(at / indexSize), 0);
}

bool Device::HasWaitingDraw() const {
    return impl_->waiting.active;
}

// Sends the waiting draw with the vertex array, program and states its Submit left bound. Anything
// that changes those must therefore call this first, directly or through a flush. An index
// position of 36 becomes byte 72 for 16-bit indices.
void Device::IssueWaitingDraw() {
    Impl::WaitingDraw& w = impl_->waiting;
    if (!w.active)
        return;
    w.active = false;
    const uintptr_t at = static_cast<uintptr_t>(w.first) * (w.wide ? 4 : 2);
    glDrawElementsBaseVertex(w.mode, w.count, w.wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(at), w.baseVertex);
}

// Lengthens the waiting draw if this one continues it exactly in the index buffer. With 36 indices
// waiting from 0, a draw of 6 from 36 makes one draw of 42; one that starts at 40 is refused and
// goes through Submit. A joined draw adds its triangles to primitiveCount_ but does not raise
// drawCount_.
bool Device::JoinWaitingDraw(PrimitiveType type, int first, int count, int baseVertex) {
    Impl& im = *impl_;
    const Impl::WaitingDraw& w = im.waiting;
    // Any state change since the waiting draw was set up has issued it already, so only what the draw itself
    // names is compared; strips and fans cannot be joined.
    if (!w.active || type != PrimitiveType::kTriangleList || w.mode != GL_TRIANGLES || !im.stream || !im.indices ||
        w.vertices != im.stream->name_ || w.offset != im.streamOffset ||
        w.stride != (im.streamStride > 0 ? im.streamStride : FvfStride(fvf_)) || w.indices != im.indices->name_ ||
        w.wide != im.indices->wide_ || w.baseVertex != baseVertex || w.first + w.count != first ||
        w.program != im.hookProgram)
        return false;
    im.waiting.count += count;
    primitiveCount_ += static_cast<uint64_t>(count / 3);
    return true;
}

// The common end of the draws without instances: set the state, attach the buffers, choose the
// program, then draw or put the draw on hold. The waiting draw goes first because the steps after
// it change the bindings it depends on.
void Device::Submit(PrimitiveType type, int primitiveCount, const DrawSource& src, int first, int baseVertex) {
    Impl& im = *impl_;
    IssueWaitingDraw();
    PrepareDraw();
    const GLuint vao = im.Vao(fvf_);
    Impl::StreamBinding& bound = im.vaoStreams[vao];
    // The buffer is part of the vertex array's state, so it is compared per vertex array and
    // attached again only when buffer, offset or stride differ.
    if (bound.buffer != src.vertices || bound.offset != src.offset || bound.stride != src.stride) {
        glVertexArrayVertexBuffer(vao, 0, src.vertices, static_cast<GLintptr>(src.offset), src.stride);
        bound = {src.vertices, src.offset, src.stride};
    }
    if (src.indices)
        im.BindElements(vao, src.indices);
    im.BindVao(vao);
    // Without a usable shader the draw is dropped before it is counted.
    if (!UseProgramForDraw())
        return;
    const int count = VertexCount(type, primitiveCount);
    ++drawCount_;
    primitiveCount_ += static_cast<uint64_t>(primitiveCount);
    // Only draws with indices from a caller's buffer wait. Streamed indices go out at once, since
    // the next StreamWrite might discard the store they lie in.
    if (src.indices && src.indices != im.streamIbo) {
        // Drawn when the next draw does not continue it.
        im.waiting = Impl::WaitingDraw{true,       GlPrimitive(type), src.vertices,  src.offset,
                                       src.stride, src.indices,       src.wide,      first,
                                       count,      baseVertex,        im.hookProgram};
        return;
    }
    if (src.indices) {
        const uintptr_t at = static_cast<uintptr_t>(first) * (src.wide ? 4 : 2);
        glDrawElementsBaseVertex(GlPrimitive(type), count, src.wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(at), baseVertex);
    } else {
        glDrawArrays(GlPrimitive(type), first, count);
    }
}

namespace {

// Uploads the groups of the emulation's uniforms that changed since this program last saw them.
void UploadFf(FfProgram& p, const uint32_t* versions, const FfUpload& u, Device::Impl& im);

} // namespace

struct DeviceDerived {
    static void Update(Device::Impl& im, const math::Matrix* t);
};

namespace {

// Each block compares one group's count, sends the group and records the count. The values go to
// the named program, so it need not be bound. The transform group is absent because
// UseProgramForDraw sends it, and only for vertices that are still to be transformed.
void UploadFf(FfProgram& p, const uint32_t* versions, const FfUpload& u, Device::Impl& im) {
    (void)im;
    GLuint prog = p.program;
    auto loc = [&](UniformSlot s) { return p.loc[s]; };
    if (p.uploaded[kGroupViewport] != versions[kGroupViewport]) {
        glProgramUniform4f(prog, loc(kUViewport), static_cast<float>(u.viewport->x), static_cast<float>(u.viewport->y),
                           static_cast<float>(std::max(u.viewport->width, 1)),
                           static_cast<float>(std::max(u.viewport->height, 1)));
        p.uploaded[kGroupViewport] = versions[kGroupViewport];
    }
    if (p.uploaded[kGroupLight] != versions[kGroupLight]) {
        float c[4];
        glProgramUniform1i(prog, loc(kULightOn), u.light ? 1 : 0);
        // With no light on, only the switch is sent. Turning a light on raises the group's count,
        // so the remaining values follow then.
        if (u.light) {
            math::Vec3 d = u.light->direction;
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (len > 0)
                d = {d.x / len, d.y / len, d.z / len};
            // Sent reversed, pointing towards the light, and at unit length: a direction of (0,
            // -2, 0) arrives as (0, 1, 0). A zero direction cannot be normalised and is sent as
            // zero.
            glProgramUniform3f(prog, loc(kULightDir), -d.x, -d.y, -d.z);
            Colour4(u.light->diffuse, c);
            glProgramUniform4fv(prog, loc(kULightDiffuse), 1, c);
            Colour4(u.light->ambient, c);
            glProgramUniform4fv(prog, loc(kULightAmbient), 1, c);
            Colour4(u.light->specular, c);
            glProgramUniform4fv(prog, loc(kULightSpecular), 1, c);
        }
        p.uploaded[kGroupLight] = versions[kGroupLight];
    }
    if (p.uploaded[kGroupMaterial] != versions[kGroupMaterial]) {
        float c[4];
        Colour4(u.material->diffuse, c);
        glProgramUniform4fv(prog, loc(kUMatDiffuse), 1, c);
        Colour4(u.material->ambient, c);
        glProgramUniform4fv(prog, loc(kUMatAmbient), 1, c);
        Colour4(u.material->specular, c);
        glProgramUniform4fv(prog, loc(kUMatSpecular), 1, c);
        Colour4(u.material->emissive, c);
        glProgramUniform4fv(prog, loc(kUMatEmissive), 1, c);
        glProgramUniform1f(prog, loc(kUMatPower), u.material->power);
        p.uploaded[kGroupMaterial] = versions[kGroupMaterial];
    }
    if (p.uploaded[kGroupMisc] != versions[kGroupMisc]) {
        float c[4];
        ArgbTo4(u.rs[static_cast<int>(RenderState::kAmbient)], c);
        glProgramUniform4fv(prog, loc(kUGlobalAmbient), 1, c);
        ArgbTo4(u.rs[static_cast<int>(RenderState::kFogColor)], c);
        glProgramUniform4fv(prog, loc(kUFogColor), 1, c);
        glProgramUniform2f(prog, loc(kUFogRange), BitsFloat(u.rs[static_cast<int>(RenderState::kFogStart)]),
                           BitsFloat(u.rs[static_cast<int>(RenderState::kFogEnd)]));
        glProgramUniform1f(prog, loc(kUAlphaRef),
                           static_cast<float>(u.rs[static_cast<int>(RenderState::kAlphaRef)] & 0xFF));
        p.uploaded[kGroupMisc] = versions[kGroupMisc];
    }
    if (p.uploaded[kGroupTexMatrix] != versions[kGroupTexMatrix]) {
        glProgramUniformMatrix4fv(prog, loc(kUTexMatrix0), 1, GL_FALSE, u.transforms[3].Data());
        glProgramUniformMatrix4fv(prog, loc(kUTexMatrix1), 1, GL_FALSE, u.transforms[4].Data());
        p.uploaded[kGroupTexMatrix] = versions[kGroupTexMatrix];
    }
}

} // namespace

// Computes the matrices that follow from world (t[0]), view (t[1]) and projection (t[2]). The
// result serves all programs and is computed once per change of the transform group, however many
// programs then fetch it.
void DeviceDerived::Update(Device::Impl& im, const math::Matrix* t) {
    if (im.derivedVersion == im.versions[kGroupTransform])
        return;
    im.derivedVersion = im.versions[kGroupTransform];
    // Vectors are rows multiplied from the left, so the product reads in the order of application:
    // view before projection, and world before both.
    im.vp = math::MatrixMultiply(t[1], t[2]);
    im.wvp = math::MatrixMultiply(t[0], im.vp);
    // Normals go through the inverse transpose of the world's 3 x 3 part.
    math::Matrix w3 = t[0];
    // Cut down to the 3 x 3 part, as translation must not move a normal. The inverse transpose
    // keeps normals upright on uneven scaling: a world stretched by 2 along x has 0.5 there in the
    // normal matrix.
    w3.m[3][0] = w3.m[3][1] = w3.m[3][2] = 0;
    w3.m[0][3] = w3.m[1][3] = w3.m[2][3] = 0;
    w3.m[3][3] = 1;
    math::Matrix inv;
    math::MatrixInverse(&inv, w3);
    // Uploaded unchanged, GLSL's M * n is n x M for the row-vector matrix M = transpose(inverse(world)).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            im.normal3[r * 3 + c] = inv.m[c][r];
    math::Matrix viewInv;
    math::MatrixInverse(&viewInv, t[1]);
    // The last row of the inverted view matrix is where the view's origin lies in the world, which
    // is the eye position.
    im.eye = {viewInv.m[3][0], viewInv.m[3][1], viewInv.m[3][2]};
    // The third column of the view matrix: its dot product with a world position (x, y, z, 1) is
    // the depth in view space.
    for (int r = 0; r < 4; ++r)
        im.viewZ[r] = t[1].m[r][2];
}

namespace {

FfProgram* FindFf(Device::Impl& im, const FfKey& key);

} // namespace

// Draws from the current stream without indices. With no stream, a negative start, no primitives
// or a device that is not ready, it returns without drawing or counting.
void Device::DrawPrimitive(PrimitiveType type, int startVertex, int primitiveCount) {
    FlushPending(); // a sprite batch still waiting was asked for first
    Impl& im = *impl_;
    if (VertexCount(type, primitiveCount) <= 0 || !im.stream || im.level != CooperativeLevel::kOk || startVertex < 0)
        return;
    DrawSource src;
    src.vertices = im.stream->name_;
    src.offset = im.streamOffset;
    src.stride = im.streamStride > 0 ? im.streamStride : FvfStride(fvf_);
    Submit(type, primitiveCount, src, startVertex, 0);
}

void Device::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, int startIndex, int primitiveCount) {
    // Not FlushPending as in the other draws, since this draw may still continue the waiting one.
    // JoinWaitingDraw decides that below, and Submit issues the waiting draw if it cannot be
    // joined.
    FlushBatch(); // a sprite batch still waiting was asked for first
    Impl& im = *impl_;
    const int count = VertexCount(type, primitiveCount);
    if (count <= 0 || !im.stream || !im.indices || im.level != CooperativeLevel::kOk || startIndex < 0)
        return;
    const size_t indexSize = im.indices->wide_ ? 4 : 2;
    // The whole range must lie in the index buffer. A buffer of 72 bytes holds 36 indices of 16
    // bits: 6 from index 30 just fit, 9 from there are refused. The contents of the indices are
    // not checked against the vertex buffer.
    if ((static_cast<size_t>(startIndex) + static_cast<size_t>(count)) * indexSize > im.indices->size_)
        return;
    if (JoinWaitingDraw(type, startIndex, count, baseVertex))
        return;
    DrawSource src;
    src.vertices = im.stream->name_;
    src.offset = im.streamOffset;
    src.stride = im.streamStride > 0 ? im.streamStride : FvfStride(fvf_);
    src.indices = im.indices->name_;
    src.wide = im.indices->wide_;
    Submit(type, primitiveCount, src, startIndex, baseVertex);
}

static_assert(sizeof(math::Matrix) == 64, "a world matrix is one instance's four rows");

// Draws the same mesh once per world matrix in a single GL call. The matrices are streamed and
// read through binding 1 of the instanced vertex array. Refused while an outside program is set,
// because its shader need not know the matrix attributes, and for pretransformed vertices, which
// take no world matrix.
void Device::DrawIndexedInstances(PrimitiveType type, int baseVertex, int startIndex, int primitiveCount,
                                  const math::Matrix* worlds, int count) {
    FlushPending();
    Impl& im = *impl_;
    const int indices = VertexCount(type, primitiveCount);
    if (indices <= 0 || count <= 0 || !worlds || !im.stream || !im.indices || im.hookProgram || (fvf_ & kFvfXyzrhw) ||
        im.level != CooperativeLevel::kOk || startIndex < 0)
        return;
    const size_t indexSize = im.indices->wide_ ? 4 : 2;
    if ((static_cast<size_t>(startIndex) + static_cast<size_t>(indices)) * indexSize > im.indices->size_)
        return;
    const size_t rows = im.StreamWrite(false, worlds, static_cast<size_t>(count) * sizeof(math::Matrix));
    PrepareDraw();
    const GLuint vao = im.InstanceVao(fvf_);
    const int stride = im.streamStride > 0 ? im.streamStride : FvfStride(fvf_);
    // Attached on each call without consulting vaoStreams, because the matrix offset is new for
    // nearly every call and these vertex arrays are not the ones Submit tracks.
    glVertexArrayVertexBuffer(vao, 0, im.stream->name_, static_cast<GLintptr>(im.streamOffset), stride);
    glVertexArrayVertexBuffer(vao, 1, im.streamVbo, static_cast<GLintptr>(rows), sizeof(math::Matrix));
    im.BindElements(vao, im.indices->name_);
    im.BindVao(vao);
    if (!UseProgramForDraw(true))
        return;
    const uintptr_t at = static_cast<uintptr_t>(startIndex) * indexSize;
    glDrawElementsInstancedBaseVertex(GlPrimitive(type), indices,
                                      im.indices->wide_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                      reinterpret_cast<const void*>(at), count, baseVertex);
    ++drawCount_;
    // Counts as one draw, but with the primitives of all copies: 12 triangles in 100 copies add
    // 1200.
    primitiveCount_ += static_cast<uint64_t>(primitiveCount) * static_cast<uint64_t>(count);
}

// Binds the program for the next draw and sends its uniforms and textures; false means the variant
// could not be built and nothing may be drawn. An outside program skips the emulation altogether,
// its hook being called to prepare the draw instead.
bool Device::UseProgramForDraw(bool instanced) {
    Impl& im = *impl_;
    if (im.hookProgram) {
        im.UseProgram(im.hookProgram);
        if (im.hook)
            im.hook->BeforeDraw();
        return true;
    }
    auto rs = [&](RenderState s) { return renderStates_[static_cast<int>(s)]; };
    // The key holds just what changes the shader's text. Colours, matrices and distances stay
    // uniforms, as putting them here would compile a new program for each value.
    FfKey key;
    key.pretransformed = (fvf_ & kFvfXyzrhw) != 0;
    key.instanced = instanced && !key.pretransformed;
    key.hasNormal = (fvf_ & kFvfNormal) != 0;
    key.hasDiffuse = (fvf_ & kFvfDiffuse) != 0;
    key.hasSpecular = (fvf_ & kFvfSpecular) != 0;
    key.hasTex0 = (fvf_ & (kFvfTex1 | kFvfTex2)) != 0;
    key.hasTex1 = (fvf_ & kFvfTex2) != 0;
    // Pretransformed vertices are already on the screen, so lighting, fog and instancing are
    // switched off for them whatever the states say.
    key.lighting = rs(RenderState::kLighting) != 0 && !key.pretransformed;
    key.specularOn = rs(RenderState::kSpecularEnable) != 0;
    key.colorVertex = rs(RenderState::kColorVertex) != 0;
    key.fog = rs(RenderState::kFogEnable) != 0 && !key.pretransformed &&
              (rs(RenderState::kFogVertexMode) == kFogLinear || rs(RenderState::kFogTableMode) == kFogLinear);
    key.rangeFog = key.fog && rs(RenderState::kRangeFogEnable) != 0;
    // 0 stands for no alpha test, and the comparison is clamped to 1 to 8 so that an enabled test
    // cannot be mistaken for it.
    key.alphaFunc = rs(RenderState::kAlphaTestEnable) ? std::clamp<uint32_t>(rs(RenderState::kAlphaFunc), 1, 8) : 0;
    for (int s = 0; s < kMaxStages; ++s) {
        const uint32_t* st = stageStates_[s];
        FfKey::Stage& k = key.stage[s];
        k.colorOp = std::clamp<uint32_t>(st[static_cast<int>(StageState::kColorOp)], 1, 7);
        k.colorArg1 = st[static_cast<int>(StageState::kColorArg1)] & 3;
        k.colorArg2 = st[static_cast<int>(StageState::kColorArg2)] & 3;
        k.alphaOp = std::clamp<uint32_t>(st[static_cast<int>(StageState::kAlphaOp)], 1, 7);
        k.alphaArg1 = st[static_cast<int>(StageState::kAlphaArg1)] & 3;
        k.alphaArg2 = st[static_cast<int>(StageState::kAlphaArg2)] & 3;
        GpuTexture* t = textures_[s];
        // A stage samples only a 2D texture, and only when the vertices carry coordinates. A cube
        // map left on a stage counts as no texture for the emulation.
        k.bound = t && t->Kind() == TextureKind::k2D && key.hasTex0;
        k.texTransform = st[static_cast<int>(StageState::kTransformFlags)] != kTexTransformOff && key.hasTex0;
        if (k.colorOp == kOpDisable) {
            // Later stages are cut off; their settings must not split the variants.
            for (int r = s + 1; r < kMaxStages; ++r)
                key.stage[r] = FfKey::Stage{kOpDisable, 0, 0, kOpDisable, 0, 0, false, false};
            break;
        }
    }
    FfProgram* p = FindFf(im, key);
    if (!p)
        return false;
    im.UseProgram(p->program);
    if (!key.pretransformed) {
        DeviceDerived::Update(im, transforms_);
        if (p->uploaded[kGroupTransform] != im.versions[kGroupTransform]) {
            glProgramUniformMatrix4fv(p->program, p->loc[kUWorld], 1, GL_FALSE, transforms_[0].Data());
            glProgramUniformMatrix4fv(p->program, p->loc[kUWorldViewProj], 1, GL_FALSE, im.wvp.Data());
            glProgramUniformMatrix4fv(p->program, p->loc[kUViewProj], 1, GL_FALSE, im.vp.Data());
            glProgramUniformMatrix3fv(p->program, p->loc[kUNormalMatrix], 1, GL_FALSE, im.normal3);
            glProgramUniform3f(p->program, p->loc[kUEye], im.eye.x, im.eye.y, im.eye.z);
            glProgramUniform4fv(p->program, p->loc[kUViewZ], 1, im.viewZ);
            p->uploaded[kGroupTransform] = im.versions[kGroupTransform];
        }
    }
    const Light* light = nullptr;
    // The emulation knows one light: the enabled directional light with the lowest index. Other
    // kinds of light are passed over.
    for (int i = 0; i < kMaxLights && !light; ++i)
        if (lightOn_[i] && lights_[i].type == LightType::kDirectional)
            light = &lights_[i];
    FfUpload u{transforms_, light, &material_, renderStates_, &viewport_};
    UploadFf(*p, im.versions, u, im);
    for (int s = 0; s < kMaxStages; ++s)
        if (key.stage[s].bound)
            BindTextureUnit(s, textures_[s], samplerStates_[s]);
    return true;
}

namespace {

// Looks up the variant and builds it on first use. A failure is stored as well, so a broken
// variant is reported once and later draws get null without compiling again.
FfProgram* FindFf(Device::Impl& im, const FfKey& key) {
    const uint64_t packed = key.Pack();
    auto it = im.programs.find(packed);
    if (it != im.programs.end())
        return it->second.program ? &it->second : nullptr;
    std::string vs, fs, log;
    FfShaderSources(key, &vs, &fs);
    FfProgram p;
    p.program = LinkProgram(vs, fs, &log);
    if (!p.program) {
        std::fprintf(stderr, "gfx: fixed-function shader variant %llx failed: %s\n",
                     static_cast<unsigned long long>(packed), log.c_str());
        im.programs[packed] = p;
        return nullptr;
    }
    for (int i = 0; i < kUniforms; ++i)
        p.loc[i] = glGetUniformLocation(p.program, kUniformNames[i]);
    glProgramUniform1i(p.program, p.loc[kUTex0], 0);
    glProgramUniform1i(p.program, p.loc[kUTex1], 1);
    return &(im.programs[packed] = p);
}

} // namespace

// The registration in impl_ lets the device's destructor find the buffer if the caller keeps it
// longer than the device. Without data the contents are undefined until Update fills them. Zero
// bytes or a wrong thread give null.
std::unique_ptr<VertexBuffer> Device::CreateVertexBuffer(size_t bytes, const void* data) {
    if (bytes == 0 || !OnDeviceThread())
        return nullptr;
    std::unique_ptr<VertexBuffer> b(new VertexBuffer());
    glCreateBuffers(1, &b->name_);
    glNamedBufferData(b->name_, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    b->size_ = bytes;
    b->device_ = this;
    impl_->vertexBuffers.insert(b.get());
    return b;
}

std::unique_ptr<IndexBuffer> Device::CreateIndexBuffer(size_t bytes, bool indices32, const void* data) {
    if (bytes == 0 || !OnDeviceThread())
        return nullptr;
    std::unique_ptr<IndexBuffer> b(new IndexBuffer());
    glCreateBuffers(1, &b->name_);
    glNamedBufferData(b->name_, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    b->size_ = bytes;
    // The index width is fixed for the buffer's life; draws take the index size and GL type from
    // it.
    b->wide_ = indices32;
    b->device_ = this;
    impl_->indexBuffers.insert(b.get());
    return b;
}

// Borrows the buffer. The offset is in bytes and applies before the start or base vertex; a stride
// of 0 or less means the packed size of the format at the time of the draw.
void Device::SetStreamSource(VertexBuffer* buffer, size_t offset, int stride) {
    if (buffer == impl_->stream && offset == impl_->streamOffset && stride == impl_->streamStride)
        return;
    FlushPending();
    impl_->stream = buffer;
    impl_->streamOffset = offset;
    impl_->streamStride = stride;
}

void Device::SetIndices(IndexBuffer* buffer) {
    if (buffer == impl_->indices)
        return;
    FlushPending();
    impl_->indices = buffer;
}

// Makes a 2D texture with fixed storage. A level count of 0 asks for the full chain and a larger
// count than the chain has is cut to it: 256 x 256 with 20 levels asked gets 9. Compressed formats
// are refused as render targets, since GL cannot draw into them.
std::unique_ptr<GpuTexture> Device::CreateTexture(int width, int height, int levels, TextureFormat format,
                                                  uint32_t usage) {
    constexpr int kMaxEdge = 16384;
    if (width <= 0 || height <= 0 || width > kMaxEdge || height > kMaxEdge || levels < 0 || !OnDeviceThread())
        return nullptr;
    const FormatInfo fi = GlFormat(format);
    if (fi.compressed && (usage & kUsageRenderTarget))
        return nullptr;
    const int full = FullChain(width, height);
    levels = levels == 0 ? full : std::min(levels, full);
    std::unique_ptr<GpuTexture> t(new GpuTexture());
    glCreateTextures(GL_TEXTURE_2D, 1, &t->name_);
    glTextureStorage2D(t->name_, levels, fi.internal, width, height);
    glTextureParameteri(t->name_, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (format == TextureFormat::kX8R8G8B8)
        glTextureParameteri(t->name_, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (format == TextureFormat::kR32F) {
        // A texture with one channel would give 0 for green and blue; they read as one here, and
        // Read returns the same picture.
        glTextureParameteri(t->name_, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTextureParameteri(t->name_, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    }
    if (format == TextureFormat::kA8) {
        // An alpha-only texture reads as black with its value in alpha.
        const GLint swz[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTextureParameteriv(t->name_, GL_TEXTURE_SWIZZLE_RGBA, swz);
    }
    t->device_ = this;
    t->kind_ = TextureKind::k2D;
    t->format_ = format;
    t->width_ = width;
    t->height_ = height;
    t->levels_ = levels;
    t->usage_ = usage;
    impl_->textures.insert(t.get());
    if (usage & kUsageOwnDepth) {
        t->ownDepth_ = CreateDepthSurface(width, height);
        // A texture with its own depth surface is meant to be drawn into, so it counts as a render
        // target even if the caller did not say so.
        t->usage_ |= kUsageRenderTarget;
    }
    return t;
}

// Six square faces in one texture, with levels counted as in CreateTexture. The usage stays at its
// default, and SetRenderTarget turns cube maps away in favour of the back buffer.
std::unique_ptr<GpuTexture> Device::CreateCubeTexture(int edge, int levels, TextureFormat format) {
    constexpr int kMaxEdge = 8192;
    if (edge <= 0 || edge > kMaxEdge || levels < 0 || !OnDeviceThread())
        return nullptr;
    const FormatInfo fi = GlFormat(format);
    const int full = FullChain(edge, edge);
    levels = levels == 0 ? full : std::min(levels, full);
    std::unique_ptr<GpuTexture> t(new GpuTexture());
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &t->name_);
    glTextureStorage2D(t->name_, levels, fi.internal, edge, edge);
    glTextureParameteri(t->name_, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (format == TextureFormat::kX8R8G8B8)
        glTextureParameteri(t->name_, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    t->device_ = this;
    t->kind_ = TextureKind::kCube;
    t->format_ = format;
    t->width_ = t->height_ = edge;
    t->levels_ = levels;
    impl_->textures.insert(t.get());
    return t;
}

std::unique_ptr<DepthSurface> Device::CreateDepthSurface(int width, int height) {
    constexpr int kMaxEdge = 16384;
    if (width <= 0 || height <= 0 || width > kMaxEdge || height > kMaxEdge || !OnDeviceThread())
        return nullptr;
    std::unique_ptr<DepthSurface> s(new DepthSurface());
    glCreateRenderbuffers(1, &s->name_);
    glNamedRenderbufferStorage(s->name_, GL_DEPTH24_STENCIL8, width, height);
    s->device_ = this;
    s->width_ = width;
    s->height_ = height;
    impl_->depths.insert(s.get());
    return s;
}

// Null, a cube map or a texture not made for drawing selects the back buffer. The viewport is
// reset to the whole new target, so a smaller one has to be set afterwards. The depth surface
// stays as set; PrepareDraw leaves it out if it is too small.
void Device::SetRenderTarget(GpuTexture* target) {
    FlushPending();
    if (!target || !target->IsRenderTarget() || target->Kind() != TextureKind::k2D)
        target = impl_->backColour.get();
    target_ = target;
    viewport_ = Viewport{0, 0, target->Width(), target->Height(), 0, 1};
    ++impl_->versions[kGroupViewport];
    impl_->targetDirty = true;
}

void Device::SetDepthSurface(DepthSurface* depth) {
    FlushPending();
    depth_ = depth;
    impl_->targetDirty = true;
}

GpuTexture* Device::BackBuffer() const {
    return impl_->backColour.get();
}

DepthSurface* Device::BackBufferDepth() const {
    return impl_->backDepth.get();
}

// Cuts the viewport to the target: on an 800 x 600 target, x 700 with width 200 becomes width 100.
// The corner is clamped first because the sizes depend on it. The depth range is taken as given.
void Device::SetViewport(const Viewport& viewport) {
    FlushPending();
    Viewport v = viewport;
    v.x = std::clamp(v.x, 0, target_->Width());
    v.y = std::clamp(v.y, 0, target_->Height());
    v.width = std::clamp(v.width, 0, target_->Width() - v.x);
    v.height = std::clamp(v.height, 0, target_->Height() - v.y);
    viewport_ = v;
    ++impl_->versions[kGroupViewport];
    impl_->targetDirty = true;
}

int Device::BackBufferWidth() const {
    return impl_->backColour->Width();
}

int Device::BackBufferHeight() const {
    return impl_->backColour->Height();
}

std::vector<uint32_t> Device::ReadBackBuffer() const {
    std::vector<uint32_t> out(static_cast<size_t>(BackBufferWidth()) * static_cast<size_t>(BackBufferHeight()));
    // Queued draws belong in the picture, so they go out first; the cast is needed because
    // flushing changes the device.
    const_cast<Device*>(this)->FlushPending();
    impl_->backColour->Read(out.data());
    return out;
}

void Device::Finish() {
    FlushPending();
    glFinish();
}

// Compares the address without looking at the texture, so it may be asked about one already
// destroyed. A newer texture at the same address counts as live.
bool Device::IsLive(const GpuTexture* texture) const {
    return texture && impl_->textures.count(const_cast<GpuTexture*>(texture)) != 0;
}

// Called by a texture's destructor while its GL name is still valid. Removes the texture from the
// sets, caches and bindings, because both its address and its name may be used again for another
// texture.
void Device::Forget(const GpuTexture* texture) {
    FlushPending(); // a waiting sprite batch may still draw from it
    Impl& im = *impl_;
    im.textures.erase(const_cast<GpuTexture*>(texture));
    for (auto it = im.fbos.begin(); it != im.fbos.end();) {
        if (it->first.first == texture->name_) {
            if (im.boundFbo == it->second)
                im.boundFbo = ~0u;
            glDeleteFramebuffers(1, &it->second);
            it = im.fbos.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : textures_)
        if (t == texture)
            t = nullptr;
    for (GLuint& b : im.boundTex)
        if (b == texture->name_) {
            // GL unbinds a deleted texture by itself; the cache follows, or a new texture with the
            // same name would seem to be bound already.
            b = 0;
        }
    if (target_ == texture) {
        // Falls back to the back buffer, unless that is the one going, as in Reset; ResetStates
        // then sets the new one.
        target_ = im.backColour && im.backColour.get() != texture ? im.backColour.get() : nullptr;
        im.targetDirty = true;
    }
}

// The depth counterpart. Drawing goes on without a depth surface until SetDepthSurface or
// ResetStates gives one, rather than returning to the back buffer's.
void Device::Forget(const DepthSurface* depth) {
    FlushPending();
    Impl& im = *impl_;
    im.depths.erase(const_cast<DepthSurface*>(depth));
    for (auto it = im.fbos.begin(); it != im.fbos.end();) {
        if (it->first.second == depth->name_) {
            if (im.boundFbo == it->second)
                im.boundFbo = ~0u;
            glDeleteFramebuffers(1, &it->second);
            it = im.fbos.erase(it);
        } else {
            ++it;
        }
    }
    if (depth_ == depth) {
        depth_ = nullptr;
        im.targetDirty = true;
    }
}

// Resource classes.

DepthSurface::~DepthSurface() {
    if (!device_)
        return;
    device_->Forget(this);
    glDeleteRenderbuffers(1, &name_);
}

GpuTexture::~GpuTexture() {
    // The texture's own depth surface goes first, while the device can still drop the framebuffers
    // that join the two.
    ownDepth_.reset();
    if (!device_)
        return;
    device_->Forget(this);
    glDeleteTextures(1, &name_);
}

// Replaces a whole level, of one face for a cube map. The byte count must be exactly that of the
// level, so a picture of the wrong size or format is refused before GL reads past its end.
bool GpuTexture::Upload(int level, int face, const void* pixels, size_t bytes) {
    if (!device_ || !device_->OnDeviceThread() || !pixels || level < 0 || level >= levels_ || face < 0 ||
        face >= (kind_ == TextureKind::kCube ? 6 : 1))
        return false;
    const int w = std::max(width_ >> level, 1), h = std::max(height_ >> level, 1);
    if (bytes != TextureLevelBytes(format_, w, h))
        return false;
    // Draws asked for earlier must see the old contents, so they reach GL before the change. The
    // other methods that alter or read a resource do the same.
    device_->DrawQueued();
    const FormatInfo fi = GlFormat(format_);
    if (kind_ == TextureKind::kCube) {
        if (fi.compressed)
            glCompressedTextureSubImage3D(name_, level, 0, 0, face, w, h, 1, fi.internal, static_cast<GLsizei>(bytes),
                                          pixels);
        else
            glTextureSubImage3D(name_, level, 0, 0, face, w, h, 1, fi.format, fi.type, pixels);
    } else if (fi.compressed) {
        glCompressedTextureSubImage2D(name_, level, 0, 0, w, h, fi.internal, static_cast<GLsizei>(bytes), pixels);
    } else {
        glTextureSubImage2D(name_, level, 0, 0, w, h, fi.format, fi.type, pixels);
    }
    return true;
}

// Replaces a rectangle of one level with tightly packed rows. The caller vouches for the amount of
// pixel data, as no size is passed. Compressed textures are refused, since their pixels cannot be
// replaced singly.
bool GpuTexture::UploadRegion(int level, int x, int y, int width, int height, const void* pixels) {
    const FormatInfo fi = GlFormat(format_);
    if (!device_ || !device_->OnDeviceThread() || !pixels || kind_ != TextureKind::k2D || fi.compressed || level < 0 ||
        level >= levels_)
        return false;
    const int w = std::max(width_ >> level, 1), h = std::max(height_ >> level, 1);
    // Written as a subtraction so that a huge x cannot overflow. A width larger than the level
    // makes the right side negative, which refuses every x from 0 up.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > w - width || y > h - height)
        return false;
    device_->DrawQueued();
    glTextureSubImage2D(name_, level, x, y, width, height, fi.format, fi.type, pixels);
    return true;
}

// Fills the smaller levels from level 0. With a single level, a compressed format or a device
// already gone it does nothing.
void GpuTexture::GenerateMips() {
    if (!device_ || levels_ <= 1 || GlFormat(format_).compressed)
        return;
    device_->DrawQueued();
    glGenerateTextureMipmap(name_);
}

// Copies level 0 as 0xAARRGGBB; out must have room for width times height pixels. Alpha-only and
// compressed textures give false and leave out untouched.
bool GpuTexture::Read(uint32_t* out) const {
    if (!device_ || kind_ != TextureKind::k2D || !out)
        return false;
    device_->DrawQueued();
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    switch (format_) {
    case TextureFormat::kA8R8G8B8:
    case TextureFormat::kX8R8G8B8:
    case TextureFormat::kA8B8G8R8:
        glGetTextureImage(name_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, static_cast<GLsizei>(n * 4), out);
        if (format_ == TextureFormat::kX8R8G8B8)
            for (size_t i = 0; i < n; ++i)
                out[i] |= 0xFF000000u;
        return true;
    case TextureFormat::kR32F: {
        std::vector<float> f(n);
        glGetTextureImage(name_, 0, GL_RED, GL_FLOAT, static_cast<GLsizei>(n * 4), f.data());
        for (size_t i = 0; i < n; ++i) {
            // The float is cut to 0 to 1 and put into red with the other channels full, as
            // sampling shows it: 0.25 becomes 64, so the pixel is 0xFF40FFFF.
            const uint32_t v = static_cast<uint32_t>(std::clamp(f[i], 0.0f, 1.0f) * 255.0f + 0.5f);
            out[i] = Argb(255, v, 255, 255);
        }
        return true;
    }
    default:
        return false;
    }
}

VertexBuffer::~VertexBuffer() {
    if (!device_)
        return;
    device_->DrawQueued();
    device_->Internals().vertexBuffers.erase(this);
    glDeleteBuffers(1, &name_);
}

bool VertexBuffer::Update(size_t offset, const void* data, size_t bytes) {
    // Compared with the room left after the offset, since offset + bytes could wrap around for
    // huge values. Writing 0 bytes at the very end is allowed.
    if (!device_ || !data || offset > size_ || bytes > size_ - offset)
        return false;
    device_->DrawQueued();
    glNamedBufferSubData(name_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    return true;
}

IndexBuffer::~IndexBuffer() {
    if (!device_)
        return;
    device_->DrawQueued();
    device_->Internals().indexBuffers.erase(this);
    Device::Impl& im = device_->Internals();
    // Vertex arrays that are not bound keep a deleted buffer attached, and GL may give its name to
    // a new buffer. Setting the record to 0 makes BindElements attach that one instead of taking
    // it for the old.
    for (auto& [vao, buf] : im.vaoElements)
        if (buf == name_)
            buf = 0;
    glDeleteBuffers(1, &name_);
}

bool IndexBuffer::Update(size_t offset, const void* data, size_t bytes) {
    if (!device_ || !data || offset > size_ || bytes > size_ - offset)
        return false;
    device_->DrawQueued();
    glNamedBufferSubData(name_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    return true;
}

} // namespace plat::gfx

namespace plat::gfx {

// Copies render, stage and sampler states, the texture pointers and the vertex format. Transforms,
// lights, material, streams, target and viewport are not part of it. The textures are not kept
// alive by the block.
StateBlock Device::CaptureStates() const {
    StateBlock b;
    std::copy(std::begin(renderStates_), std::end(renderStates_), b.renderStates);
    for (int s = 0; s < kMaxStages; ++s)
        std::copy(std::begin(stageStates_[s]), std::end(stageStates_[s]), b.stageStates[s]);
    for (int s = 0; s < kMaxSamplers; ++s) {
        std::copy(std::begin(samplerStates_[s]), std::end(samplerStates_[s]), b.samplerStates[s]);
        b.textures[s] = textures_[s];
    }
    b.fvf = fvf_;
    return b;
}

// Goes through the setters, so states that already match cost no flush and the real changes raise
// their counts and dirty flags as usual.
void Device::ApplyStates(const StateBlock& b) {
    for (int i = 0; i < static_cast<int>(RenderState::kCount); ++i)
        SetRenderState(static_cast<RenderState>(i), b.renderStates[i]);
    for (int s = 0; s < kMaxStages; ++s)
        for (int i = 0; i < static_cast<int>(StageState::kCount); ++i)
            SetTextureStageState(s, static_cast<StageState>(i), b.stageStates[s][i]);
    for (int s = 0; s < kMaxSamplers; ++s) {
        for (int i = 0; i < static_cast<int>(SamplerState::kCount); ++i)
            SetSamplerState(s, static_cast<SamplerState>(i), b.samplerStates[s][i]);
        // A texture destroyed since the capture is not bound again.
        GpuTexture* t = b.textures[s];
        SetTexture(s, t && impl_->textures.count(t) ? t : nullptr);
    }
    SetFvf(b.fvf);
}

} // namespace plat::gfx
