// The viewed robot's cockpit display, lock-on marker, name tags and radar seen through a recording sprite: the
// gauges' fill (zero capacities included), the digits of kills, score and HP, the special gauge and its charge,
// warning arrows, reload bars, the marker's colours and rings, and which units the radar shows where.
#include "hud_fixture.h"

#include "client/world/battle_ui_tasks.h"
#include "platform/math/matrix.h"

#include <cmath>

namespace hudtest {
namespace {

using plat::math::Vec3;

// A combatant of the battleship kind with its body at a fixed point.
class FakeShip : public Combatant {
public:
    // The kind is what the lock marker goes by here: for a ship it leaves out the special bar that
    // it draws for a robot.
    int32_t Kind() override { return kKindBattleship; }
    const plat::math::Matrix* TargetMatrix() override { return &body; }
    plat::math::Matrix body = plat::math::MatrixIdentity();
};

// Fixture in which the viewed robot stands at (1500, 0, 1500), and tests place other units
// relative to that point. For example, a unit at (1500, 0, 1520) is 20 units straight ahead.
class RobotHud : public HudTest {
protected:
    // The base set-up has to come first, because the lines after it create a unit and write
    // through the inherited scene.
    void SetUp() override {
        HudTest::SetUp();
        me = Unit({1500, 0, 1500});
        // Facing +z with +x to the right makes world offsets read directly as forward and sideways
        // distances, which the radar cases rely on.
        me->facing = {0, 0, 1};
        me->right = {1, 0, 0};
        // The pilot number picks the entry in pilots.sets whose first picture is the face; -1
        // stands for no pilot.
        me->pilot = 0;
        std::snprintf(me->displayName, sizeof me->displayName, "ME");
        scene->units[0] = me;
    }
    // The digit cells drawn in this order, by the top-left corner's window x.
    std::vector<int> DigitCells(float scale) const {
        // Kills, score and HP share one digit texture, so the scale tells them apart: 0.6 for
        // kills, 0.5 for the score and 1.0 for HP. Each digit cell is 46 texels wide, so a source
        // left edge of 322 reads back as the digit 7.
        std::vector<int> cells;
        for (const RecordedPicture& p : recorder.Of(&scene->hudTextures[kHudDigits])) {
            // The recorded scale already includes the layout-to-window factor, so the wanted scale
            // is multiplied by it too. The tolerance absorbs float rounding yet stays far below
            // the gap between 0.5 and 0.6.
            if (std::fabs(p.transform.m[0][0] - scale * kScaleX) < 1e-5f)
                cells.push_back(p.source.left / 46);
        }
        return cells;
    }

    Robot* me = nullptr;
};

// The unfilled part is 600 - 600 * value / capacity texels, so 1 of 4 leaves 450. An integer share
// would round 1 / 4 down to 0 and lose the fill altogether.
struct ColumnCase {
    int32_t value, capacity;
    int32_t emptyTexels; // 600: nothing of the fill is drawn
};

// Covers the ordinary shares as well as zero value, zero capacity with and without a value, and a
// negative value. The last four cases must draw no fill at all, while both gauge frames still
// appear.
TEST_F(RobotHud, ColumnGaugesEmptyFromTheTopByAFloatingPointShare) {
    const ColumnCase cases[] = {
        {100, 100, 0}, {50, 100, 300}, {1, 4, 450}, {0, 100, 600}, {0, 0, 600}, {5, 0, 600}, {-5, 100, 600},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.capacity);
        // Boost and energy get the same pair, so a single expectation serves both columns and only
        // their x position differs.
        me->boost = c.value;
        me->boostMax = c.capacity;
        me->energy = c.value;
        me->energyMax = c.capacity;
        // The recorder accumulates pictures, so it is emptied before each draw; otherwise the size
        // checks would count earlier cases too.
        recorder.Clear();
        me->DrawHud();
        ASSERT_EQ(Of(kHudGaugeFrame).size(), 2u);
        for (int slot : {kHudBoostFill, kHudEnergyFill}) {
            const std::vector<RecordedPicture> fill = Of(slot);
            if (c.emptyTexels == 600) {
                EXPECT_TRUE(fill.empty());
                continue;
            }
            ASSERT_EQ(fill.size(), 1u);
            EXPECT_EQ(fill[0].source.top, c.emptyTexels);
            EXPECT_EQ(fill[0].source.bottom, 600);
            EXPECT_EQ(fill[0].source.right, 28);
            EXPECT_FLOAT_EQ(fill[0].WindowX(), (slot == kHudBoostFill ? 32 : 72) * kScaleX);
            // The picture moves down by as many units as were cut from its top, which keeps the
            // bottom edge fixed. At half full it starts at 300 + 115 = 415 and is 300 high, ending
            // at 715, the same as a full column.
            EXPECT_FLOAT_EQ(fill[0].WindowY(), float(c.emptyTexels + 115) * kScaleY);
            EXPECT_EQ(fill[0].argb, 0xC8FFFFFFu);
        }
    }
}

// Kills keep the leading digits, not the last three: 1234 shows 1, 2, 3 and 1000 shows 1, 0, 0.
// Shorter numbers are padded with zeros on the left, as 7 becomes 0, 0, 7.
TEST_F(RobotHud, KillsShowTheirFirstThreeDigitsAndTheScoreNine) {
    struct Case {
        int16_t kills;
        std::vector<int> cells;
    };
    const Case cases[] = {{7, {0, 0, 7}}, {999, {9, 9, 9}}, {1000, {1, 0, 0}}, {1234, {1, 2, 3}}};
    for (const Case& c : cases) {
        me->kills = c.kills;
        me->score = 123;
        recorder.Clear();
        me->DrawHud();
        EXPECT_EQ(DigitCells(0.6f), c.cells) << c.kills;
        EXPECT_EQ(DigitCells(0.5f), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 2, 3}));
    }
    // Kills at (18, 34), cells 36 x 0.6 layout units apart.
    std::vector<RecordedPicture> digits;
    // The recorder still holds the last case's draw, since the loop clears before drawing and not
    // after.
    for (const RecordedPicture& p : Of(kHudDigits)) {
        if (std::fabs(p.transform.m[0][0] - 0.6f * kScaleX) < 1e-5f)
            digits.push_back(p);
    }
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_FLOAT_EQ(digits[1].WindowX(), (18 + 36 * 0.6f) * kScaleX);
    EXPECT_FLOAT_EQ(digits[1].WindowY(), 34 * kScaleY);
}

TEST_F(RobotHud, HpPanelNameAndFaceSitAtTheirLayoutPlaces) {
    me->hp = 850;
    recorder.Clear();
    me->DrawHud();
    const std::vector<RecordedPicture> panel = Of(kHudPanel);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_FLOAT_EQ(panel[0].WindowX(), 8 * kScaleX);
    EXPECT_FLOAT_EQ(panel[0].WindowY(), 638 * kScaleY);
    EXPECT_EQ(panel[0].source.right, 313);
    EXPECT_EQ(DigitCells(1.0f), (std::vector<int>{8, 5, 0}));
    const std::vector<RecordedPicture> face = recorder.Of(&GetApp().pilots.sets[0].pictures[0]);
    ASSERT_EQ(face.size(), 1u);
    EXPECT_FLOAT_EQ(face[0].WindowX(), 814 * kScaleX);
    EXPECT_FLOAT_EQ(face[0].WindowY(), 608 * kScaleY);
    EXPECT_EQ(face[0].argb, 0xC0FFFFFFu);
    const std::vector<RecordedText> name = Texts("ME");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0].font, 1);
    // With right alignment, the left edge checked below is that of the text rectangle, not of the
    // first letter.
    EXPECT_EQ(name[0].format, uint32_t(plat::gfx::kTextRight));
    EXPECT_FLOAT_EQ(name[0].WindowLeft(), 624 * kScaleX);
    EXPECT_FLOAT_EQ(name[0].WindowTop(), 738 * kScaleY);

    // Without a pilot there is no face.
    me->pilot = -1;
    // Without this clear, the face from the first draw would still be found and the check would
    // fail.
    recorder.Clear();
    me->DrawHud();
    EXPECT_TRUE(recorder.Of(&GetApp().pilots.sets[0].pictures[0]).empty());
}

// Both widths are shares of 416 texels, rounded down: the gauge out of 10000, the charge out of
// 300 held frames. A gauge of 8000 gives 332, and 299 frames give 414. The charge never passes the
// gauge, so 300 frames over 8000 stop at 332, and a gauge of 12000 is held to 416. On frame 3, a
// multiple of three, the charge is skipped.
TEST_F(RobotHud, ChargeFillsUpToTheSpecialGaugeOnTwoFramesOfThree) {
    struct Case {
        int32_t special, held;
        uint32_t frame;
        int fillWidth, chargeWidth; // -1: not drawn
    };
    const Case cases[] = {
        {8000, 150, 1, 332, 208},  {8000, 300, 1, 332, 332}, {8000, 301, 2, 332, 332}, {10000, 299, 4, 416, 414},
        {10000, 300, 4, 416, 416}, {8000, 300, 3, 332, -1},  {0, 300, 1, -1, -1},      {12000, 300, 1, 416, 416},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.special << " held " << c.held << " frame " << c.frame);
        me->specialGauge = c.special;
        // The hold counters are indexed by button number minus one.
        me->holdFrames[kButtonSub2 - 1] = c.held;
        scene->frameCounter = c.frame;
        recorder.Clear();
        me->DrawHud();
        ASSERT_EQ(Of(kHudSpecialFrame).size(), 1u);
        const std::vector<RecordedPicture> fill = Of(kHudSpecialFill), charge = Of(kHudSpecialCharge);
        // These are assertions rather than expectations, so the test stops before indexing an
        // empty vector. The special frame is required even when the gauge is 0.
        ASSERT_EQ(fill.size(), c.fillWidth < 0 ? 0u : 1u);
        ASSERT_EQ(charge.size(), c.chargeWidth < 0 ? 0u : 1u);
        if (c.fillWidth >= 0) {
            EXPECT_EQ(fill[0].source.right, c.fillWidth);
        }
        if (c.chargeWidth >= 0) {
            EXPECT_EQ(charge[0].source.right, c.chargeWidth);
            EXPECT_EQ(charge[0].argb, 0xC8FFFFFFu);
            EXPECT_FLOAT_EQ(charge[0].WindowX(), 196 * kScaleX);
            EXPECT_FLOAT_EQ(charge[0].WindowY(), 742 * kScaleY);
        }
    }
}

// The four entries run left, front, right, rear. Kind 0 draws nothing and kind 1 is yellow; kind 7
// shows that a value above 2 is still drawn as an attack.
TEST_F(RobotHud, WarningArrowsBlinkSlowYellowForAimAndFastRedForAttacks) {
    me->warningKind[0] = 1; // left: aimed at
    me->warningKind[1] = 0;
    me->warningKind[2] = 2; // right: attacked
    me->warningKind[3] = 7;
    // This frame separates the two blink rates: the slow one is at its peak with alpha 0xC0, while
    // the fast one is back at its middle with alpha 0x80.
    scene->frameCounter = 18; // sin(90) for the slow blink, sin(360) for the fast one
    me->DrawHud();
    EXPECT_TRUE(Of(kHudArrowFront).empty());
    const std::vector<RecordedPicture> left = Of(kHudArrowLeft), right = Of(kHudArrowRight), rear = Of(kHudArrowRear);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    ASSERT_EQ(rear.size(), 1u);
    EXPECT_EQ(left[0].argb, 0xC0FFFF00u);
    EXPECT_EQ(right[0].argb, 0x80FF0000u);
    EXPECT_EQ(rear[0].argb, 0x80FF0000u);
    EXPECT_FLOAT_EQ(right[0].WindowX(), 960 * kScaleX);
    EXPECT_FLOAT_EQ(right[0].WindowY(), 256 * kScaleY);
    EXPECT_FLOAT_EQ(rear[0].WindowY(), 704 * kScaleY);
}

// A red bar is one layout unit long per 20 of delay, so 400 gives 20 and 1000 gives 50. The four
// yellow bars are drawn regardless, but only the two delays set on bar channels produce red ones.
TEST_F(RobotHud, ReloadBarsShowTheUpperChannelsDelaysOverYellow) {
    me->channelState[1].attackDelay[0] = 400;
    me->channelState[1].attackDelay[1] = 999; // not a reload bar
    me->channelState[1].attackDelay[4] = 1000;
    me->DrawHud();
    std::vector<RecordedPicture> yellow, red;
    // The bars are all stretched copies of one dot picture, so colour is what identifies them and
    // the horizontal scale is their length.
    for (const RecordedPicture& p : Of(kHudDot)) {
        if (p.argb == 0xFFFFFF00u)
            yellow.push_back(p);
        if (p.argb == 0xFFFF0000u)
            red.push_back(p);
    }
    ASSERT_EQ(yellow.size(), 4u);
    ASSERT_EQ(red.size(), 2u);
    EXPECT_FLOAT_EQ(red[0].transform.m[0][0], 20 * kScaleX);
    EXPECT_FLOAT_EQ(red[0].WindowX(), 32 * kScaleX);
    EXPECT_FLOAT_EQ(red[0].WindowY(), 737 * kScaleY);
    EXPECT_FLOAT_EQ(red[1].transform.m[0][0], 50 * kScaleX);
    EXPECT_FLOAT_EQ(red[1].WindowX(), 119 * kScaleX);
    EXPECT_FLOAT_EQ(red[1].WindowY(), 759 * kScaleY);
}

// A dying target keeps its marker, unlike a name tag, which disappears.
TEST_F(RobotHud, LockMarkerIsYellowOnlyOverAnInvulnerableRobot) {
    Robot* target = Unit({1500, 0, 1520}, 1);
    FakeShip* ship = scene->combatants.Create<FakeShip>(2);
    ship->lifeState = kLifeAlive;
    struct Case {
        Combatant* target;
        int32_t invulnerable;
        int32_t life;
        uint32_t colour;
        bool specialBar;
    };
    const Case cases[] = {
        {target, 0, kLifeAlive, 0xFFFF0000u, true},
        {target, 5, kLifeAlive, 0xFFFFFF00u, true},
        {target, 0, kLifeDying, 0xFFFF0000u, true},
        {ship, 5, kLifeAlive, 0xFFFF0000u, false},
    };
    for (const Case& c : cases) {
        // This always writes to the robot, even when the ship is locked. The last case therefore
        // has an invulnerable robot in the scene, and the ship's marker must stay red regardless.
        target->invulnerableFrames = c.invulnerable;
        c.target->lifeState = c.life;
        OnScreen(c.target, 300, 200);
        me->lockTarget = c.target;
        // A ramp below 1 is needed here, because the outer ring is no longer drawn once the ramp
        // reaches 1.
        me->lockRamp = 0.5f;
        recorder.Clear();
        me->DrawLockMarker();
        const std::vector<RecordedPicture> reticle = Of(kHudReticle), ring = Of(kHudLockRing);
        ASSERT_EQ(reticle.size(), 1u);
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_EQ(reticle[0].argb, c.colour);
        EXPECT_EQ(ring[0].argb, c.colour);
        bool special = false;
        for (const RecordedPicture& p : Of(kHudDot))
            special = special || p.argb == 0xFF481200u;
        EXPECT_EQ(special, c.specialBar);
    }
}

// Positions are in window pixels without the layout factor. Each ring is shifted by 32 times its
// scale to centre it: the reticle starts at 300 - 16 = 284 and the outer ring, at scale 3.5, at
// 300 - 112 = 188.
TEST_F(RobotHud, LockRingsCentreOnTheTargetInWindowPixelsAndTheOuterOneSettles) {
    Robot* target = Unit({1500, 0, 1520}, 1);
    OnScreen(target, 300, 200);
    target->hp = 50;
    target->hpMax = 200;
    target->specialGauge = 2500;
    me->lockTarget = target;
    // One world unit is shown as ten metres, so a length of 12.345 reads 123.45m.
    me->toTarget = {0, 0, 12.345f};
    me->lockRamp = 0.5f;
    me->DrawLockMarker();
    const std::vector<RecordedPicture> reticle = Of(kHudReticle), ring = Of(kHudLockRing);
    ASSERT_EQ(reticle.size(), 1u);
    EXPECT_FLOAT_EQ(reticle[0].WindowX(), 300 - 32 * 0.5f);
    EXPECT_FLOAT_EQ(reticle[0].WindowY(), 200 - 32 * 0.5f);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_FLOAT_EQ(ring[0].transform.m[0][0], 3.5f);
    EXPECT_FLOAT_EQ(ring[0].WindowX(), 300 - 32 * 3.5f);

    const std::vector<RecordedText> distance = Texts("123.45m");
    ASSERT_EQ(distance.size(), 1u);
    EXPECT_EQ(distance[0].argb, 0xFF00FF00u);
    EXPECT_EQ(distance[0].rect.left, 336);
    EXPECT_EQ(distance[0].rect.top, 210);
    // Bars in window pixels at (x - 16, y - 40) and (x - 16, y - 36), their lengths in layout units.
    std::vector<RecordedPicture> green, special;
    for (const RecordedPicture& p : Of(kHudDot)) {
        if (p.argb == 0xFF00FF00u)
            green.push_back(p);
        if (p.argb == 0xFFFF541Au)
            special.push_back(p);
    }
    ASSERT_EQ(green.size(), 1u);
    // A full bar is 100 layout units: 50 of 200 HP gives 25, and so does a special gauge of 2500
    // out of 10000.
    EXPECT_FLOAT_EQ(green[0].transform.m[0][0], 25 * kScaleX);
    EXPECT_FLOAT_EQ(green[0].WindowX(), 284);
    EXPECT_FLOAT_EQ(green[0].WindowY(), 160);
    ASSERT_EQ(special.size(), 1u);
    EXPECT_FLOAT_EQ(special[0].transform.m[0][0], 25 * kScaleX);
    EXPECT_FLOAT_EQ(special[0].WindowY(), 164);

    me->lockRamp = 1.0f;
    recorder.Clear();
    me->DrawLockMarker();
    EXPECT_EQ(Of(kHudReticle).size(), 1u);
    EXPECT_TRUE(Of(kHudLockRing).empty());

    // The last argument is the depth. At zero the target does not count as in front of the view,
    // so neither pictures nor texts may be recorded.
    OnScreen(target, 300, 200, 0);
    recorder.Clear();
    me->DrawLockMarker();
    EXPECT_TRUE(recorder.pictures.empty());
    EXPECT_TRUE(recorder.texts.empty());
}

TEST_F(RobotHud, NameTagsShowLivingUnitsInFrontWithTeamColoursAndEmptyBarsForNoCapacity) {
    Robot* ally = Unit({1490, 0, 1520}, 0);
    Robot* enemy = Unit({1510, 0, 1520}, 1);
    std::snprintf(ally->displayName, sizeof ally->displayName, "ALLY");
    std::snprintf(enemy->displayName, sizeof enemy->displayName, "FOE");
    // With both at zero the HP share would be 0 / 0, so the tag has to handle a missing capacity
    // before dividing.
    ally->hp = ally->hpMax = 0;
    enemy->hp = 30;
    enemy->hpMax = 60;
    enemy->pilot = 1;
    OnScreen(ally, 100, 100);
    OnScreen(enemy, 200, 300);
    me->DrawNameTag(ally);
    me->DrawNameTag(enemy);
    const std::vector<RecordedText> allyName = Texts("ALLY"), foeName = Texts("FOE");
    ASSERT_EQ(allyName.size(), 1u);
    ASSERT_EQ(foeName.size(), 1u);
    EXPECT_EQ(allyName[0].argb, 0xFF0000C0u);
    EXPECT_EQ(foeName[0].argb, 0xFFC00000u);
    // The name starts 16 pixels left of the unit's screen point and 55 above it: 200 - 16 and 300
    // - 55. Its rectangle runs on to the window's right edge.
    EXPECT_EQ(foeName[0].rect.left, 184);
    EXPECT_EQ(foeName[0].rect.top, 245);
    EXPECT_EQ(foeName[0].rect.right, kWindowWidth);
    std::vector<RecordedPicture> greens;
    for (const RecordedPicture& p : Of(kHudDot)) {
        if (p.argb == 0xFF00FF00u)
            greens.push_back(p);
    }
    // The ally has no HP capacity: only its red bar.
    ASSERT_EQ(greens.size(), 1u);
    EXPECT_FLOAT_EQ(greens[0].transform.m[0][0], 50 * kScaleX);
    const std::vector<RecordedPicture> face = recorder.Of(&GetApp().pilots.sets[1].pictures[0]);
    ASSERT_EQ(face.size(), 1u);
    EXPECT_FLOAT_EQ(face[0].transform.m[0][0], 0.2f * kScaleX);
    // The offset mixes units: 16 is in window pixels, while 40 is in layout units and needs the
    // scale factor.
    EXPECT_FLOAT_EQ(face[0].WindowX(), 200 - 16 - 40 * kScaleX);
    EXPECT_FLOAT_EQ(face[0].WindowY(), 300 - 40 - 30 * kScaleY);

    // The first two cases hide the tag by depth alone. The third has a positive depth, so only the
    // dying state can hide it.
    for (auto [depth, life] :
         {std::pair{0.0f, kLifeAlive}, std::pair{-0.5f, kLifeAlive}, std::pair{0.5f, kLifeDying}}) {
        OnScreen(enemy, 200, 300, depth);
        enemy->lifeState = life;
        recorder.Clear();
        me->DrawNameTag(enemy);
        EXPECT_TRUE(recorder.pictures.empty());
        EXPECT_TRUE(recorder.texts.empty());
    }
}

struct RadarCase {
    Vec3 offset;
    bool shown;
    float side, fwd;
};

// The limit is inclusive and applies to each axis separately, so the area is a square: (-200, 200)
// is shown although it is about 283 units away. Height is ignored, as the offsets with y of 5 and
// 99 show.
TEST_F(RobotHud, RadarShowsUnitsWithinTwoHundredUnitsEachWay) {
    const RadarCase cases[] = {
        {{0, 0, 200}, true, 0, 100},       {{0, 0, 201}, false, 0, 0},   {{0, 5, -200}, true, 0, -100},
        {{0, 0, -201}, false, 0, 0},       {{200, 0, 0}, true, 100, 0},  {{-201, 0, 0}, false, 0, 0},
        {{-200, 0, 200}, true, -100, 100}, {{30, 99, 40}, true, 15, 20},
    };
    // The teams differ so that no ally halo is drawn, which would add a third picture.
    me->team = 0;
    Robot* other = Unit({0, 0, 0}, 3);
    for (const RadarCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.z);
        PlaceBody(other, Vec3{1500, 0, 1500} + c.offset);
        recorder.Clear();
        me->DrawRadar();
        const std::vector<RecordedPicture> radar = Of(kHudRadar);
        // Background and blips come from the same texture, so a count of 1 means the background
        // alone.
        ASSERT_EQ(radar.size(), c.shown ? 2u : 1u);
        EXPECT_EQ(radar[0].source.right, 200);
        EXPECT_FLOAT_EQ(radar[0].WindowX(), 808 * kScaleX);
        if (!c.shown)
            continue;
        const RecordedPicture& blip = radar[1];
        EXPECT_EQ(blip.source.left, 201);
        EXPECT_EQ(blip.source.right, 206);
        EXPECT_EQ(blip.argb, 0xFFFFFF00u);
        // The centre is at (908, 110), one radar unit covers two world units, and 2 is subtracted
        // to centre the blip. Forward is subtracted because window y grows downwards. An offset of
        // 30 right and 40 ahead lands at 908 + 15 - 2 = 921 and 110 - 20 - 2 = 88.
        EXPECT_FLOAT_EQ(blip.WindowX(), (908 + c.side - 2) * kScaleX);
        EXPECT_FLOAT_EQ(blip.WindowY(), (110 - c.fwd - 2) * kScaleY);
    }
}

TEST_F(RobotHud, RadarTurnsWithTheFacingAndHalosAllies) {
    // Facing +x: a unit 40 units along +x is ahead; the right vector is -z.
    me->facing = {1, 0.5f, 0};
    // The facing above also has an upward part, which must not change the result: 40 units ahead
    // still gives 20 on the radar.
    me->right = {0, 0, -1};
    Robot* ally = Unit({1540, 0, 1500}, 0);
    ally->radarColour = 6;
    me->DrawRadar();
    const std::vector<RecordedPicture> radar = Of(kHudRadar);
    // The order is background, halo, blip, so the blip is drawn over its halo. The halo has twice
    // the scale and therefore twice the centring offset, 4 instead of 2.
    ASSERT_EQ(radar.size(), 3u);
    EXPECT_EQ(radar[1].argb, 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(radar[1].transform.m[0][0], 2 * kScaleX);
    EXPECT_FLOAT_EQ(radar[1].WindowX(), (908 - 4) * kScaleX);
    EXPECT_FLOAT_EQ(radar[1].WindowY(), (110 - 20 - 4) * kScaleY);
    EXPECT_EQ(radar[2].argb, 0xFF1EB439u);
    EXPECT_FLOAT_EQ(radar[2].WindowY(), (110 - 20 - 2) * kScaleY);
}

// Colours 0 to 19 and 100 are accepted, and the cases probe just outside both ends. Colour 100
// still records a blip although its alpha is zero, which differs from drawing nothing.
TEST_F(RobotHud, RadarColoursOutsideTheTableAndUnitsNotAliveDrawNothing) {
    struct Case {
        int32_t colour;
        int32_t life;
        int blips;
        uint32_t argb;
    };
    const Case cases[] = {
        {0, kLifeAlive, 1, 0xFF0000FFu},
        {19, kLifeAlive, 1, 0xFF000000u},
        {100, kLifeAlive, 1, 0x00000000u},
        {20, kLifeAlive, 0, 0},
        {-1, kLifeAlive, 0, 0},
        {99, kLifeAlive, 0, 0},
        {101, kLifeAlive, 0, 0},
        {0, kLifeDying, 0, 0},
        {0, kLifeWreck, 0, 0},
    };
    // This spot is well within range and on another team, so only colour and life state decide
    // whether a blip appears.
    Robot* other = Unit({1520, 0, 1520}, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " life " << c.life);
        other->radarColour = c.colour;
        other->lifeState = c.life;
        recorder.Clear();
        me->DrawRadar();
        const std::vector<RecordedPicture> radar = Of(kHudRadar);
        ASSERT_EQ(radar.size(), size_t(1 + c.blips));
        if (c.blips) {
            EXPECT_EQ(radar[1].argb, c.argb);
        }
    }
}

} // namespace
} // namespace hudtest
