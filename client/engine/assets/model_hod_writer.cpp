// HOD writing, little-endian and field by field like the reader.
#include "client/engine/assets/model_hod_writer.h"

#include "client/engine/assets/model.h"

#include <algorithm>
#include <cstring>

namespace {

void AppendBytes(std::vector<uint8_t>* out, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + n);
}

// The value's bytes are copied as they lie in memory, so the little-endian layout relies on a
// little-endian host.
void AppendInt32(std::vector<uint8_t>* out, int32_t v) {
    AppendBytes(out, &v, 4);
}

// Writes a node before its children, so the child counts alone carry the tree's shape: a root with
// two leaves gives three records with the counts 2, 0, 0.
void AppendNode(std::vector<uint8_t>* out, const HodNodeDesc& node) {
    AppendHodNodeRecord(out, node.partFlag, int32_t(node.children.size()), node.meshName, node.local);
    for (const HodNodeDesc& child : node.children)
        AppendNode(out, child);
}

} // namespace

void AppendHodHeader(std::vector<uint8_t>* out) {
    AppendBytes(out, "HOD", 3);
    AppendInt32(out, 1);
}

void AppendHodNodeRecord(std::vector<uint8_t>* out, int32_t partFlag, int32_t childCount, const std::string& name,
                         const plat::math::Matrix& local) {
    AppendInt32(out, partFlag);
    AppendInt32(out, childCount);
    // Zero-filled first, so a short name is padded with zeros and the last byte stays a
    // terminator: of a 300-character name 255 are kept.
    char field[kModelNameBytes] = {};
    std::memcpy(field, name.data(), std::min(name.size(), size_t(kModelNameBytes - 1)));
    AppendBytes(out, field, kModelNameBytes);
    // The matrix ends the record, which is always 4 + 4 + 256 + 64 = 328 bytes.
    AppendBytes(out, &local.m[0][0], sizeof(float) * 16);
}

void AppendHodModel(std::vector<uint8_t>* out, const HodNodeDesc& root) {
    AppendHodHeader(out);
    AppendNode(out, root);
}

void AppendHodMotion(std::vector<uint8_t>* out, const std::vector<plat::math::Matrix>& poses) {
    AppendHodHeader(out);
    for (const plat::math::Matrix& pose : poses)
        AppendHodNodeRecord(out, 0, 0, "", pose);
}
