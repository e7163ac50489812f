// A viewed battleship's cockpit display and lock-on marker through a recording sprite: steady warning arrows at the
// ship's places, the engine and weapon gauges in the robot's columns, the weapon reloads, kills in two digits, no
// special fill, pilot face or name; the marker without a special bar; no name tags and no radar.
#include "hud/hud_fixture.h"

#include "client/robots/ships/battleship.h"

#include <cmath>

namespace hudtest {
namespace {

// Draws a ship's display into a recording sprite and reads the pictures back by slot, colour,
// window position and source rectangle. The fixture puts one living ship with known gauges into
// unit slot 0; the tests change a few fields, clear the recorder and draw again. Clearing comes
// right before the drawing under test, because the checks count pictures and an earlier drawing
// would add to them.
class ShipHud : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        ship = NewBattleship(scene->combatants, 1);
        ship->lifeState = kLifeAlive;
        ship->engineCapacity = 1200;
        // A quarter of the capacity, 300 of 1200, while the weapon gauge below is full; the column
        // test relies on both ratios.
        ship->engineGauge = 300;
        ship->weaponMax = 8000;
        ship->weaponGauge = 8000;
        ship->hp = ship->hpMax = 5000;
        scene->units[0] = ship;
    }
    Battleship* ship = nullptr;
};

TEST_F(ShipHud, WarningArrowsStandSteadyAtTheShipsPlaces) {
    // Entry 2 is left alone, so the right arrow must stay away. Kind 1 is expected in yellow and
    // kind 2 in red.
    ship->warningKind[0] = 1;
    ship->warningKind[1] = 2;
    ship->warningKind[3] = 1;
    struct Arrow {
        int slot;
        float x, y;
        uint32_t argb;
    };
    const Arrow arrows[] = {{kHudArrowLeft, 0, 352, 0xFFFFFF00u},
                            {kHudArrowFront, 480, 0, 0xFFFF0000u},
                            {kHudArrowRear, 480, 704, 0xFFFFFF00u}};
    // Several frame counters are tried because an arrow that blinked with the scene's counter
    // could look right on a single one.
    for (uint32_t frame : {0u, 7u, 18u, 45u}) {
        SCOPED_TRACE(frame);
        scene->frameCounter = frame;
        recorder.Clear();
        ship->DrawHud();
        for (const Arrow& a : arrows) {
            const std::vector<RecordedPicture> drawn = Of(a.slot);
            // Stops the test here on a wrong count, since the next lines read the first element.
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].argb, a.argb) << "never blinking";
            EXPECT_FLOAT_EQ(drawn[0].WindowX(), a.x * kScaleX);
            EXPECT_FLOAT_EQ(drawn[0].WindowY(), a.y * kScaleY);
        }
        EXPECT_TRUE(Of(kHudArrowRight).empty());
    }
}

TEST_F(ShipHud, TheColumnsShowTheEngineAndWeaponGaugesAndTheBarsTheWeaponReloads) {
    ship->channelState[0].attackDelay[kCooldownShells] = 100;
    ship->channelState[0].attackDelay[kCooldownSalvo] = 400;
    ship->channelState[1].attackDelay[0] = 300; // the upper channel carries no weapon of a ship
    recorder.Clear();
    ship->DrawHud();
    const std::vector<RecordedPicture> engine = Of(kHudBoostFill), weapons = Of(kHudEnergyFill);
    ASSERT_EQ(engine.size(), 1u);
    ASSERT_EQ(weapons.size(), 1u);
    // The source's top edge moves down as the gauge empties: 0 when full, and 450 at 300 / 1200,
    // which fits 0.75 of a height of 600.
    EXPECT_EQ(engine[0].source.top, 450) << "a quarter full";
    EXPECT_EQ(weapons[0].source.top, 0) << "full";
    // The reload bars: yellow backs of 50 and red fronts of counter x 0.05 at the robot's four places.
    std::vector<RecordedPicture> dots = recorder.Of(&scene->effectTextures[kHudDot]);
    // The dot may be recorded under the effect texture or under the display's own slot; the second
    // is looked up only when the first gave nothing.
    if (dots.empty())
        dots = Of(kHudDot);
    int reds = 0;
    for (const RecordedPicture& p : dots) {
        if (p.argb != 0xFFFF0000u)
            continue;
        // The dot is stretched into a bar, so its horizontal scale without the window scale is the
        // bar's length: a counter of 100 gives 5 and one of 400 gives 20.
        const float length = p.transform.m[0][0] / kScaleX;
        if (std::fabs(p.WindowX() - 32 * kScaleX) < 1e-3f && std::fabs(p.WindowY() - 737 * kScaleY) < 1e-3f) {
            EXPECT_NEAR(length, 5, 1e-3f) << "the heavy shells";
            ++reds;
        }
        if (std::fabs(p.WindowX() - 119 * kScaleX) < 1e-3f && std::fabs(p.WindowY() - 759 * kScaleY) < 1e-3f) {
            EXPECT_NEAR(length, 20, 1e-3f) << "the salvo";
            ++reds;
        }
    }
    // A bar at a wrong place would pass both position tests by without a length check; this count
    // catches it, and a doubled bar too.
    EXPECT_EQ(reds, 2);
    EXPECT_EQ(Of(kHudSpecialFrame).size(), 1u);
    EXPECT_TRUE(Of(kHudSpecialFill).empty());
    EXPECT_TRUE(Of(kHudSpecialCharge).empty());
    EXPECT_TRUE(recorder.texts.empty()) << "no display name";
}

TEST_F(ShipHud, KillsShowAsTwoDigitsAndTheScoreAsNine) {
    struct Case {
        int16_t kills;
        std::vector<int> cells;
    };
    // One digit is padded with a zero, and three digits keep the first two: 123 shows as 1 and 2.
    for (const Case& c : {Case{7, {0, 7}}, Case{42, {4, 2}}, Case{123, {1, 2}}}) {
        SCOPED_TRACE(c.kills);
        ship->kills = c.kills;
        ship->score = 1234;
        recorder.Clear();
        ship->DrawHud();
        std::vector<int> kills, score;
        for (const RecordedPicture& p : Of(kHudDigits)) {
            // Kills and score use the same digit picture and differ by scale, 0.8 against 0.5. A
            // digit's cell is 46 wide, so a left edge of 184 means 4.
            if (std::fabs(p.transform.m[0][0] - 0.8f * kScaleX) < 1e-5f)
                kills.push_back(p.source.left / 46);
            else if (std::fabs(p.transform.m[0][0] - 0.5f * kScaleX) < 1e-5f)
                score.push_back(p.source.left / 46);
        }
        EXPECT_EQ(kills, c.cells);
        EXPECT_EQ(score, (std::vector<int>{0, 0, 0, 0, 0, 1, 2, 3, 4}));
    }
}

TEST_F(ShipHud, TheMarkerShowsDistanceNameAndHpButNoSpecialBarAndTheShipDrawsNoTagsOrRadar) {
    Robot* target = Unit({1500, 0, 1600}, 1);
    std::snprintf(target->displayName, sizeof target->displayName, "FOE");
    target->pilot = 0;
    // Gives a special bar something to show, so that its absence below means something.
    target->specialGauge = 5000;
    OnScreen(target, 200, 150);
    ship->lockTarget = target;
    ship->lockScale = 0.5f;
    // The distance text is ten times this vector's length: 12.5 reads as 125.00m.
    ship->targetVector = {0, 0, 12.5f};
    recorder.Clear();
    ship->DrawLockMarker();
    EXPECT_EQ(Texts("125.00m").size(), 1u);
    EXPECT_EQ(Texts("FOE").size(), 1u);
    EXPECT_EQ(Of(kHudReticle).size(), 1u);
    EXPECT_EQ(Of(kHudLockRing).size(), 1u) << "the ring still settling";
    for (const RecordedPicture& p : recorder.pictures)
        EXPECT_NE(p.argb, 0xFFFF541Au) << "no special bar";
    EXPECT_TRUE(recorder.Of(&GetApp().pilots.sets[0].pictures[0]).empty()) << "no pilot face";
    target->invulnerableFrames = 5;
    recorder.Clear();
    ship->DrawLockMarker();
    ASSERT_EQ(Of(kHudReticle).size(), 1u);
    EXPECT_EQ(Of(kHudReticle)[0].argb, 0xFFFFFF00u) << "yellow over an invulnerable robot";

    recorder.Clear();
    ship->DrawNameTag(target);
    ship->DrawRadar();
    EXPECT_TRUE(recorder.pictures.empty());
    EXPECT_TRUE(recorder.texts.empty());
    // Drops the lock so that the ship holds no pointer to the target during teardown.
    ship->lockTarget = nullptr;
}

} // namespace
} // namespace hudtest
