// Writing the animation file, field by field, little-endian.
#include "tools/datagen/robots/robot_ani_file.h"

#include <cstring>

namespace robots {

namespace {

constexpr int kTextBytes = 256;
constexpr int kNameBytes = 256;
constexpr int kKeyHeaderBytes = 30;

// The value goes through uint32_t so that the shifts also work for negatives: -1 becomes four FF
// bytes and 256 becomes 00 01 00 00.
void AppendInt32(std::vector<uint8_t>* out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// Copies at most size - 1 bytes, so the zero-filled field keeps a closing zero even when the text
// is cut. size must be at least 1, or size - 1 wraps round.
void AppendFixed(std::vector<uint8_t>* out, const std::string& text, size_t size) {
    std::vector<uint8_t> field(size, 0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), size - 1));
    out->insert(out->end(), field.begin(), field.end());
}

} // namespace

std::vector<uint8_t> AnimationFileBytes(const Skeleton& skeleton, const HodNodeDesc& model,
                                        const std::vector<Clip>& clips) {
    std::vector<uint8_t> out;
    for (char c : {'A', 'N', 'I'})
        out.push_back(uint8_t(c));
    AppendFixed(&out, "robot animation", kTextBytes);
    AppendHodModel(&out, model);
    for (int a = 0; a < kAnimationSlots; ++a) {
        // A null clip still fills its slot: 256 zero name bytes and two zero counts, 264 bytes in
        // all, so the slots after it stay in step.
        const Clip* clip = a < int(clips.size()) && clips[size_t(a)].Exists() ? &clips[size_t(a)] : nullptr;
        AppendFixed(&out, clip ? clip->name : std::string(), kNameBytes);
        AppendInt32(&out, clip ? int32_t(clip->keys.size()) : 0);
        if (clip) {
            for (const Pose& pose : clip->keys) {
                out.resize(out.size() + kKeyHeaderBytes, 0);
                AppendHodMotion(&out, skeleton.LocalMatrices(pose));
            }
        }
        AppendInt32(&out, clip ? int32_t(clip->events.size()) : 0);
        if (clip) {
            for (const EventRecord& e : clip->events) {
                AppendInt32(&out, e.time);
                uint32_t bits;
                // Copies the float's bit pattern unchanged; a cast would turn 1.5 into 1.
                std::memcpy(&bits, &e.speed, 4);
                AppendInt32(&out, int32_t(bits));
                // The length counts bytes, and no closing zero follows the text.
                AppendInt32(&out, int32_t(e.text.size()));
                out.insert(out.end(), e.text.begin(), e.text.end());
            }
        }
    }
    return out;
}

} // namespace robots
