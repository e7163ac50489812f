// The cockpit display's pictures ("Texture" folder, scrambled), sized for the source rectangles and positions
// that the HUD draws them with on the 1024 x 768 layout: gauges, HP panel, special gauge, lock rings, radar,
// warning arrows, kills-and-score window, lives icon and the one-pixel quad.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/ui_style.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"

#include <cmath>

namespace hudart {

namespace {

using art::Canvas;
using art::FileKind;
using art::Rgba;
namespace ui = art::ui;

constexpr float kPi = 3.14159265f;

// One white texel: fades, rectangles and bars stretch it.
Canvas Dot() {
    return Canvas(1, 1, ui::kWhite);
}

// A 28 x 600 gauge column, brightest at the top, cut into segments.
Canvas GaugeFill(Rgba top, Rgba bottom) {
    Canvas c(28, 600);
    c.PaintAll([&](float x, float y) {
        Rgba col = art::Mix(top, bottom, y / 600.0f);
        const float seg = std::fmod(y, 12.0f) < 2.0f ? 0.55f : 1.0f;
        const float sheen = 0.8f + 0.35f * std::exp(-std::pow((x - 9) / 5.0f, 2.0f));
        col = art::Scale(col, seg * sheen);
        return col;
    });
    return c;
}

// The frame the fill column is drawn into at (2, 15): 32 x 622, ticks every 60 units of the column.
Canvas GaugeFrame() {
    Canvas c(32, 622);
    art::Panel(c, 0.5f, 0.5f, 31.5f, 621.5f, 6, Rgba{0.01f, 0.04f, 0.09f, 0.6f});
    c.FillRect(2, 15, 30, 615, Rgba{0, 0, 0, 0.55f});
    for (int i = 0; i <= 10; ++i) {
        const float y = 15 + 60.0f * float(i);
        c.Line(24, y, 31, y, 1.2f, ui::kCyan);
    }
    c.FillPolygon({9, 4, 23, 4, 16, 11}, ui::kCyan);
    return c;
}

// The HP panel (313 x 129 at (8, 638)): its body on the right leaves room for the two gauge columns that come
// down beside it; the strip along the bottom holds the four reload bars (drawn at panel (24, 99), (24, 121),
// (111, 99) and (111, 121)); the HP number goes at panel (146, 12).
bool HpPanel(Canvas* out) {
    Canvas& c = *out;
    art::Panel(c, 98, 2, 311, 100, 12);
    art::Panel(c, 2, 86, 186, 127, 8);
    art::TextStyle label = art::LabelStyle(26, ui::kCyan);
    label.bold = 1;
    if (art::DrawText(c, "HP", 106, 28, label) < 0)
        return false;
    art::TextStyle small = art::LabelStyle(9, Rgba{0.75f, 0.9f, 1, 1});
    small.outline = 0;
    const struct {
        const char* text;
        float x, y;
    } bars[] = {{"MAIN", 24, 89}, {"SUB1", 24, 111}, {"SUB2", 111, 89}, {"SUB3", 111, 111}};
    for (const auto& b : bars) {
        art::DrawText(c, b.text, b.x, b.y - 1, small);
        c.FillRect(b.x - 1, b.y + 9, b.x + 51, b.y + 15, Rgba{0, 0, 0, 0.8f});
    }
    return true;
}

// The special gauge (416 x 24 at (196, 742)): frame, fill and the charge overlay share one outline.
Canvas SpecialFrame() {
    Canvas c(416, 24);
    art::Panel(c, 0.5f, 0.5f, 415.5f, 23.5f, 6, Rgba{0, 0, 0, 0.6f});
    for (int i = 1; i < 10; ++i)
        c.Line(41.6f * float(i), 4, 41.6f * float(i), 20, 1, art::WithAlpha(ui::kCyan, 0.6f));
    return c;
}

Canvas SpecialFill(Rgba left, Rgba right, float alpha) {
    Canvas c(416, 24);
    c.Paint(0, 0, 416, 24, [&](float x, float y) {
        Rgba col = art::Mix(left, right, x / 416.0f);
        const float edge = art::Coverage(art::SdRoundBox(x, y, 3, 4, 413, 20, 2));
        const float sheen = 0.85f + 0.3f * std::exp(-std::pow((y - 9) / 4.0f, 2.0f));
        col = art::Scale(col, sheen);
        col.a = alpha * edge;
        return col;
    });
    return c;
}

// Lock.png: the reticle over the target, white so the marker colour tints it.
Canvas LockInner() {
    Canvas c(64, 64);
    c.StrokeCircle(32, 32, 22, 3, ui::kWhite);
    for (int i = 0; i < 4; ++i) {
        const float a = kPi / 2 * float(i);
        c.Line(32 + std::cos(a) * 14, 32 + std::sin(a) * 14, 32 + std::cos(a) * 30, 32 + std::sin(a) * 30, 3,
               ui::kWhite);
    }
    c.FillCircle(32, 32, 2.5f, ui::kWhite);
    return c;
}

// Lock2.png: the outer ring that closes in while the lock settles.
Canvas LockOuter() {
    Canvas c(64, 64);
    for (int i = 0; i < 4; ++i) {
        const float a0 = kPi / 2 * float(i) + 0.25f, a1 = a0 + kPi / 2 - 0.5f;
        for (int k = 0; k < 24; ++k) {
            const float t0 = a0 + (a1 - a0) * float(k) / 24, t1 = a0 + (a1 - a0) * float(k + 1) / 24;
            c.Line(32 + std::cos(t0) * 29, 32 + std::sin(t0) * 29, 32 + std::cos(t1) * 29, 32 + std::sin(t1) * 29, 2.5f,
                   ui::kWhite);
        }
        const float a = a0 - 0.25f;
        c.FillPolygon({32 + std::cos(a) * 31, 32 + std::sin(a) * 31, 32 + std::cos(a + 0.13f) * 23,
                       32 + std::sin(a + 0.13f) * 23, 32 + std::cos(a - 0.13f) * 23, 32 + std::sin(a - 0.13f) * 23},
                      ui::kWhite);
    }
    return c;
}

// The radar: a 200 x 200 scope at (0, 0) and a 5 x 5 white blip at (201, 0).
Canvas Radar() {
    Canvas c(256, 256);
    c.Paint(0, 0, 200, 200, [](float x, float y) {
        const float r = std::hypot(x - 100, y - 100);
        Rgba col{0.02f, 0.16f, 0.1f, 0.75f};
        col = art::Mix(col, Rgba{0.05f, 0.35f, 0.2f, 0.8f}, r / 100.0f * 0.6f);
        col.a *= art::Coverage(r - 98.5f);
        return col;
    });
    for (float r : {33.0f, 66.0f})
        c.StrokeCircle(100, 100, r, 1, Rgba{0.3f, 1, 0.55f, 0.45f});
    c.StrokeCircle(100, 100, 98, 2, Rgba{0.4f, 1, 0.6f, 0.9f});
    c.Line(100, 4, 100, 196, 1, Rgba{0.3f, 1, 0.55f, 0.4f});
    c.Line(4, 100, 196, 100, 1, Rgba{0.3f, 1, 0.55f, 0.4f});
    // The field of view ahead, and the own unit at the centre.
    c.FillPolygon({100, 100, 42, 18, 158, 18}, Rgba{0.4f, 1, 0.6f, 0.12f});
    c.FillPolygon({100, 93, 105, 105, 100, 102, 95, 105}, Rgba{0.8f, 1, 0.85f, 1});
    c.FillRect(201, 0, 206, 5, ui::kWhite);
    return c;
}

// A warning chevron pointing out of the screen edge; the arrows are white so the HUD tints them.
Canvas Arrow(int dir) {
    const bool vertical = dir == 0 || dir == 2; // left and right arrows stand upright
    const int w = vertical ? 64 : 256, h = vertical ? 256 : 64;
    Canvas c(w, h);
    // Drawn pointing left in a 64 x 256 frame, then turned.
    Canvas left(64, 256);
    for (int k = 0; k < 3; ++k) {
        const float x = 8 + 16.0f * float(k);
        const float a = 1.0f - 0.28f * float(k);
        left.FillPolygon({x, 128, x + 26, 56, x + 34, 56, x + 8, 128, x + 34, 200, x + 26, 200},
                         art::WithAlpha(ui::kWhite, a));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x, sy = y;
            if (dir == 2)
                sx = 63 - x;
            else if (dir == 1)
                sx = y, sy = x;
            else if (dir == 3)
                sx = 63 - y, sy = x;
            c.Set(x, y, left.Get(sx, sy));
        }
    return c;
}

// The kills-and-score window (256 x 90 at (10, 10)): kills drawn at (8, 24), the score at (80, 24).
bool ScoreWindow(Canvas* out) {
    Canvas& c = *out;
    art::Panel(c, 1, 1, 255, 89, 10);
    // Between the third kill digit (ends near x 76) and the first score digit (starts near x 82).
    c.Line(79, 8, 79, 82, 1, art::WithAlpha(ui::kCyan, 0.5f));
    // Large and bold enough to stay legible when the window scales the panel down with point sampling.
    art::TextStyle s = art::LabelStyle(18, ui::kCyan);
    s.bold = 0.6f;
    return art::DrawText(c, "撃破", 8, 3, s) >= 0 && art::DrawText(c, "スコア", 85, 3, s) >= 0;
}

// The lives icon: a robot head on a small disc, kept to the icon's right so that at (100, y) it clears the
// energy gauge's frame (which ends at x 102).
Canvas LifeIcon() {
    Canvas c(32, 32);
    c.FillCircle(19, 16, 12.5f, Rgba{0.03f, 0.1f, 0.2f, 0.85f});
    c.StrokeCircle(19, 16, 12, 1.2f, ui::kCyan);
    c.FillRoundRect(12, 10, 26, 22, 3.5f, Rgba{0.75f, 0.82f, 0.9f, 1});
    c.FillRect(14, 13.5f, 24, 17, Rgba{0.1f, 0.9f, 1, 1});
    c.FillPolygon({17, 10, 19, 4.5f, 21, 10}, Rgba{1, 0.8f, 0.2f, 1});
    c.FillRect(14.5f, 22, 23.5f, 25, Rgba{0.5f, 0.55f, 0.62f, 1});
    return c;
}

// sys1.png: the centre sight, on the colour key.
Canvas Sight() {
    Canvas c(128, 128);
    const Rgba g{0.55f, 1, 0.7f, 1};
    for (int i = 0; i < 4; ++i) {
        const float sx = i % 2 ? 1.0f : -1.0f, sy = i / 2 ? 1.0f : -1.0f;
        c.Line(64 + sx * 40, 64 + sy * 40, 64 + sx * 40, 64 + sy * 26, 2.5f, g);
        c.Line(64 + sx * 40, 64 + sy * 40, 64 + sx * 26, 64 + sy * 40, 2.5f, g);
    }
    c.Line(64, 44, 64, 56, 2, g);
    c.Line(64, 72, 64, 84, 2, g);
    c.Line(44, 64, 56, 64, 2, g);
    c.Line(72, 64, 84, 64, 2, g);
    return c;
}

// sys3.png: a warning plate, on the colour key.
bool WarningPlate(Canvas* out) {
    Canvas& c = *out;
    art::Panel(c, 2, 2, 254, 62, 10, Rgba{0.35f, 0.02f, 0.02f, 0.85f}, Rgba{1, 0.3f, 0.2f, 1});
    art::TextStyle s = art::LabelStyle(30, Rgba{1, 0.85f, 0.3f, 1});
    s.bold = 1;
    return art::DrawText(c, "警告 WARNING", 128, 13, s, art::Align::kCenter) >= 0;
}

template <Canvas (*F)()> bool Use(Canvas* c) {
    *c = F();
    return true;
}

Canvas BoostFill() {
    return GaugeFill({0.55f, 0.95f, 1, 1}, {0.1f, 0.35f, 0.95f, 1});
}
Canvas EnergyFill() {
    return GaugeFill({1, 0.95f, 0.35f, 1}, {0.3f, 0.85f, 0.2f, 1});
}
Canvas SpecialOrange() {
    return SpecialFill({1, 0.45f, 0.1f, 1}, {1, 0.9f, 0.3f, 1}, 1);
}
Canvas SpecialCharge() {
    return SpecialFill({0.7f, 0.95f, 1, 1}, {1, 1, 1, 1}, 0.8f);
}
Canvas ArrowLeft() {
    return Arrow(0);
}
Canvas ArrowUp() {
    return Arrow(1);
}
Canvas ArrowRight() {
    return Arrow(2);
}
Canvas ArrowDown() {
    return Arrow(3);
}

const art::TexturePicture kPictures[] = {
    {"sys1.png", 128, 128, Use<Sight>, FileKind::kPngKeyed},
    {"Lock2.png", 64, 64, Use<LockOuter>, FileKind::kPngKeyed},
    {"gauge1.png", 28, 600, Use<BoostFill>, FileKind::kPng},
    {"gauge2.png", 32, 622, Use<GaugeFrame>, FileKind::kPng},
    {"hp.png", 313, 129, HpPanel, FileKind::kPng},
    {"sys3.png", 256, 64, WarningPlate, FileKind::kPngKeyed},
    {"Lock.png", 64, 64, Use<LockInner>, FileKind::kPngKeyed},
    {"dot.png", 1, 1, Use<Dot>, FileKind::kPngOpaque},
    {"l.png", 256, 256, Use<Radar>, FileKind::kPng},
    {"allow_l.png", 64, 256, Use<ArrowLeft>, FileKind::kPng},
    {"allow_u.png", 256, 64, Use<ArrowUp>, FileKind::kPng},
    {"allow_r.png", 64, 256, Use<ArrowRight>, FileKind::kPng},
    {"allow_d.png", 256, 64, Use<ArrowDown>, FileKind::kPng},
    {"gauge3.png", 28, 600, Use<EnergyFill>, FileKind::kPng},
    {"window.png", 256, 90, ScoreWindow, FileKind::kPng},
    {"rest.png", 32, 32, Use<LifeIcon>, FileKind::kPng},
    {"Ext.png", 416, 24, Use<SpecialOrange>, FileKind::kPng},
    {"Ext_w.png", 416, 24, Use<SpecialFrame>, FileKind::kPng},
    {"Ext2.png", 416, 24, Use<SpecialCharge>, FileKind::kPng},
};

bool WriteHudTextures(const std::string& gameDir) {
    return art::WriteTexturePictures(gameDir, kPictures);
}

const art::ArtPart reg("hud_textures", WriteHudTextures);

} // namespace

} // namespace hudart
