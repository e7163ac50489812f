// Loading the generated sample humanoid and its motion file, and building small models in memory.
#pragma once

#include "client/engine/assets/model.h"
#include "client/engine/assets/model_hod_writer.h"
#include "client/engine/files/scramble.h"

#include <gtest/gtest.h>

#include "math/math_test_util.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace modeltest {

// Feeds sample files or byte buffers to a Model: bytes are held whole in memory, wrapped in a
// HodMemorySource and consumed front to back by the model's own readers. LoadSampleMotions writes
// through model->root, so the node tree must be there before it runs. The paths are relative and
// depend on the working directory.
constexpr char kSampleHod[] = "data/humanoid/humanoid.hod";
constexpr char kSampleMotion[] = "data/humanoid/humanoid.mot";
constexpr int kSampleNodes = 12;
enum SampleAnimation { kStand = 0, kWalk = 1, kWave = 2 };

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadAll(const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// A failed read gives -1, which a caller cannot tell from a stored -1.
inline int32_t TakeInt32(HodMemorySource& source) {
    int32_t v = 0;
    return source.Read(&v, 4) ? v : -1;
}

// The motion file: per animation its keys, each a 30-byte header for the root and one motion record.
inline bool LoadSampleMotions(Model* model, int32_t* loops = nullptr) {
    const std::vector<uint8_t> bytes = ReadAll(kSampleMotion);
    HodMemorySource source(bytes.data(), bytes.size());
    const int32_t count = TakeInt32(source);
    // A missing file ends here too: with no bytes to read, the count is -1.
    if (count <= 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // Declarators are initialised left to right, so the three reads follow the order in the
        // file.
        const int32_t animation = TakeInt32(source), loop = TakeInt32(source), keys = TakeInt32(source);
        // Must precede the key loop, which writes into Keys(animation).
        if (!model->AllocateAnimation(animation, keys))
            return false;
        // Indexed by animation number, not by position in the file, so the array must reach the
        // highest number.
        if (loops)
            loops[animation] = loop;
        for (int32_t k = 0; k < keys; ++k) {
            if (!source.Read(model->root->Keys(animation)[k].header, kModelKeyHeaderBytes) ||
                !model->ReadHodMotion(source, animation, k))
                return false;
        }
    }
    return true;
}

inline HodNodeDesc Node(int32_t flag, const std::string& name, std::vector<HodNodeDesc> children = {}) {
    HodNodeDesc n;
    n.partFlag = flag;
    n.meshName = name;
    n.children = std::move(children);
    return n;
}

// Hands back ReadHod's own result, so tests can check failure codes as well as success.
inline int32_t ReadBytes(Model* model, const std::vector<uint8_t>& bytes) {
    HodMemorySource source(bytes.data(), bytes.size());
    return model->ReadHod(source, 0, 0, nullptr);
}

using mathtest::ExpectMatrix;
using mathtest::Rows;

} // namespace modeltest
