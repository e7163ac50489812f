// Effects: techniques of passes (render states plus a GLSL program) and named parameters, read from our own
// text format. Begin saves the device states and End puts them back; a Begin inside an open Begin is ignored
// together with its End. Parameters set between draws reach the shader at the next draw.
#pragma once

#include "platform/gfx/device.h"
#include "platform/math/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::gfx {

// Parameter or technique handle; kNoHandle when the name is unknown (every setter then does nothing).
constexpr int kNoHandle = -1;

class Effect final : public ProgramHook {
public:
    // Null with the reason (parse errors with their line, GLSL logs with technique and pass) in *log.
    static std::unique_ptr<Effect> Parse(Device& device, const std::string& text, std::string* log);
    static std::unique_ptr<Effect> Load(Device& device, const std::string& path, std::string* log);
    // An effect without techniques or parameters: every operation does nothing and Begin gives 0 passes.
    static std::unique_ptr<Effect> CreateEmpty(Device& device);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    int GetTechniqueByName(const char* name) const;
    int GetParameterByName(const char* name) const;
    int TechniqueCount() const { return static_cast<int>(techniques_.size()); }
    const std::string& TechniqueName(int handle) const;
    bool SetTechnique(int handle);
    bool SetTechnique(const char* name) { return SetTechnique(GetTechniqueByName(name)); }
    int GetTechnique() const { return technique_; }

    // Values convert between float and int parameters; vectors and arrays fill as many values as both hold.
    void SetMatrix(int handle, const math::Matrix& m);
    void SetVector(int handle, const math::Vec4& v);
    void SetFloat(int handle, float f);
    void SetInt(int handle, int i);
    void SetFloatArray(int handle, const float* values, int count);
    void SetVectorArray(int handle, const math::Vec4* values, int count);
    void SetValue(int handle, const void* data, size_t bytes); // floats, or ints for int parameters
    void SetTexture(int handle, GpuTexture* texture);
    void SetMatrix(const char* name, const math::Matrix& m) { SetMatrix(GetParameterByName(name), m); }
    void SetVector(const char* name, const math::Vec4& v) { SetVector(GetParameterByName(name), v); }
    void SetFloat(const char* name, float f) { SetFloat(GetParameterByName(name), f); }
    void SetInt(const char* name, int i) { SetInt(GetParameterByName(name), i); }
    void SetFloatArray(const char* name, const float* v, int n) { SetFloatArray(GetParameterByName(name), v, n); }
    void SetVectorArray(const char* name, const math::Vec4* v, int n) {
        SetVectorArray(GetParameterByName(name), v, n);
    }
    void SetValue(const char* name, const void* data, size_t bytes) { SetValue(GetParameterByName(name), data, bytes); }
    void SetTexture(const char* name, GpuTexture* t) { SetTexture(GetParameterByName(name), t); }
    // Reading back (tests and tools): the parameter's values as floats.
    std::vector<float> GetFloats(int handle) const;

    // Pass count of the technique (0 without one). Inside an open Begin: the same count, and nothing else.
    int Begin();
    bool BeginPass(int pass);
    void EndPass();
    void End();
    void CommitChanges() {}

    void BeforeDraw() override;

    enum class Type { kFloat, kFloat2, kFloat3, kFloat4, kMatrix, kInt, kBool, kTexture, kTextureCube };
    struct Parameter {
        std::string name;
        Type type = Type::kFloat;
        int count = 1; // array length
        std::vector<float> values;
        GpuTexture* texture = nullptr;
        uint32_t sampler[static_cast<int>(SamplerState::kCount)] = {};
        uint32_t version = 1;
    };
    struct Program {
        unsigned name = 0;
        std::vector<int> locations; // per parameter, -1 when the program does not use it
        std::vector<int> units;     // per texture parameter: its unit, -1 when unused
        std::vector<uint32_t> uploaded;
        int viewportLoc = -1, fogColourLoc = -1, fogOnLoc = -1, alphaFuncLoc = -1, alphaRefLoc = -1;
        // The device values these were last sent with (the viewport, fog colour and switch, alpha test).
        float viewport[4] = {-1, -1, -1, -1};
        uint32_t fogColour = 0, fogOn = ~0u, alphaFunc = ~0u, alphaRef = ~0u;
    };
    struct Pass {
        std::string name;
        std::vector<std::pair<RenderState, uint32_t>> states;
        int program = -1;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
    };

private:
    explicit Effect(Device& device) : device_(device) {}
    Parameter* Param(int handle);
    // A parameter takes new values: a draw still waiting with a program that reads it is issued first.
    void Touch(Parameter& p);

    Device& device_;
    std::vector<Parameter> parameters_;
    std::vector<Program> programs_;
    std::vector<Technique> techniques_;
    std::unique_ptr<GpuTexture> white_, blackCube_;
    int technique_ = -1;
    int beginDepth_ = 0;
    int activeTechnique_ = -1;
    int activePass_ = -1;
    // The program of the last draw, which may still be waiting in the device.
    int lastProgram_ = -1;
    StateBlock saved_{};

    friend class EffectParser;
};

} // namespace plat::gfx
