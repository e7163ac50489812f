// Records every sprite picture and text the game draws while it lives, with the transform that placed it.
#pragma once

#include "client/engine/render/sprite_draw.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <string>
#include <vector>

namespace testsupport {

struct RecordedPicture {
    const Texture* texture = nullptr;
    bool hasSource = false;
    plat::gfx::Rect source;
    plat::math::Vec3 position;
    uint32_t argb = 0;
    plat::math::Matrix transform;
    // Where the picture's top-left corner lands in window pixels.
    float WindowX() const {
        return position.x * transform.m[0][0] + position.y * transform.m[1][0] + transform.m[3][0];
    }
    float WindowY() const {
        return position.x * transform.m[0][1] + position.y * transform.m[1][1] + transform.m[3][1];
    }
};

struct RecordedText {
    int font = 0;
    std::string text; // the bytes asked for
    int count = 0;
    plat::gfx::Rect rect;
    uint32_t format = 0;
    uint32_t argb = 0;
    plat::math::Matrix transform;
    // Where the rectangle's top-left corner lands in window pixels (transforms of scale and translation).
    float WindowLeft() const { return float(rect.left) * transform.m[0][0] + transform.m[3][0]; }
    float WindowTop() const { return float(rect.top) * transform.m[1][1] + transform.m[3][1]; }
};

class SpriteRecorder : public SpriteDrawRecorder {
public:
    SpriteRecorder() { previous_ = SetSpriteDrawRecorder(this); }
    ~SpriteRecorder() override { SetSpriteDrawRecorder(previous_); }
    SpriteRecorder(const SpriteRecorder&) = delete;
    SpriteRecorder& operator=(const SpriteRecorder&) = delete;

    void Picture(const Texture* texture, const plat::gfx::Rect* source, const plat::math::Vec3& position, uint32_t argb,
                 const plat::math::Matrix& transform) override {
        RecordedPicture p;
        p.texture = texture;
        p.hasSource = source != nullptr;
        if (source)
            p.source = *source;
        p.position = position;
        p.argb = argb;
        p.transform = transform;
        pictures.push_back(p);
    }
    void Text(int font, const char* text, int count, const plat::gfx::Rect& rect, uint32_t format, uint32_t argb,
              const plat::math::Matrix& transform) override {
        RecordedText t;
        t.font = font;
        const std::string all(text);
        t.text = count < 0 ? all : all.substr(0, size_t(count));
        t.count = count;
        t.rect = rect;
        t.format = format;
        t.argb = argb;
        t.transform = transform;
        texts.push_back(t);
    }
    // With a glyph width set, every byte of a measured text is that many pixels wide and a line 12 high.
    bool Measure(int, const char* text, int count, int* width, int* height) override {
        if (glyphWidth <= 0)
            return false;
        const size_t bytes = count < 0 ? std::string(text).size() : size_t(count);
        *width = int(bytes) * glyphWidth;
        *height = 12;
        return true;
    }
    void Clear() {
        pictures.clear();
        texts.clear();
    }
    // Every picture of the texture, in drawing order.
    std::vector<RecordedPicture> Of(const Texture* texture) const {
        std::vector<RecordedPicture> found;
        for (const RecordedPicture& p : pictures) {
            if (p.texture == texture)
                found.push_back(p);
        }
        return found;
    }

    std::vector<RecordedPicture> pictures;
    std::vector<RecordedText> texts;
    int glyphWidth = 0;

private:
    SpriteDrawRecorder* previous_ = nullptr;
};

} // namespace testsupport
