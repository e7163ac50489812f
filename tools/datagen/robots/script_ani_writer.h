// Writes a robot's animation file: a tag, a text, the HOD model, then exactly 200 animation blocks of key frames
// and timed event texts. The file is stored plain; the meshes it names are scrambled on their own.
#pragma once

#include "client/engine/assets/model_hod_writer.h"
#include "platform/math/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr int kAniAnimations = 200;
constexpr int kAniKeyHeaderBytes = 30;

// One key of an animation: the 30 header bytes kept with the root's key, and one pose per node in the model's
// tree order (depth-first, children in slot order).
struct AniKey {
    uint8_t header[kAniKeyHeaderBytes] = {};
    std::vector<plat::math::Matrix> poses;
};

// One timed event text. A statement with a closing character may be followed by a blank and the next one
// ("ATTACK(30,100,0.5) BURNER(1)"); one that ends with its value ends at ";" or CR LF ("AnimeLoop=1;GvEnable=1"),
// since a blank is stepped over inside a value. Move and Force take two opening characters: "Move=(0,0,0.5)".
struct AniEvent {
    int32_t time = 0;
    float speed = 0;
    std::string text;
};

struct AniAnimation {
    std::string name;
    std::vector<AniKey> keys;
    std::vector<AniEvent> events;
};

// The tag and the text (256 bytes, cut and NUL-padded).
void AppendAniHeader(std::vector<uint8_t>* out, const std::string& text);
// One animation block; the key and event counts are written as the lists hold them.
void AppendAniAnimation(std::vector<uint8_t>* out, const AniAnimation& animation);
void AppendAniInt32(std::vector<uint8_t>* out, int32_t v);

// The whole file; animations past the end of the list (up to 200) are written empty, more than 200 are dropped.
std::vector<uint8_t> ScriptAniBytes(const HodNodeDesc& model, const std::vector<AniAnimation>& animations);

} // namespace datagen
