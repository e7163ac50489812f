// The title's pictures ("Texture" folder, scrambled): the logo, drawn at (197, 100) over the turning earth on
// the colour key, and the four mode pictures the title loads.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/ui_style.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"

#include <cmath>

namespace titleart {

namespace {

using art::Align;
using art::Canvas;
using art::Rgba;
namespace ui = art::ui;

constexpr int kLogoWidth = 630; // centred on the 1024-unit layout from x 197
constexpr int kLogoHeight = 220;

// Text whose fill follows a vertical gradient through the colours, over a glow and a dark outline.
bool GradientText(Canvas& c, const std::string& utf8, float x, float y, art::TextStyle style, Rgba top, Rgba mid,
                  Rgba bottom, Rgba glow) {
    // The text goes white into a scratch canvas of the same size, so its alpha becomes a coverage
    // mask. The gradient is laid through that mask last, which keeps the glow and the outline
    // behind the fill.
    Canvas mask(c.Width(), c.Height());
    style.colour = ui::kWhite;
    style.outline = 0;
    const int w = art::DrawText(mask, utf8, x, y, style, Align::kCenter);
    // Checked before c is touched, so a text that cannot be drawn leaves c as it was.
    if (w < 0)
        return false;
    // The glow and the outline first: the text grown twice.
    art::TextStyle back = style;
    // The fill is fully transparent in both passes, so they add nothing but outline: a wide faint
    // one as the glow, then a tight dark one over it.
    back.colour = art::WithAlpha(glow, 0);
    back.outline = 9;
    back.outlineColour = art::WithAlpha(glow, 0.35f);
    art::DrawText(c, utf8, x, y, back, Align::kCenter);
    back.outline = 3.5f;
    back.outlineColour = Rgba{0.02f, 0.04f, 0.12f, 1};
    art::DrawText(c, utf8, x, y, back, Align::kCenter);
    // The gradient starts a little below y and ends just past the text size. With y 0 and size 100
    // it runs from 20 to 105, so the pixel row at 62.5 would be exactly mid; rows outside take the
    // pure top or bottom colour.
    const float y0 = y + style.size * 0.2f, y1 = y + style.size * 1.05f;
    for (int py = 0; py < c.Height(); ++py) {
        const float t = art::Clamp01((float(py) - y0) / (y1 - y0));
        const Rgba col = t < 0.5f ? art::Mix(top, mid, t * 2) : art::Mix(mid, bottom, (t - 0.5f) * 2);
        for (int px = 0; px < c.Width(); ++px) {
            const float a = mask.Get(px, py).a;
            if (a > 0)
                c.Over(px, py, col, a);
        }
    }
    return true;
}

bool Logo(Canvas* out) {
    Canvas& c = *out;
    // A swoosh behind the name.
    c.Paint(0, 0, kLogoWidth, kLogoHeight, [](float x, float y) {
        // The curve lies at 150 at both edges and rises to 90 in the middle. The stroke is solid
        // within 1 unit of it and gone at 6, and the second sine fades it out towards the left and
        // right ends.
        const float curve = 150 - 60 * std::sin(x / kLogoWidth * 3.14159f);
        const float d = std::fabs(y - curve);
        const float along = std::sin(x / kLogoWidth * 3.14159f);
        return Rgba{0.3f, 0.75f, 1, art::Clamp01(1.2f - d / 5) * along * 0.9f};
    });
    art::TextStyle name;
    name.size = 118;
    name.bold = 3;
    name.face = "IPAGothic";
    name = art::FitText("KORRANTH", name, kLogoWidth - 40);
    // Copied after the fitting, so the subtitle shares the face, while its own size and weight
    // replace the fitted ones.
    art::TextStyle sub = name;
    sub.size = 46;
    sub.bold = 1.5f;
    // The first text that fails ends the chain, and the caller then writes no logo file.
    return GradientText(c, "KORRANTH", kLogoWidth / 2.0f, 12, name, Rgba{1, 1, 1, 1}, Rgba{0.62f, 0.8f, 0.95f, 1},
                        Rgba{0.25f, 0.42f, 0.7f, 1}, Rgba{0.3f, 0.7f, 1, 1}) &&
           GradientText(c, "rv-3", kLogoWidth * 0.78f, 148, sub, Rgba{1, 0.92f, 0.5f, 1}, Rgba{1, 0.6f, 0.15f, 1},
                        Rgba{0.8f, 0.25f, 0.05f, 1}, Rgba{1, 0.5f, 0.1f, 1}) &&
           art::DrawText(c, "ロボット対戦アクション", kLogoWidth * 0.34f, 162, art::LabelStyle(26), Align::kCenter) >=
               0;
}

struct ModePicture {
    const char* file;
    const char* name;
    Rgba colour;
};

// The paint jobs keep references to these entries, so the table must outlive them; its static
// storage sees to that.
const ModePicture kModes[] = {
    {"gameMode_01.png", "サバイバルモード", {1, 0.45f, 0.3f, 1}},
    {"gameMode_02.png", "練習モード(仮)", {0.4f, 1, 0.5f, 1}},
    {"gameMode_03.png", "チームバトルモード", {0.4f, 0.7f, 1, 1}},
    {"gameMode_04.png", "ブリッツタクティクスモード", {1, 0.85f, 0.3f, 1}},
};

bool ModeCard(const ModePicture& m, Canvas* out) {
    Canvas& c = *out;
    art::Panel(c, 2, 2, 254, 126, 14, Rgba{0.02f, 0.06f, 0.14f, 0.9f}, m.colour);
    c.FillCircle(40, 64, 24, art::WithAlpha(m.colour, 0.35f));
    c.StrokeCircle(40, 64, 24, 3, m.colour);
    // Centred on 160 and fitted to 180, the caption spans 70 to 250: clear of the circle, whose
    // radius ends at 64, and inside the panel's right edge at 254.
    art::TextStyle s = art::FitText(m.name, art::LabelStyle(22), 180);
    return art::DrawText(c, m.name, 160, 52, s, Align::kCenter) >= 0;
}

bool WriteTitlePictures(const std::string& gameDir) {
    const std::string dir = gameDir + "/Texture/";
    std::vector<std::function<bool()>> jobs;
    // Each job owns its canvas and its copy of the folder name, so the jobs share no changing
    // state and may run in any order.
    jobs.push_back([dir] {
        Canvas c(kLogoWidth, kLogoHeight);
        return Logo(&c) && art::WritePicture(dir + "Logo.png", c, art::FileKind::kPngKeyed, true);
    });
    for (const ModePicture& m : kModes)
        jobs.push_back([dir, &m] {
            Canvas c(256, 128);
            return ModeCard(m, &c) && art::WritePicture(dir + m.file, c, art::FileKind::kPng, true);
        });
    return art::RunAll(jobs);
}

const art::ArtPart reg("title_pictures", WriteTitlePictures);

} // namespace

} // namespace titleart
