// The login and room scenes' pictures ("Texture" folder, scrambled). The login form's rows and the room's
// player rows, settings rows and chat lines are drawn by the scenes at fixed places on the 1024 x 768 layout;
// these backdrops give each of them its label and frame there. The room backdrop is translucent, so the
// galaxy turning behind it shows through.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/ui_style.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"

#include <cmath>
#include <cstdio>

namespace frontendart {

namespace {

using art::Align;
using art::Canvas;
using art::Rgba;
namespace ui = art::ui;

// Login form rows: (top, height) of the address, name, robot, pilot and connect rows; rows start at x 262 and
// the highlight bar is 709 wide.
constexpr float kRowX = 262, kRowWidth = 709;
struct FormRow {
    const char* label;
    float top, height;
};
constexpr FormRow kFormRows[] = {{"サーバーアドレス", 122, 30},
                                 {"プレイヤー名", 194, 30},
                                 {"使用機体", 266, 192},
                                 {"パイロット", 466, 150},
                                 {"", 690, 64}};

bool LoginBackdrop(Canvas* out) {
    Canvas& c = *out;
    art::StarryBackdrop(c, 401);
    art::Heading(c, "ネットワーク対戦  ログイン", 512, 28, 44);
    bool ok = true;
    const art::TextStyle label = art::LabelStyle(24, ui::kCyan);
    for (const FormRow& r : kFormRows) {
        if (*r.label == 0)
            continue;
        ok = ok && art::DrawText(c, r.label, kRowX - 16, r.top + 2, label, Align::kRight) >= 0;
        art::Panel(c, kRowX - 4, r.top - 4, kRowX + kRowWidth + 4, r.top + r.height + 4, 8);
    }
    // The robot's picture box (a quarter of the select picture) and the pilot's face box.
    c.StrokeRoundRect(kRowX, 266, kRowX + 256, 266 + 192, 4, 1.5f, art::WithAlpha(ui::kCyan, 0.6f));
    c.StrokeRoundRect(kRowX, 466, kRowX + 200, 466 + 150, 4, 1.5f, art::WithAlpha(ui::kCyan, 0.6f));
    ok = ok && art::DrawText(c, "←→で選択", kRowX + 300, 420, art::LabelStyle(20), Align::kLeft) >= 0 &&
         art::DrawText(c, "←→で選択", kRowX + 300, 580, art::LabelStyle(20), Align::kLeft) >= 0;
    // The connect button.
    art::Panel(c, kRowX + 180, 694, kRowX + kRowWidth - 180, 750, 12, Rgba{0.05f, 0.25f, 0.45f, 0.9f});
    art::TextStyle button = art::LabelStyle(32);
    button.bold = 1;
    ok = ok && art::DrawText(c, "接続する", kRowX + kRowWidth / 2, 703, button, Align::kCenter) >= 0;
    const art::TextStyle hint = art::LabelStyle(18, Rgba{0.8f, 0.88f, 1, 1});
    ok = ok && art::DrawText(c, "↑↓：項目　Enter：決定　Esc：タイトルへ　F1：部屋1へ直接入室", 512, 92, hint,
                             Align::kCenter) >= 0;
    return ok;
}

// Room layout: player rows of slots 0-9 at y 54 + 42 k from x 12 to 1004 (their right part from x 510), the
// settings rows at x 730-1005 from y 480, 24 high, the chat lines above (22, 728).
bool RoomBackdrop(Canvas* out) {
    Canvas& c = *out;
    c.FillRect(0, 0, 1024, 48, Rgba{0.0f, 0.05f, 0.12f, 0.85f});
    c.Line(0, 48, 1024, 48, 2, ui::kCyan);
    art::TextStyle title = art::LabelStyle(30);
    title.bold = 1;
    bool ok = art::DrawText(c, "待機部屋", 20, 8, title) >= 0;
    ok = ok && art::DrawText(c, "F1：準備完了　Esc：退室", 240, 16, art::LabelStyle(18, ui::kCyan)) >= 0;
    for (int k = 0; k < 10; ++k) {
        const float y = 54 + 42.0f * float(k);
        c.FillRoundRect(12, y + 1, 1004, y + 41, 6,
                        k % 2 ? Rgba{0.03f, 0.1f, 0.2f, 0.7f} : Rgba{0.05f, 0.14f, 0.26f, 0.7f});
        c.Line(510, y + 6, 510, y + 36, 1, art::WithAlpha(ui::kCyan, 0.5f));
        c.Line(890, y + 6, 890, y + 36, 1, art::WithAlpha(ui::kCyan, 0.5f));
    }
    // Chat on the left, the settings on the right.
    art::Panel(c, 12, 474, 718, 762, 10);
    c.FillRoundRect(18, 724, 712, 756, 4, Rgba{0, 0, 0, 0.6f});
    art::Panel(c, 724, 474, 1012, 726, 10);
    for (int row = 1; row < 10; ++row)
        c.Line(730, 480 + 24.0f * float(row), 1005, 480 + 24.0f * float(row), 1, art::WithAlpha(ui::kCyan, 0.25f));
    return ok && art::DrawText(c, "チャット", 24, 478, art::LabelStyle(14, ui::kCyan)) >= 0;
}

bool StartNotice(Canvas* out) {
    Canvas& c = *out;
    c.FillRect(0, 0, 1024, 768, Rgba{0, 0, 0, 0.55f});
    c.Paint(0, 280, 1024, 488, [](float x, float y) {
        const float across = 1.0f - std::pow(std::fabs(x / 1024 - 0.5f) * 2, 4.0f);
        return Rgba{0.02f, 0.08f, 0.2f, 0.85f * across * art::Smooth(280, 300, y) * art::Smooth(488, 468, y)};
    });
    art::TextStyle big = art::LabelStyle(72, Rgba{1, 0.9f, 0.4f, 1});
    big.bold = 3;
    big.outline = 3;
    return art::DrawText(c, "対戦開始！", 512, 300, big, Align::kCenter) >= 0 &&
           art::DrawText(c, "まもなくバトルが始まります", 512, 410, art::LabelStyle(32), Align::kCenter) >= 0;
}

bool NowBattle(Canvas* out) {
    Canvas& c = *out;
    c.Paint(0, 0, c.Width(), c.Height(), [&](float x, float y) {
        const bool stripe = std::fmod(x + y, 24.0f) < 12.0f;
        return Rgba{0.8f, 0.1f, 0.05f, stripe ? 0.35f : 0.22f};
    });
    art::TextStyle s = art::LabelStyle(26, Rgba{1, 0.85f, 0.3f, 1});
    s.bold = 1;
    return art::DrawText(c, "対戦中  NOW BATTLE", c.Width() / 2.0f, 6, s, Align::kCenter) >= 0;
}

bool Pointer(Canvas* out) {
    out->FillPolygon({3, 2, 3, 26, 9, 20, 14, 30, 18, 28, 13, 19, 21, 19}, ui::kBlack);
    out->FillPolygon({5, 6, 5, 22, 9.5f, 17.5f, 14.5f, 27, 16, 26, 11, 17, 17, 17}, ui::kWhite);
    return true;
}

bool Button(Canvas* out, bool right) {
    Canvas& c = *out;
    c.FillRoundRect(0.5f, 0.5f, 15.5f, 15.5f, 3, Rgba{0.05f, 0.2f, 0.35f, 0.9f});
    c.StrokeRoundRect(0.5f, 0.5f, 15.5f, 15.5f, 3, 1, ui::kCyan);
    if (right)
        c.FillPolygon({5, 3.5f, 12, 8, 5, 12.5f}, ui::kWhite);
    else
        c.FillPolygon({11, 3.5f, 4, 8, 11, 12.5f}, ui::kWhite);
    return true;
}

bool LeftButton(Canvas* c) {
    return Button(c, false);
}
bool RightButton(Canvas* c) {
    return Button(c, true);
}

const art::TexturePicture kPictures[] = {
    {"netLogin.png", 1024, 768, LoginBackdrop},   {"netRoom.png", 1024, 768, RoomBackdrop},
    {"netRoomStart.png", 1024, 768, StartNotice}, {"NowBattle.png", 992, 42, NowBattle},
    {"RoomCursor.png", 32, 32, Pointer},          {"Button_L.png", 16, 16, LeftButton},
    {"Button_R.png", 16, 16, RightButton},
};

bool WriteScenePictures(const std::string& gameDir) {
    return art::WriteTexturePictures(gameDir, kPictures);
}

const art::ArtPart reg("frontend_pictures", WriteScenePictures);

} // namespace

} // namespace frontendart
