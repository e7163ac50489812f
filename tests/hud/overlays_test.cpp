// The battle's overlay tasks seen through a recording sprite: chat balloons and the chat log, the scoreboard's
// rows, the mode displays, which overlays the pause hides, and the name tags the viewed unit hands out.
#include "hud_fixture.h"

#include "client/battle/battle_texts.h"
#include "client/battle/screen/chat_overlays.h"
#include "client/battle/screen/hud_overlays.h"
#include "client/battle/screen/mode_displays.h"
#include "client/battle/screen/scoreboard_task.h"
#include "platform/window/key_map.h"

#include <cstring>

namespace hudtest {
namespace {

// One unit in slot 0 is both the viewed unit and the player's own, so cockpit, lives and own team
// all refer to `viewed`. Tests add the overlay tasks they need and read what Draw2D left in the
// recorder.
class Overlays : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        viewed = Unit({1500, 0, 1500}, 0);
        scene->units[0] = viewed;
        scene->viewedUnit = 0;
        scene->ownUnit = 0;
    }
    void TearDown() override {
        // The App outlives a test, so slots and own slot go back to their defaults; otherwise
        // pings or wait counters set here would be seen by whatever runs next.
        App& app = GetApp();
        for (int i = 0; i < kPlayerSlotCount; ++i)
            app.players[i].Reset();
        app.lobby.ownSlot = 0;
        HudTest::TearDown();
    }

    Robot* viewed = nullptr;
};

TEST_F(Overlays, ChatBalloonBoxGrowsALinePerTwoHundredPixelsAndStaysTwoHundredTwoWide) {
    struct Case {
        int bytes;
        int width, height;
    };
    // Text counts as 10 pixels a byte. The width is cut at 200 and gets 2 added; the height is 12
    // a line plus 2, with a further line at each full 200. So 45 bytes are 450 pixels, 450 / 200 =
    // 2, three lines, 3 x 12 + 2 = 38. At exactly 200 the second line already counts (26), at 190
    // it does not (14).
    const Case cases[] = {{45, 202, 38}, {20, 202, 26}, {19, 192, 14}, {0, 2, 14}};
    Robot* speaker = Unit({1520, 0, 1520}, 1);
    scene->tasks.CreateOf<NameTags>(kNameTagsKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ChatBalloonBox(c.bytes * 10).width, c.width);
        EXPECT_EQ(ChatBalloonBox(c.bytes * 10).height, c.height);
        // The buffer is cleared first because memset writes no terminator and the cases get
        // shorter: the 20 byte case would otherwise still read 45 characters.
        std::memset(speaker->chatText, 0, sizeof speaker->chatText);
        std::memset(speaker->chatText, 'w', size_t(c.bytes));
        speaker->chatFrames = kChatBalloonFrames;
        // With the unit projected to (100, 200), the box is expected 15 right and 11 up, at (115,
        // 189), and the text one pixel further in.
        OnScreen(speaker, 100, 200);
        recorder.Clear();
        Draw2D();
        std::vector<RecordedPicture> boxes;
        // The box is the dot picture stretched, so the scale in its transform is its size in
        // pixels.
        for (const RecordedPicture& p : Of(kHudDot)) {
            if (p.argb == 0x80000000u)
                boxes.push_back(p);
        }
        ASSERT_EQ(boxes.size(), 1u);
        // Screen pixels: no layout scaling.
        EXPECT_FLOAT_EQ(boxes[0].transform.m[0][0], float(c.width));
        EXPECT_FLOAT_EQ(boxes[0].transform.m[1][1], float(c.height));
        EXPECT_FLOAT_EQ(boxes[0].WindowX(), 115);
        EXPECT_FLOAT_EQ(boxes[0].WindowY(), 189);
        const std::vector<RecordedText> text = Texts(speaker->chatText);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].rect.left, 116);
        EXPECT_EQ(text[0].rect.top, 190);
        // The text's rectangle does not follow the box: it stays 200 wide and 72 high (116 + 200,
        // 190 + 72) in all four cases.
        EXPECT_EQ(text[0].rect.right, 316);
        EXPECT_EQ(text[0].rect.bottom, 262);
        EXPECT_EQ(text[0].format, uint32_t(plat::gfx::kTextWordBreak));
        EXPECT_EQ(text[0].font, 0);
    }
    // No balloon once its frames are out, or behind the camera.
    for (auto [frames, depth] : {std::pair{0, 0.5f}, std::pair{600, 0.0f}}) {
        // Each pair fails one condition: no frames left at a visible depth, then 600 frames left
        // at depth 0.
        speaker->chatFrames = frames;
        OnScreen(speaker, 100, 200, depth);
        recorder.Clear();
        Draw2D();
        EXPECT_TRUE(Texts(speaker->chatText).empty());
    }
}

TEST_F(Overlays, NameTagsGoToEveryOtherUnitButTheViewedUnitsTarget) {
    Robot* a = Unit({1520, 0, 1520}, 1);
    Robot* b = Unit({1480, 0, 1520}, 1);
    std::snprintf(a->displayName, sizeof a->displayName, "A");
    std::snprintf(b->displayName, sizeof b->displayName, "B");
    std::snprintf(viewed->displayName, sizeof viewed->displayName, "V");
    for (Robot* r : {a, b, viewed})
        OnScreen(r, 100, 100);
    // a and b have the same team and the same place on the screen, so the lock alone decides that
    // b gets no tag.
    viewed->lockTarget = b;
    scene->tasks.CreateOf<NameTags>(kNameTagsKey);
    Draw2D();
    EXPECT_EQ(Texts("A").size(), 1u);
    EXPECT_TRUE(Texts("B").empty());
    EXPECT_TRUE(Texts("V").empty());
}

TEST_F(Overlays, ChatLogShowsTheNewestTenLinesNewestLowestInBlackThenLifted) {
    App& app = GetApp();
    // Three lines are under the limit of ten and show whole; of twelve, line0 and line1 fall away.
    for (int n : {3, 12}) {
        SCOPED_TRACE(n);
        app.chatLog.Reset();
        // The number goes into the text and the low byte of the colour, so a line drawn in another
        // line's colour is noticed.
        for (int i = 0; i < n; ++i)
            app.AddChatLine("line" + std::to_string(i), 0xFF00FF00u + uint32_t(i));
        scene->tasks.CreateOf<ChatLogOverlay>(kChatOverlayKey);
        recorder.Clear();
        Draw2D();
        const int shown = std::min(n, 10);
        // A line is two texts in a row, the black copy at 2k and the coloured one at 2k + 1, with
        // k counting back from the newest.
        ASSERT_EQ(recorder.texts.size(), size_t(2 * shown));
        for (int k = 0; k < shown; ++k) {
            const RecordedText& shadow = recorder.texts[size_t(2 * k)];
            const RecordedText& line = recorder.texts[size_t(2 * k + 1)];
            const int newest = n - 1;
            EXPECT_EQ(line.text, "line" + std::to_string(newest - k));
            EXPECT_EQ(line.argb, 0xFF00FF00u + uint32_t(newest - k));
            EXPECT_EQ(shadow.argb, 0xFF000000u);
            // Rows are 12 apart and the newest has the largest top: with ten shown, k = 0 adds 120
            // and k = 9 adds 12. With three shown the newest adds 36, so the block starts at the
            // same height and grows downward. The sum is cut to an integer once, after the
            // scaling.
            const int top = int(float((shown - k) * 12) + 557 * kScaleY - 11);
            EXPECT_EQ(shadow.rect.top, top);
            EXPECT_EQ(shadow.rect.left, int(640 * kScaleX) + 1);
            EXPECT_EQ(shadow.rect.right, int(1008 * kScaleX));
            EXPECT_EQ(shadow.rect.bottom, int(762 * kScaleY));
            // The two copies differ by one window pixel, not one layout unit: these rectangles are
            // already scaled.
            EXPECT_EQ(line.rect.top, top - 1);
            EXPECT_EQ(line.rect.left, int(640 * kScaleX));
            EXPECT_EQ(line.font, 0);
        }
        // The overlay goes before the next round adds its own; two of them would double the count
        // of texts.
        scene->tasks.RemoveKey(kChatOverlayKey);
    }
}

TEST_F(Overlays, ChatInputLineShowsOnlyInChatModeWithItsCaretAfterTheText) {
    App& app = GetApp();
    app.textInput.SetText("hello");
    scene->tasks.CreateOf<ChatInputLine>(kChatOverlayKey);
    Draw2D();
    // Text in the input alone draws nothing; chatMode decides. The recorder stays empty, so the
    // next draw needs no Clear.
    EXPECT_TRUE(recorder.texts.empty());
    scene->chatMode = 1;
    Draw2D();
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(recorder.texts[0].text, "hello");
    EXPECT_EQ(recorder.texts[0].rect.left, 335);
    EXPECT_EQ(recorder.texts[0].rect.top, 728);
    EXPECT_EQ(recorder.texts[0].font, 1);
    EXPECT_EQ(recorder.texts[1].text, "|");
    EXPECT_EQ(recorder.texts[1].argb, 0xFFFFFFFFu);
    // Without a measuring font the text measures 0 wide.
    EXPECT_EQ(recorder.texts[1].rect.left, 332);
    // The caret is scaled by its transform, unlike the chat log, whose rectangles carry the scale
    // themselves.
    EXPECT_FLOAT_EQ(recorder.texts[1].transform.m[0][0], kScaleX);
}

// Puts three kinds of row on the board: the own player in slot 0, a network player the game waited
// for in slot 2 and a computer unit in slot 5. Rows are labelled by slot plus one, so slot 5 reads
// "06" although it is the third unit.
class Scoreboard : public Overlays {
protected:
    void SetUp() override {
        Overlays::SetUp();
        App& app = GetApp();
        app.lobby.ownSlot = 0;
        std::snprintf(viewed->displayName, sizeof viewed->displayName, "Own");
        std::snprintf(viewed->typeName, sizeof viewed->typeName, "TypeA");
        viewed->controlSource = kControlNetwork;
        viewed->team = 2;
        viewed->lives = 3;
        viewed->hp = 75;
        viewed->hpMax = 300;
        app.players[0].frameRate = 60;
        app.players[0].ping = 12;
        // 9 and 10 lie on either side of a step: the wait shown is the count divided by 10. 9 / 10
        // = 0 leaves it out of the text, 10 in slot 2 gives (1).
        app.players[0].waitCounter = 9;
        Robot* waited = Unit({1520, 0, 1520}, 1);
        std::snprintf(waited->displayName, sizeof waited->displayName, "Far");
        waited->controlSource = kControlNetwork;
        waited->lives = 1;
        scene->units[2] = waited;
        app.players[2].frameRate = 31;
        app.players[2].ping = 250;
        app.players[2].waitCounter = 10;
        Robot* computer = Unit({1540, 0, 1520}, 1);
        std::snprintf(computer->displayName, sizeof computer->displayName, "Cpu");
        computer->controlSource = kControlComputer;
        // A unit without lives stays on the board; its name is still expected.
        computer->lives = 0;
        scene->units[5] = computer;
        board = CreateScoreboard(*scene);
    }
    // Board texts are drawn as a grey shadow and then in colour. This drops the grey copies, so a
    // size of 1 means one coloured text. A text whose own colour were that grey would be lost too.
    std::vector<RecordedText> Coloured(const std::string& text) const {
        std::vector<RecordedText> found;
        for (const RecordedText& t : Texts(text)) {
            if (t.argb != 0xFFB4B4B4u)
                found.push_back(t);
        }
        return found;
    }

    ScoreboardTask* board = nullptr;
};

TEST_F(Scoreboard, RowsShowNameTypeFpsPingAndHowLongTheLockstepWaited) {
    EXPECT_EQ(scene->scoreboard, board);
    EXPECT_EQ(board->key, kScoreboardKey);
    Draw2D();
    EXPECT_TRUE(recorder.pictures.empty()); // hidden until Tab
    board->visible = 1;
    Draw2D();

    const std::vector<RecordedText> own = Coloured("01:Own");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].argb, 0xFF00FF00u); // team 2
    EXPECT_FLOAT_EQ(own[0].WindowLeft(), 50 * kScaleX);
    EXPECT_FLOAT_EQ(own[0].WindowTop(), 50 * kScaleY);
    ASSERT_EQ(Texts("01:Own").size(), 2u);
    // The shadow is drawn first, hence index 0. Its offset is one layout unit, scaled with the
    // rest, where the chat log uses one window pixel.
    const RecordedText shadow = Texts("01:Own")[0];
    EXPECT_EQ(shadow.argb, 0xFFB4B4B4u);
    EXPECT_FLOAT_EQ(shadow.WindowLeft(), 51 * kScaleX);
    EXPECT_FLOAT_EQ(shadow.WindowTop(), 51 * kScaleY);

    EXPECT_EQ(Coloured(std::string("\x8B@:") + "TypeA").size(), 1u);
    const std::vector<RecordedText> ownFps = Coloured("Fps=60 Ping=12");
    ASSERT_EQ(ownFps.size(), 1u);
    EXPECT_FLOAT_EQ(ownFps[0].WindowLeft(), 740 * kScaleX);
    // Slot 2, waited for 10 frames: one tenth of the count; its row 120 lower.
    const std::vector<RecordedText> far = Coloured("Fps=31 Ping=250 \x91\xD2\x82\xBF(1)");
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].argb, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(far[0].WindowTop(), (120 + 50) * kScaleY);
    // The computer's row has no Fps text.
    EXPECT_EQ(Coloured("06:Cpu").size(), 1u);
    int fpsTexts = 0;
    // rfind from position 0 can match only at the start, so this counts texts beginning with
    // "Fps=". Two network players times shadow and colour make 4.
    for (const RecordedText& t : recorder.texts)
        fpsTexts += t.text.rfind("Fps=", 0) == 0 ? 1 : 0;
    EXPECT_EQ(fpsTexts, 4);

    char hpLives[64];
    std::snprintf(hpLives, sizeof hpLives, battletexts::kHpLivesFormat, 3);
    const std::vector<RecordedText> lives = Coloured(hpLives);
    ASSERT_EQ(lives.size(), 1u);
    EXPECT_FLOAT_EQ(lives[0].WindowLeft(), 80 * kScaleX);
    EXPECT_FLOAT_EQ(lives[0].WindowTop(), 74 * kScaleY);

    // The own row's bar, the HP bars (a quarter of 100 for 75 of 300) and the dimming over the window.
    std::vector<RecordedPicture> bars, greens;
    // The own row's bar and the HP bars are the same dot picture, told apart by colour. The first
    // green one is taken as the own unit's, which relies on slot 0 being drawn before the others.
    for (const RecordedPicture& p : Of(kHudDot)) {
        if (p.argb == 0xC8646464u)
            bars.push_back(p);
        if (p.argb == 0xFF00FF00u)
            greens.push_back(p);
    }
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0].WindowY(), 50 * kScaleY);
    EXPECT_FLOAT_EQ(bars[0].transform.m[0][0], 1024 * kScaleX);
    ASSERT_FALSE(greens.empty());
    EXPECT_FLOAT_EQ(greens[0].transform.m[0][0], 25 * kScaleX);
    EXPECT_FLOAT_EQ(greens[0].WindowX(), 120 * kScaleX);
    EXPECT_FLOAT_EQ(greens[0].WindowY(), 86 * kScaleY);
    // The dimming must be the first picture, or it would cover the rows. Index 0 belongs to this
    // draw because the hidden one before it recorded no picture.
    EXPECT_EQ(recorder.pictures[0].argb, 0x96000000u);
    EXPECT_FLOAT_EQ(recorder.pictures[0].transform.m[0][0], float(kWindowWidth));
}

TEST_F(Scoreboard, TabTogglesItAndThePauseHidesIt) {
    EXPECT_EQ(Press({plat::window::vk::kTab}), 0);
    EXPECT_EQ(board->visible, 1);
    // The pause hides the board without changing `visible`, so it is there again at 2. The second
    // Tab arrives under that value and still switches it off.
    scene->paused = 1;
    Draw2D();
    EXPECT_TRUE(recorder.texts.empty());
    scene->paused = 2; // held for missing inputs: still shown
    Draw2D();
    EXPECT_FALSE(recorder.texts.empty());
    Press({plat::window::vk::kTab});
    EXPECT_EQ(board->visible, 0);
}

TEST_F(Overlays, PauseHidesTheUnitsDisplaysButNotTheChatOrTeamScores) {
    App& app = GetApp();
    app.AddChatLine("chat", 0xFFFFFFFFu);
    viewed->lives = 2;
    std::snprintf(viewed->displayName, sizeof viewed->displayName, "V");
    scene->teamStartUnits[0] = 1;
    CreateViewOverlays(*scene);
    // The three displays share one key, so a lookup by key cannot tell them apart.
    scene->tasks.CreateOf<LivesIconsTask>(kModeDisplayKey);
    scene->tasks.CreateOf<TimerDisplayTask>(kModeDisplayKey);
    scene->tasks.CreateOf<TeamScoreTask>(kModeDisplayKey);
    for (int32_t paused : {0, 1}) {
        SCOPED_TRACE(paused);
        scene->paused = paused;
        recorder.Clear();
        Draw2D();
        const bool shown = paused == 0;
        // Comparing "was drawn" with `shown` lets the same lines check both rounds. Chat and team
        // score are counted without it, two texts each, because the pause must not change them.
        EXPECT_EQ(!Of(kHudPanel).empty(), shown); // cockpit
        EXPECT_EQ(!Of(kHudRadar).empty(), shown); // radar
        EXPECT_EQ(Of(kHudLives).size(), shown ? 2u : 0u);
        EXPECT_EQ(!Texts("V").empty(), shown); // cockpit name
        EXPECT_EQ(Texts("chat").size(), 2u);
        char team[64];
        std::snprintf(team, sizeof team, battletexts::kTeamScoreFormat, 0, 0);
        EXPECT_EQ(Texts(team).size(), 2u);
    }
}

TEST_F(Overlays, TimerShowsWholeSecondsAndLivesStackDownward) {
    // 3599 frames at 60 a second: 3599 / 60 = 59, the 59 frames left over are dropped, and three
    // digits give 0, 5, 9.
    scene->timer = 60 * 59 + 59;
    viewed->lives = 3;
    scene->tasks.CreateOf<TimerDisplayTask>(kModeDisplayKey);
    scene->tasks.CreateOf<LivesIconsTask>(kModeDisplayKey);
    Draw2D();
    std::vector<int> cells;
    // Digit cells are 46 wide, so the source's left edge gives the digit: 230 / 46 = 5.
    for (const RecordedPicture& p : Of(kHudDigits))
        cells.push_back(p.source.left / 46);
    EXPECT_EQ(cells, (std::vector<int>{0, 5, 9}));
    const std::vector<RecordedPicture> digits = Of(kHudDigits);
    EXPECT_FLOAT_EQ(digits[0].WindowX(), 270 * kScaleX);
    EXPECT_FLOAT_EQ(digits[1].WindowX(), (270 + 18) * kScaleX);
    EXPECT_EQ(digits[0].argb, 0xC8FFFFFFu);
    const std::vector<RecordedPicture> icons = Of(kHudLives);
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_FLOAT_EQ(icons[2].WindowX(), 100 * kScaleX);
    // The third icon lies two steps of 32 below 100.
    EXPECT_FLOAT_EQ(icons[2].WindowY(), (100 + 64) * kScaleY);
}

TEST_F(Overlays, TeamScoresFillAColumnOfTenThenStartTheNextAndMarkTheOwnTeam) {
    // Eleven teams are one more than a column holds, and the score of 100 times the team number
    // keeps their texts distinct.
    for (int t = 0; t < 11; ++t) {
        scene->teamStartUnits[t] = 1;
        scene->teamScores[t] = 100 * t;
    }
    viewed->team = 3;
    scene->tasks.CreateOf<TeamScoreTask>(kModeDisplayKey);
    Draw2D();
    ASSERT_EQ(recorder.texts.size(), 22u);
    struct Case {
        int team;
        float x, y;
        uint32_t colour;
    };
    // Rows are 12 apart: team 3 is at 36, team 9 at 108 as the last of its column, and team 10
    // starts at 0 again, 230 further right. The viewed unit's team 3 is yellow, the others white.
    const Case cases[] = {
        {0, 330, 0, 0xFFFFFFFFu}, {3, 330, 36, 0xFFFFFF00u}, {9, 330, 108, 0xFFFFFFFFu}, {10, 560, 0, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, battletexts::kTeamScoreFormat, c.team, 100 * c.team);
        const std::vector<RecordedText> drawn = Texts(text);
        ASSERT_EQ(drawn.size(), 2u) << c.team;
        EXPECT_EQ(drawn[0].argb, 0xFF000000u);
        EXPECT_FLOAT_EQ(drawn[0].WindowLeft(), (c.x + 1) * kScaleX);
        EXPECT_FLOAT_EQ(drawn[0].WindowTop(), (c.y + 4) * kScaleY);
        EXPECT_EQ(drawn[1].argb, c.colour);
        EXPECT_FLOAT_EQ(drawn[1].WindowLeft(), c.x * kScaleX);
        EXPECT_FLOAT_EQ(drawn[1].WindowTop(), (c.y + 3) * kScaleY);
    }
}

} // namespace
} // namespace hudtest
