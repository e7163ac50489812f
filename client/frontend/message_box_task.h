// The menus' message box: one text centred on the screen over a darkened backdrop, and the full-screen picture
// the room shows when the battle begins. Both stay until their close flag is set.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

class Texture;

constexpr uint32_t kMessageBoxKey = 10000;
constexpr int kMessageBoxTextSize = 256;

// Fonts of the menus (the App makes slots 0 to 5).
constexpr int kFontSmall = 0;   // 12 px
constexpr int kFontMedium = 1;  // 24 px
constexpr int kFontLarge = 3;   // 64 px
constexpr int kFontCaption = 4; // 18 px

class LoginMessageBoxTask : public SelfEndingTask {
public:
    void Draw2D() override;

    char text[kMessageBoxTextSize] = {};
    Texture* dot = nullptr; // stretched over the screen in 0xC8000000
};

class FullScreenPictureTask : public SelfEndingTask {
public:
    void Draw2D() override;

    Texture* picture = nullptr;
};
