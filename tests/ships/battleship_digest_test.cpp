// What of a battleship the battle digest records: every field that decides its next frames changes the line.
#include "ship_world.h"

#include "client/battle/battle_digest.h"

#include <cmath>
#include <functional>
#include <string>

namespace shiptest {
namespace {

// Changes one ship field at a time and checks that the digest line of the whole scene differs
// before and after. The changes are never undone: they pile up on the same ship, and each is
// compared only with the line taken just before it. No frame runs in between, so nothing but the
// change itself can alter the line.
TEST_F(ShipWorld, EveryDecidingFieldOfAShipChangesTheDigest) {
    Battleship* ship = Ship({1500, 18, 1500});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each entry must leave a value other than the current one, hence the flips and additions. The
    // speed moves by one float step, so a digest that rounded it would fail.
    const Change changes[] = {
        {"speed", [&] { ship->speed = std::nextafter(ship->speed, 1.0f); }},
        {"yaw rate", [&] { ship->drift[1] = 0.1f; }},
        {"aim", [&] { ship->aimDirection.x = 0.001f; }},
        {"target vector", [&] { ship->targetVector.z += 1; }},
        {"engine gauge", [&] { ship->engineGauge -= 1; }},
        {"weapon gauge", [&] { ship->weaponGauge -= 1; }},
        {"overheat", [&] { ship->overheated = 1; }},
        {"gun toggle", [&] { ship->gunToggle ^= 1; }},
        {"pair toggle", [&] { ship->pairToggle ^= 1; }},
        {"frame counter", [&] { ship->frameCounter += 1; }},
        {"death counter", [&] { ship->deathCounter += 1; }},
        {"retreat", [&] { ship->retreating = 1; }},
        {"cooldown", [&] { ship->channelState[0].attackDelay[kCooldownSalvo] = 400; }},
        {"held flag", [&] { ship->input.buttons[kShipGuns] = 1; }},
        {"turret", [&] { ship->turretNodes[3]->local.m[2][0] += 0.01f; }},
        {"gun", [&] { ship->turretGunNodes[5]->local.m[2][1] += 0.01f; }},
        {"hull", [&] { ship->model.world.m[3][2] += 0.01f; }},
        {"score", [&] { ship->score += 1; }},
    };
    for (const Change& c : changes) {
        const std::string before = BattleDigestLine(*scene);
        c.apply();
        EXPECT_NE(BattleDigestLine(*scene), before) << c.what;
    }
}

} // namespace
} // namespace shiptest
