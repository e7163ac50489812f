// The battle's 2D tasks and digit font, seen through a recording sprite: which picture and text each draws,
// where the layout puts it on a window of another size, typing over double-byte text, the ends of fades and
// flagged tasks; and the digit font's real picture drawn on the device.
#include "world_fixture.h"

#include "client/engine/files/scramble.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image_save.h"
#include "platform/gfx/sprite.h"
#include "support/sprite_recorder.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace worldtest {
namespace {

using testsupport::RecordedPicture;
using testsupport::RecordedText;
using testsupport::SpriteRecorder;

// A window of 512 x 576: layout units scale by 0.5 across and 0.75 down.
constexpr int kWindowWidth = 512;
constexpr int kWindowHeight = 576;
// The layout is 1024 x 768, so 512 / 1024 = 0.5 and 576 / 768 = 0.75. As the two differ, code that
// mixes up the axes gives wrong numbers in these tests.
constexpr float kScaleX = 0.5f;
constexpr float kScaleY = 0.75f;

// Fixture for tasks whose drawing is read back from the recorder instead of from pixels. Updating
// and drawing are separate calls here, so a test can check a task's state between the two.
class BattleUi : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        App& app = GetApp();
        app.width = kWindowWidth;
        app.height = kWindowHeight;
        app.scaleX = kScaleX;
        app.scaleY = kScaleY;
        // One texel is enough for the pictures that cover an area: with a 1 x 1 texture the scale
        // in the transform is the drawn size in pixels. The fade uses this one and the message box
        // uses effectTextures[7].
        ASSERT_TRUE(scene->hudTextures[7].CreateBlank(1, 1, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, kPoolManaged));
        ASSERT_TRUE(
            scene->effectTextures[7].CreateBlank(1, 1, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, kPoolManaged));
        // The digit picture has cells 46 texels wide. 512 / 46 leaves room for eleven whole cells,
        // 0 to 10, the last one ending at texel 506.
        ASSERT_TRUE(
            scene->hudTextures[16].CreateBlank(512, 64, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, kPoolManaged));
    }
    // Draws in list order, so the index of a recorded picture follows the order of the tasks. The
    // next pointer is read after the draw, so a task must still be in the list when its Draw2D
    // returns.
    void Draw2D() {
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
            t->Draw2D();
    }
    // Turns each recorded source rectangle back into its cell number, for example left 460 into
    // cell 10. The checks are EXPECT because GoogleTest's ASSERT macros can't be used in a
    // function that returns a value.
    std::vector<int> Cells() const {
        std::vector<int> cells;
        for (const RecordedPicture& p : recorder.pictures) {
            EXPECT_EQ(p.texture, &scene->hudTextures[16]);
            EXPECT_EQ(p.source.right - p.source.left, 46);
            EXPECT_EQ(p.source.bottom, 64);
            cells.push_back(p.source.left / 46);
        }
        return cells;
    }

    // Collects pictures and texts until Clear, so a test that draws more than once clears it in
    // between unless it wants the sum.
    SpriteRecorder recorder;
};

// A value and the cells it must draw, left to right. Cell 10 is the minus sign, and an empty list
// means nothing is drawn at all.
struct NumberCase {
    int32_t value;
    std::vector<int> cells;
};

// Eight digits are the limit for either sign: 99999999 draws, while 100000000 draws nothing rather
// than a shortened number. Zero still draws one cell, and the zero inside 1203 is kept.
TEST_F(BattleUi, NumbersDrawTheirDigitsWithoutLeadingZerosAndTheSignFirst) {
    // Round brackets make this eight elements of value 9; braces would make the two elements 8 and
    // 9.
    const std::vector<int> nines(8, 9);
    std::vector<int> minusNines = {10};
    minusNines.insert(minusNines.end(), nines.begin(), nines.end());
    const NumberCase cases[] = {
        {-7, {10, 7}},           {0, {0}},        {1203, {1, 2, 0, 3}}, {99999999, nines},
        {-99999999, minusNines}, {100000000, {}}, {-100000000, {}},
    };
    for (const NumberCase& c : cases) {
        recorder.Clear();
        scene->DrawNumber(c.value, 100, 50, 1, 0, 0xFFFFFFFF);
        EXPECT_EQ(Cells(), c.cells) << c.value;
    }
}

// For -42 the cells start at 100, 118 and 136 layout units, which is 50, 59 and 68 in the window.
// The spacing of -10 shrinks the advance only; the glyph keeps its full width of 46 texels times
// the scale.
TEST_F(BattleUi, NumberCellsAdvanceByCellAndSpacingTimesScaleInLayoutUnits) {
    scene->DrawNumber(-42, 100, 50, 0.5f, -10, 0xFF00FF00);
    ASSERT_EQ(Cells(), (std::vector<int>{10, 4, 2}));
    for (size_t i = 0; i < recorder.pictures.size(); ++i) {
        const RecordedPicture& p = recorder.pictures[i];
        // (46 - 10) x 0.5 = 18 layout units a cell, then the window's scaling.
        EXPECT_FLOAT_EQ(p.WindowX(), (100 + 18.0f * float(i)) * kScaleX) << i;
        EXPECT_FLOAT_EQ(p.WindowY(), 50 * kScaleY);
        EXPECT_FLOAT_EQ(p.transform.m[0][0], 0.5f * kScaleX);
        EXPECT_FLOAT_EQ(p.transform.m[1][1], 0.5f * kScaleY);
        EXPECT_EQ(p.argb, 0xFF00FF00u);
    }
}

TEST_F(BattleUi, DigitTextSkipsCharactersWithoutACellButKeepsTheirPlace) {
    // ':' is the last cell that fits the 512-texel picture; ';' would start past it, '/' before the picture.
    scene->DrawDigitText("12:/;9 \xFF", 8, 10, 20, 1, 0, 0xFFFFFFFF);
    // The cell is the character's distance from '0', so ':' is cell 10, the same cell DrawNumber
    // uses for its minus. ';' would be cell 11, texels 506 to 552, beyond the 512 there are. '/'
    // and the space come before '0'.
    ASSERT_EQ(Cells(), (std::vector<int>{1, 2, 10, 9}));
    // Positions in the string, not among the drawn cells: '9' is the sixth character, so it lands
    // at 10 + 46 x 5 = 240 layout units, 120 in the window.
    const float slots[] = {0, 1, 2, 5};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(recorder.pictures[i].WindowX(), (10 + 46 * slots[i]) * kScaleX) << i;

    recorder.Clear();
    // The second argument limits how many characters are drawn. Both calls go into one recording,
    // so the expected {1, 2} shows that the count of 0 added nothing and the count of 2 stopped
    // before the colon.
    scene->DrawDigitText("12:45", 0, 10, 20, 1, 0, 0xFFFFFFFF);
    scene->DrawDigitText("12:45", 2, 10, 20, 1, 0, 0xFFFFFFFF);
    EXPECT_EQ(Cells(), (std::vector<int>{1, 2}));
}

TEST_F(BattleUi, FadeDrawsBlackOverTheWindowAndEndsOnMinusOne) {
    ScreenFadeTask* fade = scene->tasks.CreateOf<ScreenFadeTask>(0);
    // The key is 1 even though 0 is passed to CreateOf.
    EXPECT_EQ(fade->key, 1u);
    // 0x180 loses its high bits and becomes 0x80, which then appears as the top byte of the black
    // drawn over the window.
    fade->SetAlpha(0x180);
    EXPECT_EQ(fade->alpha, 0x80);
    Draw2D();
    ASSERT_EQ(recorder.pictures.size(), 1u);
    const RecordedPicture& p = recorder.pictures[0];
    EXPECT_EQ(p.texture, &scene->hudTextures[7]);
    EXPECT_EQ(p.argb, 0x80000000u);
    EXPECT_FLOAT_EQ(p.transform.m[0][0], float(kWindowWidth));
    EXPECT_FLOAT_EQ(p.transform.m[1][1], float(kWindowHeight));

    // SetAlpha keeps the low byte, so only the field itself can end the fade.
    fade->SetAlpha(-1);
    // SetAlpha(-1) has stored 0xFF, an opaque fade, so this pass keeps the task. Only the -1
    // written to the field below makes the pass remove it. UpdateTasks returns 0 both times, so
    // the list's count is what tells them apart.
    EXPECT_EQ(UpdateTasks(scene->tasks), 0);
    EXPECT_EQ(scene->tasks.Count(), 1);
    fade->alpha = -1;
    EXPECT_EQ(UpdateTasks(scene->tasks), 0);
    EXPECT_EQ(scene->tasks.Count(), 0);
    recorder.Clear();
    Draw2D();
    EXPECT_TRUE(recorder.pictures.empty());
}

TEST_F(BattleUi, RectanglesAndPicturesArePlacedThroughTheLayout) {
    // All four tasks are created with the same argument and draw in the order of creation, which
    // is what the indices into recorder.pictures below rely on.
    ColorRectTask* rect = scene->tasks.CreateOf<ColorRectTask>(5);
    rect->alpha = 0x40;
    rect->x = 10;
    rect->y = 20;
    rect->width = 30;
    rect->height = 40;
    rect->red = 1;
    rect->green = 2;
    rect->blue = 3;
    CenteredPictureTask* centred = scene->tasks.CreateOf<CenteredPictureTask>(5);
    // This task owns its texture. PictureTask only points at one, so the texture named shared must
    // stay alive for as long as that task is drawn.
    ASSERT_TRUE(centred->picture.CreateBlank(101, 51, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, kPoolManaged));
    centred->alpha = 0x20;
    Texture shared;
    ASSERT_TRUE(shared.CreateBlank(64, 32, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, kPoolManaged));
    PictureTask* empty = scene->tasks.CreateOf<PictureTask>(5);
    empty->alpha = 255;
    PictureTask* placed = scene->tasks.CreateOf<PictureTask>(5);
    placed->picture = &shared;
    placed->alpha = 255;
    placed->x = 200;
    placed->y = 100;
    placed->scaleX = 2;
    placed->scaleY = 3;
    Draw2D();
    ASSERT_EQ(recorder.pictures.size(), 3u); // the picture task without a picture draws nothing

    // The 1 x 1 picture is stretched to 30 x 0.5 = 15 by 40 x 0.75 = 30 pixels at (5, 15). The
    // colour packs alpha, red, green and blue from the top byte down.
    const RecordedPicture& r = recorder.pictures[0];
    EXPECT_EQ(r.argb, 0x40010203u);
    EXPECT_FLOAT_EQ(r.transform.m[0][0], 30 * kScaleX);
    EXPECT_FLOAT_EQ(r.transform.m[1][1], 40 * kScaleY);
    EXPECT_FLOAT_EQ(r.WindowX(), 10 * kScaleX);
    EXPECT_FLOAT_EQ(r.WindowY(), 20 * kScaleY);

    // (512, 384) is the middle of the layout. 101 / 2 is cut to 50 and 51 / 2 to 25, so the corner
    // lies at (462, 359) in layout units, (231, 269.25) in the window.
    const RecordedPicture& c = recorder.pictures[1];
    EXPECT_EQ(c.texture, &centred->picture);
    EXPECT_EQ(c.argb, 0x20FFFFFFu);
    // Integer halves of 101 x 51.
    EXPECT_FLOAT_EQ(c.WindowX(), (512 - 50) * kScaleX);
    EXPECT_FLOAT_EQ(c.WindowY(), (384 - 25) * kScaleY);

    const RecordedPicture& p = recorder.pictures[2];
    EXPECT_EQ(p.texture, &shared);
    // A source rectangle must be given, and it must span the whole 64 x 32 texture. The corner
    // then works out as (200 - 64, 100 - 48) = (136, 52) in layout units, (68, 39) in the window.
    ASSERT_TRUE(p.hasSource);
    EXPECT_EQ(p.source.right, 64);
    EXPECT_EQ(p.source.bottom, 32);
    // The top-left corner lies half the scaled picture up and left of (x, y).
    EXPECT_FLOAT_EQ(p.WindowX(), (200 - 32 * 2) * kScaleX);
    EXPECT_FLOAT_EQ(p.WindowY(), (100 - 16 * 3) * kScaleY);
}

// The order matters, since the later text covers the earlier one. The shadow is black with the
// label's own alpha, so 0x80FF0000 gives 0x80000000, and it lies one layout unit right and down:
// 41 x 0.5 = 20.5 against 20.
TEST_F(BattleUi, LabelDrawsAShadowThenTheTextAndNothingForOtherStyles) {
    TextLabelTask* label = scene->tasks.CreateOf<TextLabelTask>(1);
    EXPECT_EQ(label->rect.right, 1024);
    EXPECT_EQ(label->rect.bottom, 768);
    EXPECT_EQ(label->fontIndex, 1);
    EXPECT_EQ(label->colour, 0xFFFFFFFFu);
    EXPECT_EQ(label->typingInterval, 1);
    label->SetText("HELLO");
    label->x = 40;
    label->y = 60;
    label->colour = 0x80FF0000;
    label->fontIndex = 2;
    label->textFormat = plat::gfx::kTextCenter;
    Draw2D();
    ASSERT_EQ(recorder.texts.size(), 2u);
    const RecordedText& shadow = recorder.texts[0];
    const RecordedText& text = recorder.texts[1];
    EXPECT_EQ(shadow.argb, 0x80000000u);
    EXPECT_EQ(text.argb, 0x80FF0000u);
    EXPECT_FLOAT_EQ(shadow.transform.m[3][0], 41 * kScaleX);
    EXPECT_FLOAT_EQ(shadow.transform.m[3][1], 61 * kScaleY);
    EXPECT_FLOAT_EQ(text.transform.m[3][0], 40 * kScaleX);
    EXPECT_FLOAT_EQ(text.transform.m[0][0], kScaleX);
    for (const RecordedText& t : recorder.texts) {
        EXPECT_EQ(t.text, "HELLO");
        EXPECT_EQ(t.font, 2);
        EXPECT_EQ(t.format, plat::gfx::kTextCenter);
    }

    recorder.Clear();
    // Two silent cases share one recording. The style goes back to plain for the second, so only
    // the cleared visible flag can keep that one quiet.
    label->style = 2;
    Draw2D();
    label->style = kLabelPlain;
    label->visible = 0;
    Draw2D();
    EXPECT_TRUE(recorder.texts.empty());
}

TEST_F(BattleUi, TypedLabelStepsOverDoubleByteCharactersEveryIntervalFrames) {
    TextLabelTask* label = scene->tasks.CreateOf<TextLabelTask>(1);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, "\xA0B" would be read as a single character code.
    label->SetText("A\x82\xA0"
                   "B"); // "Aあ" + "B"
    label->style = kLabelTypedOut;
    label->typingInterval = 3;
    // The length in bytes after each update. It moves on every third frame: 1 for A, then 3
    // because the double-byte character goes in one step, then 4 for B. Frame 12 would be due
    // again, but the text has ended.
    const int expected[] = {0, 0, 1, 1, 1, 3, 3, 3, 4, 4, 4, 4};
    for (int frame = 0; frame < 12; ++frame) {
        recorder.Clear();
        EXPECT_EQ(label->Update(), kTaskKeep);
        EXPECT_EQ(label->shownLength, expected[frame]) << "frame " << frame + 1;
        label->Draw2D();
        ASSERT_EQ(recorder.texts.size(), 2u);
        // The recorded text is the whole string; only the count limits how much of it is shown.
        EXPECT_EQ(recorder.texts[1].count, expected[frame]);
    }
    EXPECT_EQ(recorder.texts[1].text, "A\x82\xA0"
                                      "B");
}

TEST_F(BattleUi, TypedLabelNeverDrawsPastTheEndOfItsText) {
    TextLabelTask* label = scene->tasks.CreateOf<TextLabelTask>(1);
    label->SetText("AB\x82"); // a lead byte cut off at the end
    label->style = kLabelTypedOut;
    for (int frame = 0; frame < 3; ++frame)
        label->Update();
    // The lengths run 1, 2, 4: a lead byte steps by two even when its second byte is missing,
    // which passes the 3 bytes of text. Draw2D limits the count to 3 without touching the field,
    // and the next Update brings the field back to 3.
    EXPECT_EQ(label->shownLength, 4);
    label->Draw2D();
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(recorder.texts[1].count, 3);
    label->Update();
    EXPECT_EQ(label->shownLength, 3);

    // A length written from outside, and an interval of 0 that would divide by zero.
    recorder.Clear();
    label->shownLength = 200;
    label->Draw2D();
    EXPECT_EQ(recorder.texts[1].count, 3);
    // With an interval of 0, one update from an empty start shows one character, just as the
    // default interval of 1 does.
    label->shownLength = 0;
    label->typingInterval = 0;
    label->Update();
    EXPECT_EQ(label->shownLength, 1);
}

// 255 bytes fit whole and the 256th is cut. Reading the field back as a C string also needs the
// terminator in place, and the second text uses another letter so that nothing left from the first
// can pass for it.
TEST_F(BattleUi, LabelTextKeepsAtMost255Bytes) {
    TextLabelTask* label = scene->tasks.CreateOf<TextLabelTask>(1);
    label->SetText(std::string(255, 'a').c_str());
    EXPECT_EQ(std::string(label->text), std::string(255, 'a'));
    label->SetText(std::string(256, 'b').c_str());
    EXPECT_EQ(std::string(label->text), std::string(255, 'b'));
}

TEST_F(BattleUi, MessageBoxDarkensTheWindowAndCentresItsText) {
    MessageBoxTask* box = scene->tasks.CreateOf<MessageBoxTask>(1);
    // The text is written straight into the task's array; snprintf with the array's size keeps it
    // within bounds and terminated.
    std::snprintf(box->text, sizeof box->text, "%s", "WAIT");
    Draw2D();
    ASSERT_EQ(recorder.pictures.size(), 1u);
    EXPECT_EQ(recorder.pictures[0].texture, &scene->effectTextures[7]);
    // 0xC8 is 200 of 255, so the black lets a little of the scene through.
    EXPECT_EQ(recorder.pictures[0].argb, 0xC8000000u);
    EXPECT_FLOAT_EQ(recorder.pictures[0].transform.m[0][0], float(kWindowWidth));
    ASSERT_EQ(recorder.texts.size(), 1u);
    const RecordedText& t = recorder.texts[0];
    EXPECT_EQ(t.text, "WAIT");
    EXPECT_EQ(t.font, 1);
    // The text rectangle stays in layout units, 1024 x 768, and the transform shrinks it to the
    // window. Centring in the layout therefore centres in a window of another size too.
    EXPECT_EQ(t.rect.right, 1024);
    EXPECT_EQ(t.rect.bottom, 768);
    EXPECT_EQ(t.format, uint32_t(plat::gfx::kTextCenter | plat::gfx::kTextVCenter));
    EXPECT_FLOAT_EQ(t.transform.m[0][0], kScaleX);
    EXPECT_FLOAT_EQ(t.transform.m[1][1], kScaleY);

    recorder.Clear();
    box->visible = 0;
    Draw2D();
    EXPECT_TRUE(recorder.pictures.empty() && recorder.texts.empty());
}

// The first pass, with no flags set, must keep all three. The next removes the first and the last
// task in one go, so the walk has to survive losing the task it stands on and still reach the
// others.
TEST_F(BattleUi, FlaggedTasksLeaveInTheNextPass) {
    FrameLinesTask* line = scene->tasks.CreateOf<FrameLinesTask>(1);
    MessageBoxTask* box = scene->tasks.CreateOf<MessageBoxTask>(1);
    TextLabelTask* label = scene->tasks.CreateOf<TextLabelTask>(1);
    EXPECT_EQ(line->colour, 0xFFFFFFFFu);
    EXPECT_EQ(line->visible, 1);
    EXPECT_EQ(UpdateTasks(scene->tasks), 0);
    EXPECT_EQ(scene->tasks.Count(), 3);
    line->removeFlag = 1;
    label->removeFlag = 1;
    EXPECT_EQ(UpdateTasks(scene->tasks), 0);
    ASSERT_EQ(scene->tasks.Count(), 1);
    EXPECT_EQ(scene->tasks.First(), box);
    box->removeFlag = 1;
    EXPECT_EQ(UpdateTasks(scene->tasks), 0);
    EXPECT_EQ(scene->tasks.Count(), 0);
}

// The generated digit font drawn on the device: every cell holds its glyph where the layout says.
TEST(DigitFontPicture, NumbersAndTimeAreReadableOnTheDevice) {
    ASSERT_TRUE(EnsureDevice()) << "no OpenGL 4.5 device";
    // There is no fixture here, so the app state is reset by hand before the scene is built. The
    // scales below then match the device's size instead of BattleUi's window.
    ResetBattleApp();
    App& app = GetApp();
    app.width = kDeviceWidth;
    app.height = kDeviceHeight;
    app.scaleX = float(kDeviceWidth) / 1024;
    app.scaleY = float(kDeviceHeight) / 768;
    auto scene = std::make_unique<BattleScene>();
    // GAME_DIR and, further down, BUILD_DIR must be set: getenv returns null for a missing
    // variable, and a std::string can't be built from null.
    const std::string file = std::string(std::getenv("GAME_DIR")) + "/Texture/digifont.png";
    ASSERT_TRUE(scene->hudTextures[16].LoadScrambledFile(file.c_str(), kTextureDefault, kTextureDefault, 1, 0,
                                                         plat::gfx::PixelFormat::kUnknown, kPoolManaged, 1, 1, 0,
                                                         nullptr, kDataFileKey));
    // Cells are found by counting 46 texels each, so a picture loaded at another width would put
    // every glyph in the wrong place.
    ASSERT_EQ(scene->hudTextures[16].info.width, 512u);
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    // The back buffer has to be the target before the clear, because ReadBackBuffer reads the
    // result from there. The sprite batch opens inside the scene and closes before EndScene, and
    // the pixels are read with no Present in between.
    gm.RestoreDefaultTarget();
    device->Clear(plat::gfx::kClearTarget, 0xFF202040, 1, 0);
    ASSERT_TRUE(device->BeginScene());
    ASSERT_TRUE(gm.sprite->Begin(plat::gfx::Sprite::kAlphaBlend));
    scene->DrawNumber(-7, 40, 40, 2, -10, 0xFFFFFFFF);
    // The integer division gives 12345678, eight digits, the longest number DrawNumber accepts.
    scene->DrawNumber(1234567890 / 100, 40, 240, 1, -10, 0xFFFFC040);
    // Uses all eleven cells of the picture in turn.
    scene->DrawDigitText("0123456789:", 11, 40, 400, 1, -10, 0xFF40FF40);
    // One digit too many, so the strip from y 560 to 700 must stay as dark as the clear colour.
    scene->DrawNumber(100000000, 40, 560, 2, -10, 0xFFFFFFFF);
    gm.sprite->End();
    device->EndScene();
    const std::vector<uint32_t> px = device->ReadBackBuffer();
    const std::string out = std::string(std::getenv("BUILD_DIR")) + "/digit_font.png";
    // Written before the glyph checks, so the picture is there to look at even when they fail.
    EXPECT_TRUE(plat::gfx::SavePng(out.c_str(), kDeviceWidth, kDeviceHeight, px.data()));

    // Bright texels inside a layout box (the glyph keeps to the middle 36 texels of a cell).
    auto lit = [&](float x0, float y0, float x1, float y1) {
        // Takes layout units, scales them to pixels and counts those whose green is above 0xC0.
        // White and 0xFF40FF40 pass. The clear colour has only 0x20, and 0xFFFFC040 sits exactly
        // on 0xC0 and doesn't count.
        int n = 0;
        for (int y = int(y0 * app.scaleY); y < int(y1 * app.scaleY); ++y)
            for (int x = int(x0 * app.scaleX); x < int(x1 * app.scaleX); ++x)
                n += ((px[size_t(y) * kDeviceWidth + x] >> 8) & 0xFF) > 0xC0 ? 1 : 0;
        return n;
    };
    // -7 at scale 2: the minus cell, then the 7 one advance of (46 - 10) x 2 further on.
    EXPECT_GT(lit(40, 40, 40 + 92, 40 + 128), 20);
    EXPECT_GT(lit(40 + 72, 40, 40 + 72 + 92, 40 + 128), 20);
    // The 7 ends at 40 + 72 + 92 = 204. From 4 units past that up to 340 nothing may be lit, so no
    // third glyph follows.
    EXPECT_EQ(lit(40 + 72 + 92 + 4, 40, 40 + 300, 40 + 128), 0);
    // 100000000 draws nothing.
    EXPECT_EQ(lit(0, 560, 1024, 700), 0);
}

} // namespace
} // namespace worldtest
