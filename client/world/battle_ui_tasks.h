// The battle's small 2D tasks: a full-window fade, a coloured rectangle, centred and placed pictures, a screen
// line, a message box and a text label that can type itself out. Battle-flow code creates them in the battle's
// task list and changes their fields from outside; they draw through the battle's sprite transform and textures.
#pragma once

#include "client/engine/app/task.h"
#include "client/engine/assets/texture.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstdint>

// Every 2D layout is made for a 1024 x 768 screen and scaled to the window.
constexpr float kLayoutWidth = 1024.0f;
constexpr float kLayoutHeight = 768.0f;
// Slot of the one-pixel white picture in the battle's HUD and effect tables.
constexpr int kDotTextureSlot = 7;
constexpr int kLabelTextBytes = 256;
constexpr int kMessageTextBytes = 256;
constexpr uint32_t kMessageBoxCover = 0xC8000000u;
constexpr int kMessageBoxFont = 1;

// Label styles.
constexpr uint8_t kLabelPlain = 0;
constexpr uint8_t kLabelTypedOut = 1;

// Scaling (App::scaleX, App::scaleY): layout units to window pixels.
plat::math::Matrix LayoutScaling();

// What the tasks with a remove flag return from Update: removed once the flag is set.
inline int TaskRemoveFlag(int32_t removeFlag) {
    return removeFlag ? kTaskRemove : kTaskKeep;
}

// The shape of the fade, rectangle and picture tasks: an alpha of 0-255, and -1 to end the task.
class OverlayTask : public Task {
public:
    int Update() override { return alpha == -1 ? kTaskRemove : kTaskKeep; }
    void SetAlpha(int32_t value) { alpha = value & 0xFF; }

    int32_t alpha = 0;
};

// Black over the whole window at the alpha.
class ScreenFadeTask : public OverlayTask {
public:
    void Draw2D() override;
};

class ColorRectTask : public OverlayTask {
public:
    void Draw2D() override;

    float x = 0, y = 0, width = 0, height = 0;
    uint8_t red = 0, green = 0, blue = 0;
};

// Its own picture, centred on the layout screen; the creator loads it.
class CenteredPictureTask : public OverlayTask {
public:
    void Draw2D() override;

    Texture picture;
};

// Someone else's picture with its centre at (x, y), scaled.
class PictureTask : public OverlayTask {
public:
    void Draw2D() override;

    float x = 0, y = 0;
    float scaleX = 0, scaleY = 0;
    Texture* picture = nullptr;
};

// A line in window pixels, drawn in the 3D pass.
class FrameLinesTask : public Task {
public:
    int Update() override { return TaskRemoveFlag(removeFlag); }
    void Draw3D() override;

    int32_t removeFlag = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t visible = 1;
};

// A darkened window with one centred text.
class MessageBoxTask : public Task {
public:
    int Update() override { return TaskRemoveFlag(removeFlag); }
    void Draw2D() override;

    int32_t removeFlag = 0;
    int32_t visible = 1;
    char text[kMessageTextBytes] = {};
};

class TextLabelTask : public Task {
public:
    // Counts the frame and, typed out, shows one more character every typing interval.
    int Update() override;
    void Draw2D() override;
    // Copies the text with its NUL (at most 255 bytes fit).
    void SetText(const char* textCp932);

    int32_t frameCount = 0;
    int32_t removeFlag = 0;
    int32_t visible = 1;
    char text[kLabelTextBytes] = {};
    plat::gfx::Rect rect = {0, 0, 1024, 768};
    float x = 0, y = 0;
    int32_t textFormat = 0;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t fontIndex = 1;
    uint8_t style = kLabelPlain;
    int32_t shownLength = 0;
    int32_t typingInterval = 1;
};
