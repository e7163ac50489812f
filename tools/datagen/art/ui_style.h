// The look shared by the game's 2D pictures: colours, panels with cut corners, titles and the starry backdrop.
#pragma once

#include "tools/datagen/art/canvas.h"

namespace art {

namespace ui {
const Rgba kCyan{0.45f, 0.85f, 1.0f, 1};
const Rgba kPanel{0.02f, 0.07f, 0.14f, 0.78f};
const Rgba kPanelLight{0.08f, 0.2f, 0.34f, 0.85f};
const Rgba kGold{1.0f, 0.82f, 0.3f, 1};
const Rgba kWhite{1, 1, 1, 1};
const Rgba kBlack{0, 0, 0, 1};
} // namespace ui

// A dark translucent panel with a thin bright border whose top-left and bottom-right corners are cut.
void Panel(Canvas& c, float x0, float y0, float x1, float y1, float cut, Rgba fill = ui::kPanel,
           Rgba border = ui::kCyan);
// Deep blue space with a few hundred stars, filling the picture.
void StarryBackdrop(Canvas& c, uint32_t seed);
// A heading: large white text with a dark outline and a cyan underline, centred on x.
void Heading(Canvas& c, const std::string& utf8, float x, float y, int size);
// A label text in the HUD style: white with a thin dark outline.
TextStyle LabelStyle(int size, Rgba colour = ui::kWhite);

} // namespace art
