// The robot animation file layout, front to back, with no offsets stored.
#include "tools/datagen/robots/script_ani_writer.h"

#include <algorithm>
#include <cstring>

namespace datagen {

namespace {

// Appends a robot animation file to a byte vector in reading order: tag, fixed-width text, model,
// then the animations. Keys, events and event texts are preceded by their count or length, which a
// sequential reader needs to find what follows, so field order and sizes must not change on their
// own.
constexpr char kTag[] = "ANI";
constexpr size_t kTextBytes = 256;
constexpr size_t kNameBytes = 256;

void AppendFixedText(std::vector<uint8_t>* out, const std::string& text, size_t bytes) {
    // At least one zero always follows the text: 300 bytes in a 256 field keep 255.
    const size_t n = std::min(text.size(), bytes - 1);
    out->insert(out->end(), text.begin(), text.begin() + std::ptrdiff_t(n));
    out->insert(out->end(), bytes - n, 0);
}

} // namespace

void AppendAniInt32(std::vector<uint8_t>* out, int32_t v) {
    // Little-endian on any host: 258 becomes 02 01 00 00.
    const uint32_t u = uint32_t(v);
    out->insert(out->end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}

void AppendAniHeader(std::vector<uint8_t>* out, const std::string& text) {
    out->insert(out->end(), kTag, kTag + 3);
    AppendFixedText(out, text, kTextBytes);
}

void AppendAniAnimation(std::vector<uint8_t>* out, const AniAnimation& animation) {
    AppendFixedText(out, animation.name, kNameBytes);
    AppendAniInt32(out, int32_t(animation.keys.size()));
    for (const AniKey& key : animation.keys) {
        out->insert(out->end(), key.header, key.header + kAniKeyHeaderBytes);
        AppendHodMotion(out, key.poses);
    }
    AppendAniInt32(out, int32_t(animation.events.size()));
    for (const AniEvent& e : animation.events) {
        AppendAniInt32(out, e.time);
        uint32_t speed;
        // Copies the four bytes of speed as they stand instead of converting the value.
        std::memcpy(&speed, &e.speed, 4);
        AppendAniInt32(out, int32_t(speed));
        AppendAniInt32(out, int32_t(e.text.size()));
        out->insert(out->end(), e.text.begin(), e.text.end());
    }
}

std::vector<uint8_t> ScriptAniBytes(const HodNodeDesc& model, const std::vector<AniAnimation>& animations) {
    std::vector<uint8_t> out;
    AppendAniHeader(&out, "robot animation");
    AppendHodModel(&out, model);
    const AniAnimation empty;
    // Exactly kAniAnimations entries are written: missing ones are padded with an empty animation
    // and extra ones are dropped.
    for (int a = 0; a < kAniAnimations; ++a)
        AppendAniAnimation(&out, a < int(animations.size()) ? animations[size_t(a)] : empty);
    return out;
}

} // namespace datagen
