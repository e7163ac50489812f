// Writes HOD model files and motion records, for the data generator and the tests.
#pragma once

#include "platform/math/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct HodNodeDesc {
    int32_t partFlag = 1;
    std::string meshName;
    plat::math::Matrix local;
    std::vector<HodNodeDesc> children;
};

void AppendHodHeader(std::vector<uint8_t>* out);
// One raw node record; the name is cut to 255 bytes and terminated.
void AppendHodNodeRecord(std::vector<uint8_t>* out, int32_t partFlag, int32_t childCount, const std::string& name,
                         const plat::math::Matrix& local);
// The header, then the tree depth-first.
void AppendHodModel(std::vector<uint8_t>* out, const HodNodeDesc& root);
// One motion record: the header and one entry per pose, in the model's tree order.
void AppendHodMotion(std::vector<uint8_t>* out, const std::vector<plat::math::Matrix>& poses);
