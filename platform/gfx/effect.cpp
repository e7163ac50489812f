// The effect file reader and the effect runtime. The file is line based:
//   parameter <float|float2|float3|float4|float4x4|int|bool|texture|texturecube> <name>[<count>] [= values]
//   sampler <texture parameter> <min> <mag> <mip> <address u> <address v>
//   shader <name> <vertex|fragment|common>   followed by the GLSL between a line "<<<" and a line ">>>"
//     (common code goes in front of every shader)
//   technique <name> / pass <name> / vertex <shader> / fragment <shader> / state <render state> <value>
// Lines starting with "//" are comments. Every shader gets the parameters declared as uniforms of the same
// names; vertex shaders get the attributes inPosition, inNormal, inDiffuse, inTex0 and inTex1; all get
// fxViewport (target area in pixels), fxFogColor and fxFogOn from the device; fragment shaders get
// fxAlphaTest(colour), which applies the device's alpha test.
#include "platform/gfx/effect.h"

#include "platform/gfx/gl_program.h"
#include "platform/os/paths.h"

#include <algorithm>
#include <cstring>
#include <epoxy/gl.h>
#include <fstream>
#include <map>
#include <sstream>

namespace plat::gfx {

namespace {

// Turns effect text into linked GL programs and feeds them parameter values and device state at
// draw time. Effect::Load reads the text and Effect::Parse runs EffectParser over it in two steps:
// its Parse fills parameters and techniques and keeps the shader sources, then Build links a
// program for each distinct vertex and fragment pair. When drawing, Begin captures the device
// states, BeginPass sets the pass's states and installs the effect as program hook, BeforeDraw
// uploads what changed, and End restores the states. Program tables are indexed by parameter
// handle, so the parameter list must stay fixed after Build.
struct TypeInfo {
    const char* name;
    Effect::Type type;
    const char* glsl;
    int components;
};

// The last column is the number of floats stored for one element. It is 0 for textures, which
// leaves their value list empty, and the value setters turn such parameters away by that.
const TypeInfo kTypes[] = {
    {"float", Effect::Type::kFloat, "float", 1},
    {"float2", Effect::Type::kFloat2, "vec2", 2},
    {"float3", Effect::Type::kFloat3, "vec3", 3},
    {"float4", Effect::Type::kFloat4, "vec4", 4},
    {"float4x4", Effect::Type::kMatrix, "mat4", 16},
    {"int", Effect::Type::kInt, "int", 1},
    {"bool", Effect::Type::kBool, "bool", 1},
    {"texture", Effect::Type::kTexture, "sampler2D", 0},
    {"texturecube", Effect::Type::kTextureCube, "samplerCube", 0},
};

const TypeInfo& Info(Effect::Type t) {
    for (const TypeInfo& i : kTypes)
        if (i.type == t)
            return i;
    return kTypes[0];
}

struct NamedValue {
    const char* name;
    uint32_t value;
};

// One word list serves all the render states, so a word is not checked against the state it is
// given to.
const NamedValue kStateValues[] = {
    {"false", 0},
    {"true", 1},
    {"zero", kBlendZero},
    {"one", kBlendOne},
    {"srccolor", kBlendSrcColor},
    {"invsrccolor", kBlendInvSrcColor},
    {"srcalpha", kBlendSrcAlpha},
    {"invsrcalpha", kBlendInvSrcAlpha},
    {"destalpha", kBlendDestAlpha},
    {"invdestalpha", kBlendInvDestAlpha},
    {"destcolor", kBlendDestColor},
    {"invdestcolor", kBlendInvDestColor},
    {"none", kCullNone},
    {"cw", kCullCw},
    {"ccw", kCullCcw},
    {"never", kCmpNever},
    {"less", kCmpLess},
    {"equal", kCmpEqual},
    {"lessequal", kCmpLessEqual},
    {"greater", kCmpGreater},
    {"notequal", kCmpNotEqual},
    {"greaterequal", kCmpGreaterEqual},
    {"always", kCmpAlways},
    {"add", kBlendOpAdd},
    {"subtract", kBlendOpSubtract},
    {"revsubtract", kBlendOpRevSubtract},
};

struct NamedState {
    const char* name;
    RenderState state;
};

// Only the states listed here can be named on a state line; PassLine refuses the rest.
const NamedState kStates[] = {
    {"ZEnable", RenderState::kZEnable},
    {"ZWriteEnable", RenderState::kZWriteEnable},
    {"ZFunc", RenderState::kZFunc},
    {"AlphaBlendEnable", RenderState::kAlphaBlendEnable},
    {"SrcBlend", RenderState::kSrcBlend},
    {"DestBlend", RenderState::kDestBlend},
    {"BlendOp", RenderState::kBlendOp},
    {"CullMode", RenderState::kCullMode},
    {"AlphaTestEnable", RenderState::kAlphaTestEnable},
    {"AlphaRef", RenderState::kAlphaRef},
    {"AlphaFunc", RenderState::kAlphaFunc},
    {"StencilEnable", RenderState::kStencilEnable},
    {"ColorWriteEnable", RenderState::kColorWriteEnable},
    {"FogEnable", RenderState::kFogEnable},
    {"Lighting", RenderState::kLighting},
};

const NamedValue kFilters[] = {{"none", kFilterNone}, {"point", kFilterPoint}, {"linear", kFilterLinear}};
const NamedValue kAddresses[] = {
    {"wrap", kAddressWrap}, {"mirror", kAddressMirror}, {"clamp", kAddressClamp}, {"border", kAddressBorder}};

// Table words win; any other word must be a whole number. Base 0 means 0x80 reads as 128 and 010
// as 8, while 12abc fails because characters are left over. On failure the output is not written.
template <size_t N> bool Lookup(const NamedValue (&table)[N], const std::string& word, uint32_t* out) {
    for (const NamedValue& v : table)
        if (word == v.name) {
            *out = v.value;
            return true;
        }
    char* end = nullptr;
    const unsigned long n = std::strtoul(word.c_str(), &end, 0);
    if (!word.empty() && end && *end == '\0') {
        *out = static_cast<uint32_t>(n);
        return true;
    }
    return false;
}

// The device's alpha test for effect shaders: fragment shaders pass their colour through fxAlphaTest.
const char* const kAlphaTestSource = R"(uniform int fxAlphaFunc;
uniform float fxAlphaRef;
vec4 fxAlphaTest(vec4 c) {
    float a = floor(c.a * 255.0 + 0.5);
    bool pass = fxAlphaFunc == 0 || fxAlphaFunc == 8 || (fxAlphaFunc == 2 && a < fxAlphaRef) ||
                (fxAlphaFunc == 3 && a == fxAlphaRef) || (fxAlphaFunc == 4 && a <= fxAlphaRef) ||
                (fxAlphaFunc == 5 && a > fxAlphaRef) || (fxAlphaFunc == 6 && a != fxAlphaRef) ||
                (fxAlphaFunc == 7 && a >= fxAlphaRef);
    if (!pass)
        discard;
    return c;
}
)";

// Splits on any whitespace, so indentation and a trailing carriage return vanish and a blank line
// gives an empty list.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

} // namespace

// Writes straight into the effect it is given, so a failed run leaves that effect half filled;
// Effect::Parse then destroys it. The effect and the log are held by reference and must outlive
// the parser.
class EffectParser {
public:
    struct Shader {
        // False for common code as well as for fragment shaders, so telling a fragment shader
        // apart takes both flags.
        bool vertex = true;
        bool common = false;
        std::string source;
        int line = 0;
    };

    EffectParser(Effect& fx, std::string* log) : fx_(fx), log_(*log) {}
    bool Parse(const std::string& text);
    bool Build();

private:
    // Returns false so that callers can report and leave in one statement.
    bool Fail(const std::string& why) {
        log_ += "line " + std::to_string(line_) + ": " + why + "\n";
        return false;
    }
    bool ParameterLine(const std::vector<std::string>& w);
    bool SamplerLine(const std::vector<std::string>& w);
    bool PassLine(const std::vector<std::string>& w);
    std::string Prologue(bool vertex) const;
    std::string Common() const;

    // Only names are kept here and Build resolves them, so a pass may name a shader that comes
    // later in the file.
    struct PassShaders {
        std::string vertex, fragment;
    };

    Effect& fx_;
    std::string& log_;
    int line_ = 0;
    // A second shader of the same name replaces the first, and Common joins its pieces in name
    // order, not file order.
    std::map<std::string, Shader> shaders_;
    // Grows in step with the effect's techniques and passes, so the same two indices address both.
    std::vector<std::vector<PassShaders>> passShaders_; // per technique, per pass
};

bool EffectParser::ParameterLine(const std::vector<std::string>& w) {
    if (w.size() < 3)
        return Fail("parameter needs a type and a name");
    Effect::Parameter p;
    const TypeInfo* info = nullptr;
    for (const TypeInfo& t : kTypes)
        if (w[1] == t.name)
            info = &t;
    if (!info)
        return Fail("unknown parameter type " + w[1]);
    p.type = info->type;
    p.name = w[2];
    // For bones[32] the bracket is at index 5, the number read is 32 and the name is cut to bones.
    // Lengths from 1 to 64 are accepted.
    const size_t bracket = p.name.find('[');
    if (bracket != std::string::npos) {
        const int n = std::atoi(p.name.c_str() + bracket + 1);
        constexpr int kMaxArray = 64;
        if (n <= 0 || n > kMaxArray || p.name.back() != ']')
            return Fail("bad array length in " + p.name);
        p.count = n;
        p.name.resize(bracket);
    }
    // Checked after the bracket is cut off, so a and a[4] count as the same name.
    if (p.name.empty() || fx_.GetParameterByName(p.name.c_str()) != kNoHandle)
        return Fail("missing or repeated parameter name " + p.name);
    // A float4 array of 3 gets 12 zeros; a texture gets an empty list.
    p.values.assign(static_cast<size_t>(info->components) * p.count, 0.0f);
    // Matrices start as identity: within each block of 16 floats, d * 5 hits 0, 5, 10 and 15, the
    // diagonal.
    if (p.type == Effect::Type::kMatrix)
        for (int i = 0; i < p.count; ++i)
            for (int d = 0; d < 4; ++d)
                p.values[static_cast<size_t>(i) * 16 + d * 5] = 1.0f;
    // Values past the parameter's size are ignored and missing ones keep their default, so a
    // float3 given 1 2 becomes 1, 2, 0.
    if (w.size() > 3) {
        if (w[3] != "=")
            return Fail("expected = before the values of " + p.name);
        for (size_t i = 4; i < w.size() && i - 4 < p.values.size(); ++i)
            p.values[i - 4] = std::strtof(w[i].c_str(), nullptr);
    }
    // The order is the one SamplerLine writes and BindTextureUnit takes: three filters, three
    // address modes, then a float passed as its bits.
    const uint32_t defaults[] = {kFilterLinear, kFilterLinear, kFilterLinear,  kAddressWrap,
                                 kAddressWrap,  kAddressWrap,  FloatBits(0.0f)};
    std::copy(std::begin(defaults), std::end(defaults), p.sampler);
    fx_.parameters_.push_back(std::move(p));
    return true;
}

bool EffectParser::SamplerLine(const std::vector<std::string>& w) {
    if (w.size() != 7)
        return Fail("sampler needs a texture, three filters and two address modes");
    // Looked up at once, so the texture parameter must be declared above its sampler line.
    const int h = fx_.GetParameterByName(w[1].c_str());
    if (h == kNoHandle ||
        (fx_.parameters_[h].type != Effect::Type::kTexture && fx_.parameters_[h].type != Effect::Type::kTextureCube))
        return Fail("sampler of an unknown texture " + w[1]);
    uint32_t* s = fx_.parameters_[h].sampler;
    bool ok = Lookup(kFilters, w[2], &s[0]) && Lookup(kFilters, w[3], &s[1]) && Lookup(kFilters, w[4], &s[2]) &&
              Lookup(kAddresses, w[5], &s[3]) && Lookup(kAddresses, w[6], &s[4]);
    // The line names two address modes; the third repeats the second.
    s[5] = s[4];
    return ok ? true : Fail("bad sampler setting for " + w[1]);
}

// Works on the pass opened last. passShaders_ gains an entry with each technique and pass, so once
// the check below succeeds both back() calls have an element.
bool EffectParser::PassLine(const std::vector<std::string>& w) {
    if (fx_.techniques_.empty() || fx_.techniques_.back().passes.empty())
        return Fail(w[0] + " outside a pass");
    Effect::Pass& pass = fx_.techniques_.back().passes.back();
    PassShaders& ps = passShaders_.back().back();
    if (w[0] == "vertex" || w[0] == "fragment") {
        if (w.size() != 2)
            return Fail(w[0] + " needs a shader name");
        (w[0] == "vertex" ? ps.vertex : ps.fragment) = w[1];
        return true;
    }
    if (w.size() != 3)
        return Fail("state needs a name and a value");
    for (const NamedState& st : kStates)
        if (w[1] == st.name) {
            uint32_t v = 0;
            if (!Lookup(kStateValues, w[2], &v))
                return Fail("bad value " + w[2] + " for " + w[1]);
            // BeginPass applies the states in this order, so a state named twice ends with the
            // later value.
            pass.states.emplace_back(st.state, v);
            return true;
        }
    return Fail("unknown render state " + w[1]);
}

// Stops at the first error. The line counter must advance with every getline, including those
// inside a shader body, or messages and shader line numbers drift from the file.
bool EffectParser::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++line_;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> w = Words(line);
        // A starts-with test on the first word, so only a line that begins with the slashes is a
        // comment.
        if (w.empty() || w[0].rfind("//", 0) == 0)
            continue;
        bool ok = true;
        if (w[0] == "parameter") {
            ok = ParameterLine(w);
        } else if (w[0] == "sampler") {
            ok = SamplerLine(w);
        } else if (w[0] == "shader") {
            if (w.size() != 3 || (w[2] != "vertex" && w[2] != "fragment" && w[2] != "common"))
                return Fail("shader needs a name and vertex, fragment or common");
            Shader sh;
            sh.vertex = w[2] == "vertex";
            sh.common = w[2] == "common";
            std::string body;
            // The marker must stand alone on the line right after the shader line; even a blank
            // line between them is an error.
            if (!std::getline(in, body) || Words(body) != std::vector<std::string>{"<<<"})
                return Fail("shader " + w[1] + " must start with a line <<<");
            ++line_;
            // With the shader line at 10 and the marker at 11, the source starts at 12.
            sh.line = line_ + 1;
            bool closed = false;
            // Body lines are taken as they are until the closing marker; keywords and comment
            // lines inside have no meaning to this parser.
            while (std::getline(in, body)) {
                ++line_;
                if (Words(body) == std::vector<std::string>{">>>"}) {
                    closed = true;
                    break;
                }
                sh.source += body + "\n";
            }
            if (!closed)
                return Fail("shader " + w[1] + " has no closing >>>");
            shaders_[w[1]] = std::move(sh);
        } else if (w[0] == "technique" && w.size() == 2) {
            // The technique and its shader-name list must be added together, as Build reads both
            // by one index.
            fx_.techniques_.push_back(Effect::Technique{w[1], {}});
            passShaders_.emplace_back();
        } else if (w[0] == "pass" && w.size() == 2) {
            if (fx_.techniques_.empty())
                return Fail("pass outside a technique");
            // The program index stays -1 until Build has linked or found the pass's program.
            fx_.techniques_.back().passes.push_back(Effect::Pass{w[1], {}, -1});
            passShaders_.back().emplace_back();
        } else if (w[0] == "vertex" || w[0] == "fragment" || w[0] == "state") {
            ok = PassLine(w);
        } else {
            return Fail("unknown keyword " + w[0]);
        }
        if (!ok)
            return false;
    }
    return true;
}

// A shader's source headed by its line in the effect file, so compiler messages point there.
static std::string Lines(const EffectParser::Shader& sh) {
    return "#line " + std::to_string(sh.line) + "\n" + sh.source;
}

std::string EffectParser::Common() const {
    std::string s;
    for (const auto& [name, sh] : shaders_)
        if (sh.common)
            s += Lines(sh);
    return s;
}

// The version directive has to come first in GLSL, so this text heads each source. Every parameter
// is declared in both stages whether used or not; a length of 1 is declared as a plain uniform,
// not an array.
std::string EffectParser::Prologue(bool vertex) const {
    std::string s = "#version 450 core\n";
    for (const Effect::Parameter& p : fx_.parameters_) {
        s += "uniform ";
        s += Info(p.type).glsl;
        s += " " + p.name;
        if (p.count > 1)
            s += "[" + std::to_string(p.count) + "]";
        s += ";\n";
    }
    s += "uniform vec4 fxViewport;\nuniform vec4 fxFogColor;\nuniform int fxFogOn;\n";
    if (!vertex)
        s += kAlphaTestSource;
    // The locations are the AttributeSlot values. Slot 3, the specular colour, has no input here,
    // which is why the numbers jump from 2 to 4.
    if (vertex)
        s += "layout(location = 0) in vec4 inPosition;\nlayout(location = 1) in vec3 inNormal;\n"
             "layout(location = 2) in vec4 inDiffuse;\nlayout(location = 4) in vec2 inTex0;\n"
             "layout(location = 5) in vec2 inTex1;\n";
    return s;
}

bool EffectParser::Build() {
    // Maps a vertex and fragment name pair to its program index, so passes naming the same pair
    // share one program and the record of what was uploaded to it.
    std::map<std::pair<std::string, std::string>, int> built;
    for (size_t t = 0; t < fx_.techniques_.size(); ++t) {
        Effect::Technique& tech = fx_.techniques_[t];
        if (tech.passes.empty()) {
            log_ += "technique " + tech.name + " has no pass\n";
            return false;
        }
        for (size_t p = 0; p < tech.passes.size(); ++p) {
            const PassShaders& ps = passShaders_[t][p];
            const std::string where = "technique " + tech.name + " pass " + tech.passes[p].name;
            // A pass with no vertex or fragment line has an empty name, which is never found, so
            // it fails in the same check as a misspelt name.
            auto vs = shaders_.find(ps.vertex), fs = shaders_.find(ps.fragment);
            if (vs == shaders_.end() || !vs->second.vertex || fs == shaders_.end() || fs->second.vertex ||
                fs->second.common) {
                log_ += where + ": needs a vertex and a fragment shader that exist\n";
                return false;
            }
            const auto key = std::make_pair(ps.vertex, ps.fragment);
            auto it = built.find(key);
            if (it != built.end()) {
                tech.passes[p].program = it->second;
                continue;
            }
            std::string glLog;
            // Common code follows the prologue so it can use the uniforms, and precedes the shader
            // so the shader can call its functions.
            const std::string vsrc = Prologue(true) + Common() + Lines(vs->second);
            const std::string fsrc = Prologue(false) + Common() + Lines(fs->second);
            Effect::Program prog;
            prog.name = LinkProgram(vsrc, fsrc, &glLog);
            if (!prog.name) {
                log_ += where + " (" + ps.vertex + ", " + ps.fragment + "): " + glLog + "\n";
                return false;
            }
            // Texture units go in declaration order to the textures this program uses. Of three
            // textures with the second unused, the units are 0, -1 and 1.
            int unit = 0;
            for (const Effect::Parameter& par : fx_.parameters_) {
                // The location is -1 when the linked program does not use the parameter. The entry
                // is pushed all the same, to keep the index equal to the handle.
                const int loc = glGetUniformLocation(prog.name, par.name.c_str());
                prog.locations.push_back(loc);
                const bool tex = par.type == Effect::Type::kTexture || par.type == Effect::Type::kTextureCube;
                prog.units.push_back(tex && loc >= 0 ? unit : -1);
                // The sampler uniform is set just this once, since a texture's unit never changes
                // within a program.
                if (tex && loc >= 0)
                    glProgramUniform1i(prog.name, loc, unit++);
            }
            // One slot for each parameter, holding the version last uploaded to this program.
            prog.uploaded.assign(fx_.parameters_.size(), 0);
            prog.viewportLoc = glGetUniformLocation(prog.name, "fxViewport");
            prog.fogColourLoc = glGetUniformLocation(prog.name, "fxFogColor");
            prog.fogOnLoc = glGetUniformLocation(prog.name, "fxFogOn");
            prog.alphaFuncLoc = glGetUniformLocation(prog.name, "fxAlphaFunc");
            prog.alphaRefLoc = glGetUniformLocation(prog.name, "fxAlphaRef");
            // Taken before the push, so it is the index the program is about to get.
            tech.passes[p].program = static_cast<int>(fx_.programs_.size());
            built[key] = tech.passes[p].program;
            fx_.programs_.push_back(std::move(prog));
        }
    }
    return true;
}

// Returns null on any failure, with the reason appended to the log if one was given. Programs
// linked before the failure are already in the effect, so its destructor deletes them.
std::unique_ptr<Effect> Effect::Parse(Device& device, const std::string& text, std::string* log) {
    std::string scratch;
    if (!log)
        log = &scratch;
    std::unique_ptr<Effect> fx(new Effect(device));
    EffectParser parser(*fx, log);
    if (!parser.Parse(text) || !parser.Build())
        return nullptr;
    // Build has nothing to reject when there are no techniques, so this case needs its own check.
    if (fx->techniques_.empty()) {
        *log += "no technique\n";
        return nullptr;
    }
    const uint32_t white = 0xFFFFFFFF, clear[6] = {};
    // Fallbacks that BeforeDraw binds when a texture parameter is unset, destroyed or of the wrong
    // kind.
    fx->white_ = device.CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8);
    fx->blackCube_ = device.CreateCubeTexture(1, 1, TextureFormat::kA8R8G8B8);
    if (fx->white_)
        fx->white_->Upload(0, 0, &white, 4);
    if (fx->blackCube_)
        for (int face = 0; face < 6; ++face)
            fx->blackCube_->Upload(0, face, &clear[face], 4);
    fx->technique_ = 0;
    return fx;
}

// Looks for the file at the host path, which is also the path named in the message when it cannot
// be opened.
std::unique_ptr<Effect> Effect::Load(Device& device, const std::string& path, std::string* log) {
    const std::string p = os::HostPath(path);
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        if (log)
            *log += "cannot open " + p + "\n";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(device, text.str(), log);
}

// The effect has no parameters or techniques, so name lookups find nothing and the setters return
// without doing anything.
std::unique_ptr<Effect> Effect::CreateEmpty(Device& device) {
    return std::unique_ptr<Effect>(new Effect(device));
}

Effect::~Effect() {
    // A waiting draw may still need one of these programs, so it is issued before they are
    // deleted.
    device_.DrawQueued();
    // The device holds a bare pointer to this effect as its hook; it has to be cleared while the
    // effect still exists.
    if (activePass_ >= 0)
        device_.SetProgramHook(0, nullptr);
    for (Program& p : programs_)
        glDeleteProgram(p.name);
}

// A null name gives kNoHandle. Technique names may repeat in the file, and the first match wins.
int Effect::GetTechniqueByName(const char* name) const {
    for (size_t i = 0; name && i < techniques_.size(); ++i)
        if (techniques_[i].name == name)
            return static_cast<int>(i);
    return kNoHandle;
}

int Effect::GetParameterByName(const char* name) const {
    for (size_t i = 0; name && i < parameters_.size(); ++i)
        if (parameters_[i].name == name)
            return static_cast<int>(i);
    return kNoHandle;
}

const std::string& Effect::TechniqueName(int handle) const {
    // A static string, so that a bad handle can also be answered with a reference.
    static const std::string none;
    return handle >= 0 && handle < TechniqueCount() ? techniques_[handle].name : none;
}

// Takes effect at the next outermost Begin; a technique already begun keeps running.
bool Effect::SetTechnique(int handle) {
    if (handle < 0 || handle >= TechniqueCount())
        return false;
    technique_ = handle;
    return true;
}

Effect::Parameter* Effect::Param(int handle) {
    return handle >= 0 && handle < static_cast<int>(parameters_.size()) ? &parameters_[handle] : nullptr;
}

// Must be called before the new value is stored, because a waiting draw belongs to the old one.
// That draw is issued only if the program last used reads this parameter; otherwise later draws
// may still join it. The new version makes each program that reads the parameter upload it at its
// next draw. The argument must be an element of parameters_, as the handle comes from its address.
void Effect::Touch(Parameter& p) {
    const size_t handle = static_cast<size_t>(&p - parameters_.data());
    if (lastProgram_ >= 0 && programs_[lastProgram_].locations[handle] >= 0 && device_.HasWaitingDraw())
        device_.IssueWaitingDraw();
    ++p.version;
}

void Effect::SetValue(int handle, const void* data, size_t bytes) {
    Parameter* p = Param(handle);
    if (!p || !data || p->values.empty())
        return;
    // Whole 4-byte values only, and no more than the parameter holds: 10 bytes give 2 values.
    const size_t n = std::min(bytes / 4, p->values.size());
    // Integers are converted by value, not by bits, because all parameters are stored as floats;
    // BeforeDraw turns them back.
    if (p->type == Type::kInt || p->type == Type::kBool) {
        const auto* v = static_cast<const int32_t*>(data);
        std::vector<float> converted(v, v + n);
        SetFloatArray(handle, converted.data(), static_cast<int>(n));
    } else {
        SetFloatArray(handle, static_cast<const float*>(data), static_cast<int>(n));
    }
}

// On a matrix array this fills the first element only.
void Effect::SetMatrix(int handle, const math::Matrix& m) {
    SetFloatArray(handle, m.Data(), 16);
}

// The copy is cut to the parameter's size, so on a float3 the w is dropped.
void Effect::SetVector(int handle, const math::Vec4& v) {
    const float f[4] = {v.x, v.y, v.z, v.w};
    SetFloatArray(handle, f, 4);
}

void Effect::SetFloat(int handle, float f) {
    SetFloatArray(handle, &f, 1);
}

// Stored as a float, which holds integers exactly up to 16777216 in magnitude.
void Effect::SetInt(int handle, int i) {
    const float f = static_cast<float>(i);
    SetFloatArray(handle, &f, 1);
}

// Writes from the first float on and leaves the rest: 2 values given to a float4 change x and y,
// and 4 given to a float3 store 3.
void Effect::SetFloatArray(int handle, const float* values, int count) {
    Parameter* p = Param(handle);
    if (!p || !values || count <= 0 || p->values.empty())
        return;
    const size_t n = std::min(static_cast<size_t>(count), p->values.size());
    // The same values again change nothing: the shader keeps them and a waiting draw may still be joined.
    if (std::equal(values, values + n, p->values.begin()))
        return;
    Touch(*p);
    std::copy(values, values + n, p->values.begin());
}

void Effect::SetVectorArray(int handle, const math::Vec4* values, int count) {
    Parameter* p = Param(handle);
    if (!p || !values || count <= 0 || p->values.empty())
        return;
    // Each vector fills one element of the array, as many components as the element has.
    const int comps = static_cast<int>(p->values.size()) / p->count;
    // Built in a copy so the result can be compared first, and the stored values stay untouched
    // until Touch has issued the waiting draw. In a float3 array of 4, comps is 12 / 4 = 3, so
    // vector 2 starts at float 6 and its w is dropped.
    std::vector<float> next = p->values;
    for (int i = 0; i < std::min(count, p->count); ++i) {
        const float v[4] = {values[i].x, values[i].y, values[i].z, values[i].w};
        for (int c = 0; c < std::min(comps, 4); ++c)
            next[static_cast<size_t>(i * comps + c)] = v[c];
    }
    if (next == p->values)
        return;
    Touch(*p);
    p->values = std::move(next);
}

// Keeps the bare pointer without owning the texture; whether it still exists is checked at each
// draw.
void Effect::SetTexture(int handle, GpuTexture* texture) {
    Parameter* p = Param(handle);
    if (!p || (p->type != Type::kTexture && p->type != Type::kTextureCube) || p->texture == texture)
        return;
    Touch(*p);
    p->texture = texture;
}

std::vector<float> Effect::GetFloats(int handle) const {
    return handle >= 0 && handle < static_cast<int>(parameters_.size()) ? parameters_[handle].values
                                                                        : std::vector<float>();
}

// Calls may nest. Only the outermost one captures the states and fixes the active technique; inner
// ones just count, and report the passes of the technique already running.
int Effect::Begin() {
    const int passes = technique_ >= 0 ? static_cast<int>(techniques_[technique_].passes.size()) : 0;
    if (beginDepth_ > 0) {
        ++beginDepth_;
        return activeTechnique_ >= 0 ? static_cast<int>(techniques_[activeTechnique_].passes.size()) : 0;
    }
    beginDepth_ = 1;
    activeTechnique_ = technique_;
    saved_ = device_.CaptureStates();
    return passes;
}

bool Effect::BeginPass(int pass) {
    if (beginDepth_ == 0 || activeTechnique_ < 0)
        return false;
    const Technique& t = techniques_[activeTechnique_];
    if (pass < 0 || pass >= static_cast<int>(t.passes.size()))
        return false;
    const Pass& p = t.passes[pass];
    // These go on top of the current states. Nothing undoes them between passes, so a state set by
    // pass 0 still holds in pass 1 unless that pass sets it too.
    for (const auto& [state, value] : p.states)
        device_.SetRenderState(state, value);
    device_.SetProgramHook(programs_[p.program].name, this);
    activePass_ = pass;
    return true;
}

// Gives drawing back to the fixed-function emulation but leaves the pass's states in place until
// End.
void Effect::EndPass() {
    if (activePass_ < 0)
        return;
    device_.SetProgramHook(0, nullptr);
    activePass_ = -1;
}

void Effect::End() {
    // An End without a Begin is ignored, and inner Ends only lower the count.
    if (beginDepth_ == 0 || --beginDepth_ > 0)
        return;
    // Closes a pass that was left open, so the hook is gone before the states are put back.
    EndPass();
    device_.ApplyStates(saved_);
    activeTechnique_ = -1;
}

// Runs with the program bound. Uniforms stay in the program object between draws, so values are
// sent only when they differ from those it last received.
void Effect::BeforeDraw() {
    if (activeTechnique_ < 0 || activePass_ < 0)
        return;
    // Remembered beyond the end of the pass, because Touch needs it while a draw is still waiting.
    lastProgram_ = techniques_[activeTechnique_].passes[activePass_].program;
    Program& prog = programs_[lastProgram_];
    for (size_t i = 0; i < parameters_.size(); ++i) {
        Parameter& p = parameters_[i];
        const int loc = prog.locations[i];
        if (loc < 0)
            continue;
        if (p.type == Type::kTexture || p.type == Type::kTextureCube) {
            // A missing picture reads white; a missing environment adds nothing.
            // A texture destroyed since it was set is never touched.
            GpuTexture* t = device_.IsLive(p.texture) ? p.texture : nullptr;
            const TextureKind want = p.type == Type::kTexture ? TextureKind::k2D : TextureKind::kCube;
            if (!t || t->Kind() != want)
                t = p.type == Type::kTexture ? white_.get() : blackCube_.get();
            // Textures are bound for every draw and bypass the version check, since a unit is
            // device state and not part of the program.
            device_.BindTextureUnit(prog.units[i], t, p.sampler);
            continue;
        }
        // Versions are tracked by program: after one change, two programs that read the parameter
        // each upload it once, at their own next draw.
        if (prog.uploaded[i] == p.version)
            continue;
        prog.uploaded[i] = p.version;
        const GLsizei n = p.count;
        switch (p.type) {
        case Type::kFloat:
            glProgramUniform1fv(prog.name, loc, n, p.values.data());
            break;
        case Type::kFloat2:
            glProgramUniform2fv(prog.name, loc, n, p.values.data());
            break;
        case Type::kFloat3:
            glProgramUniform3fv(prog.name, loc, n, p.values.data());
            break;
        case Type::kFloat4:
            glProgramUniform4fv(prog.name, loc, n, p.values.data());
            break;
        case Type::kMatrix:
            // Row-vector matrices go up unchanged: the shaders compute M * v.
            glProgramUniformMatrix4fv(prog.name, loc, n, GL_FALSE, p.values.data());
            break;
        default: {
            // Bool uniforms accept integer uploads, so int and bool share this path.
            std::vector<GLint> ints(p.values.size());
            for (size_t k = 0; k < ints.size(); ++k)
                ints[k] = static_cast<GLint>(p.values[k]);
            glProgramUniform1iv(prog.name, loc, n, ints.data());
            break;
        }
        }
    }
    // The device's values go up only when they differ from what this program has.
    const Viewport& vp = device_.GetViewport();
    // Width and height are at least 1, so a shader can divide by them.
    const float area[4] = {static_cast<float>(vp.x), static_cast<float>(vp.y),
                           static_cast<float>(std::max(vp.width, 1)), static_cast<float>(std::max(vp.height, 1))};
    if (prog.viewportLoc >= 0 && !std::equal(area, area + 4, prog.viewport)) {
        glProgramUniform4fv(prog.name, prog.viewportLoc, 1, area);
        std::copy(area, area + 4, prog.viewport);
    }
    const uint32_t fogColour = device_.GetRenderState(RenderState::kFogColor);
    // fogOn becomes 0 or 1 further down, so ~0u can only be met before the program's first pass
    // through here, where it forces the colour up. This test must therefore stay ahead of that
    // assignment.
    if (prog.fogColourLoc >= 0 && (fogColour != prog.fogColour || prog.fogOn == ~0u)) {
        const uint32_t c = fogColour;
        // Reorders ARGB to red, green, blue, alpha: 0xFF804020 goes up as about 0.502, 0.251,
        // 0.125, 1.
        glProgramUniform4f(prog.name, prog.fogColourLoc, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                           (c & 0xFF) / 255.0f, ((c >> 24) & 0xFF) / 255.0f);
    }
    prog.fogColour = fogColour;
    const uint32_t fogOn = device_.GetRenderState(RenderState::kFogEnable) ? 1 : 0;
    if (prog.fogOnLoc >= 0 && fogOn != prog.fogOn)
        glProgramUniform1i(prog.name, prog.fogOnLoc, static_cast<GLint>(fogOn));
    prog.fogOn = fogOn;
    if (prog.alphaFuncLoc >= 0) {
        const bool on = device_.GetRenderState(RenderState::kAlphaTestEnable) != 0;
        // 0 tells the shader that the test is off. Values above 8 are cut to 8, which passes every
        // fragment.
        const uint32_t func = on ? std::min<uint32_t>(device_.GetRenderState(RenderState::kAlphaFunc), 8) : 0;
        // Kept on the 0 to 255 scale, because the shader rounds its alpha to the same steps: 0.5
        // becomes 128.
        const uint32_t ref = device_.GetRenderState(RenderState::kAlphaRef) & 0xFF;
        if (func != prog.alphaFunc)
            glProgramUniform1i(prog.name, prog.alphaFuncLoc, static_cast<GLint>(func));
        if (ref != prog.alphaRef)
            glProgramUniform1f(prog.name, prog.alphaRefLoc, static_cast<float>(ref));
        prog.alphaFunc = func;
        prog.alphaRef = ref;
    }
}

} // namespace plat::gfx
