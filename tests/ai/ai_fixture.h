// A computer robot and its target without a battle: the pilot reads only the robot, its type's AI settings and
// the target, so each test sets those and calls ThinkAI. Seeds are found by peeking at the draws they give, so a
// test can put a chosen remainder exactly where a chance is decided.
#pragma once

#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/robots/robot_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace aitest {

// A battleship as the pilot sees it: only the shared unit fields and its kind.
class ShipTarget : public Combatant {
public:
    int32_t Kind() override { return kKindBattleship; }
};

// The first n battle draws after RandomSeed(seed).
inline std::vector<uint32_t> Draws(uint32_t seed, int n) {
    RandomSeed(seed);
    std::vector<uint32_t> d;
    for (int i = 0; i < n; ++i)
        d.push_back(RandomNext());
    return d;
}

// The first seed from 1 on whose first n draws satisfy ok.
inline uint32_t SeedWhere(int n, const std::function<bool(const std::vector<uint32_t>&)>& ok) {
    for (uint32_t seed = 1; seed < 5000000; ++seed) {
        if (ok(Draws(seed, n)))
            return seed;
    }
    ADD_FAILURE() << "no seed gives the draws asked for";
    return 1;
}

inline std::string Buttons(const ControlInput& in) {
    std::string s;
    for (uint8_t b : in.buttons)
        s += char('0' + b);
    return s;
}

class ThinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every row out of reach until a test places one; no kept distance worth moving for.
        for (int i = 0; i < kAiWeaponSlots; ++i) {
            type.aiWeaponMin[i] = 1000;
            type.aiWeaponMax[i] = 0;
            type.aiWeaponPercent[i] = 0;
            type.aiWeaponEnergy[i] = 0;
        }
        type.aiKind = 50;
        type.aiValue = 40;
        self.type = &type;
        self.level = 10;
        self.lifeState = kLifeAlive;
        self.energy = 100;
        self.lockTarget = &enemy;
        self.toTarget = {0, 0, 30};
        // A running move timer keeps the movement step from drawing.
        self.aiMoveTimer = 5;
        enemy.type = &type;
        enemy.lifeState = kLifeAlive;
        enemy.team = 1;
    }

    void Row(int row, float min, float max, uint8_t percent, int16_t energy = 0) {
        type.aiWeaponMin[row] = min;
        type.aiWeaponMax[row] = max;
        type.aiWeaponPercent[row] = percent;
        type.aiWeaponEnergy[row] = energy;
    }
    void Threat(float distance) {
        self.nearestThreat[0] = distance;
        self.nearestThreat[1] = 0;
        self.nearestThreat[2] = 0;
    }
    // One call as the frame update makes it: neutral controls first.
    void Think(uint32_t seed) {
        RandomSeed(seed);
        self.ClearControls();
        self.ThinkAI();
    }
    bool Held(int button) const { return self.input.buttons[button - 1] != 0; }

    RobotType type;
    Robot self;
    Robot enemy;
};

} // namespace aitest
