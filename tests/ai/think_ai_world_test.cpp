// The computer pilot inside the frame update: a computer robot's controls come from it only while the robot is
// active and its level is above 0; a level-0 robot stands where it was put.
#include "robots/robot_world.h"

#include "support/random_draws.h"

#include <gtest/gtest.h>

namespace {

class ThinkAIWorld : public robottest::RobotWorld {};

TEST_F(ThinkAIWorld, LevelZeroStaysIdleWhileAnActiveComputerRobotIsDriven) {
    struct Case {
        int32_t level;
        uint8_t active;
        bool driven;
    };
    Load();
    ScriptStillMotions();
    for (const Case& c : {Case{0, 1, false}, Case{10, 0, false}, Case{10, 1, true}}) {
        Robot* enemy = Spawn(15, 0, 45, kControlNetwork, 1);
        Robot* r = Spawn(15, 0, 15, kControlComputer, 0);
        r->level = c.level;
        r->active = c.active;
        RandomSeed(5);
        Frame();
        const plat::math::Vec3 start = r->Position();
        testsupport::RandomDrawCounter draws;
        bool moved = false;
        bool pressed = false;
        for (int f = 0; f < 120; ++f) {
            Frame();
            pressed = pressed || r->input.direction != 5;
            for (uint8_t b : r->input.buttons)
                pressed = pressed || b != 0;
            const plat::math::Vec3 p = r->Position();
            moved = moved || p.x != start.x || p.z != start.z;
        }
        EXPECT_EQ(pressed, c.driven) << c.level << " " << int(c.active);
        EXPECT_EQ(draws.Draws() > 0, c.driven) << c.level << " " << int(c.active);
        if (!c.driven) {
            EXPECT_FALSE(moved) << c.level << " " << int(c.active);
        }
        r->removed = 1;
        enemy->removed = 1;
        Frames(2);
    }
}

} // namespace
