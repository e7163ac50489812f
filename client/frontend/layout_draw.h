// Pictures and texts placed on the 1024 x 768 screen layout of the menus and scaled to the window, drawn through
// the graphics manager's sprite inside a scene's sprite pass. A texture without a picture draws nothing.
#pragma once

#include "platform/gfx/types.h"

#include <cstdint>

class Texture;

namespace layout {

constexpr float kWidth = 1024.0f;
constexpr float kHeight = 768.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// The picture at its file's size times scale, its top left at (x, y).
void DrawPicture(Texture* texture, float x, float y, float scale = 1.0f, uint32_t colour = kWhite);
// The source part of the picture (file pixels; the whole picture when null) stretched over width x height.
void DrawPictureSized(Texture* texture, const plat::gfx::Rect* source, float x, float y, float width, float height,
                      uint32_t colour = kWhite);
// A CP932 text with its top left at (x, y) in a font slot of the graphics manager.
void DrawText(int fontSlot, const char* text, float x, float y, uint32_t colour);
// The same over a black copy one pixel lower right.
void DrawShadowText(int fontSlot, const char* text, float x, float y, uint32_t colour);
// Width of the first n bytes (-1: all) in layout pixels; 0 without the font.
int TextWidth(int fontSlot, const char* text, int n = -1);
// Window pixels to layout pixels.
float ToLayoutX(int windowX);
float ToLayoutY(int windowY);

} // namespace layout
