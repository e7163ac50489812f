// The battle's announcement and result pictures ("Texture" folder, scrambled): the start banner, mission
// complete and failed, the name-entry screen, the ranking table, the online results backdrop and the name
// cursor. Labels sit beside the places where the results draw their digits on the 1024 x 768 layout.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/ui_style.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"

#include <cmath>
#include <cstdio>

namespace hudart {

namespace {

using art::Align;
using art::Canvas;
using art::Rgba;
namespace ui = art::ui;

// A centred banner: a band fading at both ends, a large English line and the Japanese line under it.
bool Banner(Canvas* out, const char* english, const char* japanese, Rgba colour) {
    Canvas& c = *out;
    const float w = float(c.Width()), h = float(c.Height());
    c.Paint(0, 0, c.Width(), c.Height(), [&](float x, float y) {
        const float across = 1.0f - std::pow(std::fabs(x / w - 0.5f) * 2, 3.0f);
        const float band = art::Smooth(0, 18, y) * art::Smooth(h, h - 18, y);
        return Rgba{0.0f, 0.03f, 0.08f, 0.7f * across * band};
    });
    c.Line(w * 0.08f, 10, w * 0.92f, 10, 2, art::WithAlpha(colour, 0.9f));
    c.Line(w * 0.08f, h - 10, w * 0.92f, h - 10, 2, art::WithAlpha(colour, 0.9f));
    art::TextStyle big;
    big.size = 72;
    big.bold = 2.5f;
    big.colour = colour;
    big.outline = 3;
    big.outlineColour = Rgba{0.05f, 0.02f, 0, 1};
    big = art::FitText(english, big, int(w) - 60);
    art::TextStyle small = art::LabelStyle(34);
    small.bold = 1;
    return art::DrawText(c, english, w / 2, 14, big, Align::kCenter) >= 0 &&
           art::DrawText(c, japanese, w / 2, h - 58, small, Align::kCenter) >= 0;
}

bool StartBanner(Canvas* c) {
    return Banner(c, "BATTLE START", "戦闘開始", Rgba{0.5f, 0.9f, 1, 1});
}
bool CompleteBanner(Canvas* c) {
    return Banner(c, "MISSION COMPLETE", "任務完了", ui::kGold);
}
bool FailedBanner(Canvas* c) {
    return Banner(c, "MISSION FAILED", "任務失敗", Rgba{1, 0.3f, 0.25f, 1});
}

// The name entry after a Survival battle: kills at (405, 218), score at (405, 398), rank at (313, 512) and the
// three name cells from (413, 512).
bool NameEntryScreen(Canvas* out) {
    Canvas& c = *out;
    art::StarryBackdrop(c, 301);
    art::Heading(c, "戦闘結果  RESULT", 512, 56, 52);
    art::Panel(c, 130, 196, 780, 304, 14);
    art::Panel(c, 130, 376, 780, 484, 14);
    art::Panel(c, 130, 496, 780, 592, 14);
    const art::TextStyle label = art::LabelStyle(40, ui::kCyan);
    bool ok = art::DrawText(c, "撃破数", 380, 226, label, Align::kRight) >= 0 &&
              art::DrawText(c, "スコア", 380, 406, label, Align::kRight) >= 0 &&
              art::DrawText(c, "順位", 296, 520, label, Align::kRight) >= 0;
    for (int k = 0; k < 3; ++k)
        c.FillRoundRect(413 + 64.0f * float(k) + 2, 514, 413 + 64.0f * float(k + 1) - 2, 574, 6,
                        Rgba{0.1f, 0.25f, 0.4f, 0.8f});
    const art::TextStyle hint = art::LabelStyle(26);
    ok = ok && art::DrawText(c, "名前を入力してください", 512, 612, hint, Align::kCenter) >= 0 &&
         art::DrawText(c, "↑↓：文字を選ぶ　←→：位置を移す　Enter：決定", 512, 660, hint, Align::kCenter) >= 0;
    return ok;
}

// The ranking: rows at y = 64 + 64 r with the rank at x 64, the name at 174, the score at 370, the kills at 738
// and the robot's face at 855.
bool RankingScreen(Canvas* out) {
    Canvas& c = *out;
    art::StarryBackdrop(c, 302);
    for (int r = 0; r < 10; ++r) {
        const float y = 64 + 64.0f * float(r);
        c.FillRoundRect(40, y + 2, 1016, y + 62, 8,
                        r % 2 ? Rgba{0.05f, 0.12f, 0.22f, 0.75f} : Rgba{0.08f, 0.18f, 0.3f, 0.75f});
    }
    c.Line(40, 62, 1016, 62, 2, ui::kCyan);
    const art::TextStyle head = art::LabelStyle(26, ui::kCyan);
    bool ok = true;
    const struct {
        const char* text;
        float x;
    } columns[] = {{"順位", 64}, {"名前", 174}, {"スコア", 370}, {"撃破数", 738}, {"機体", 855}};
    for (const auto& col : columns)
        ok = ok && art::DrawText(c, col.text, col.x, 24, head) >= 0;
    art::TextStyle title = art::LabelStyle(40);
    title.bold = 1.2f;
    ok = ok && art::DrawText(c, "― ランキング  RANKING ―", 512, 712, title, Align::kCenter) >= 0;
    return ok;
}

// The online results: the list of up to ten lines is printed in window pixels from (25, 124) down to 364, so the
// panel reaches far enough down for them, and the hint stays below them, from 800 x 600 windows up; the hint is
// large enough to stay legible when the picture is scaled down.
bool NetResultScreen(Canvas* out) {
    Canvas& c = *out;
    art::Panel(c, 12, 100, 760, 522, 18, Rgba{0.0f, 0.04f, 0.1f, 0.82f});
    art::Heading(c, "対戦結果  RESULT", 386, 24, 48);
    art::TextStyle hint = art::LabelStyle(26);
    hint.bold = 0.4f;
    return art::DrawText(c, "Enterキーで待機部屋へ戻ります", 386, 478, hint, Align::kCenter) >= 0;
}

bool RankCursor(Canvas* out) {
    Canvas& c = *out;
    const Rgba y{1, 0.9f, 0.2f, 1};
    for (int i = 0; i < 4; ++i) {
        const float sx = i % 2 ? 62.0f : 2.0f, sy = i / 2 ? 62.0f : 2.0f;
        const float dx = i % 2 ? -14.0f : 14.0f, dy = i / 2 ? -14.0f : 14.0f;
        c.Line(sx, sy, sx + dx, sy, 4, y);
        c.Line(sx, sy, sx, sy + dy, 4, y);
    }
    c.FillRect(10, 58, 54, 62, art::WithAlpha(y, 0.9f));
    return true;
}

const art::TexturePicture kPictures[] = {
    {"startbattle.png", 640, 160, StartBanner}, {"Complete.png", 640, 160, CompleteBanner},
    {"Failed.png", 640, 160, FailedBanner},     {"result.png", 1024, 768, NameEntryScreen},
    {"ranking.png", 1024, 768, RankingScreen},  {"NetResult.png", 1024, 768, NetResultScreen},
    {"RankCursor.png", 64, 64, RankCursor},
};

bool WriteResultPictures(const std::string& gameDir) {
    return art::WriteTexturePictures(gameDir, kPictures);
}

const art::ArtPart reg("hud_results", WriteResultPictures);

} // namespace

} // namespace hudart
