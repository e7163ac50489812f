// The ship's computer pilot: extra weapon gauge, the choice of weapons by distance and gauge, the retreat to
// repair when hurt, steering broadside to a near target (an attacker) or holding its place (a flagship), and
// climbing away from the ground.
#include "client/robots/ships/battleship.h"

#include "client/engine/app/random.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {

constexpr float kFireRange = 100.0f;
constexpr float kNearRange = 50.0f;
constexpr float kBroadsideRange = 100.0f;
constexpr float kCruiseSpeed = 0.08f;
constexpr float kStoppedSpeed = 0.001f;
constexpr float kLowestHeight = 20.0f;
constexpr uint8_t kNeutral = 5;
constexpr uint8_t kTurnLeft = 4;
constexpr uint8_t kTurnRight = 6;
constexpr uint8_t kClimb = 8;
constexpr uint8_t kBackDown = 2;

uint8_t Flag(bool on) {
    return on ? 1 : 0;
}

// The draw taken, then whether it falls on 0 of n.
bool OneIn(uint32_t n) {
    return RandomNext() % n == 0;
}

} // namespace

// Both AI modes share one pass: weapons first, then the retreat draw, then steering. Orders go out
// as buttons and a direction in input, the same fields that Steer and FireWeapons read.
void Battleship::ThinkAI() {
    if (aiMode != kShipAttacker && aiMode != kShipHoldsPlace)
        return;
    AddWeaponGauge(aiWeaponRecovery / 2);
    const float d = plat::math::Length(targetVector);
    uint8_t* flags = input.buttons;
    if (lockTarget) {
        // Flags left from an earlier call would keep a group firing, so each locked call starts
        // with the weapon groups cleared.
        for (int f = kShipHeavyShells; f <= kShipSalvo; ++f)
            flags[f] = 0;
        if (aiMode == kShipHoldsPlace)
            input.direction = kNeutral;
        const int32_t g = weaponGauge;
        if (d <= kFireRange) {
            // The draw stands before the gauge test, so it is taken in range whatever the gauge
            // holds.
            if (OneIn(100) && g >= 3000)
                flags[kShipHeavyShells] = 1;
            // With a gauge of 5500, a target at 40 is fired on at once; at 80 it takes a draw of 1
            // in 5 or, failing that, 1 in 50.
            const bool guns = g >= 6000 || (g >= 5000 && (d <= kNearRange || OneIn(5))) || (g >= 3000 && OneIn(50));
            if (guns)
                flags[kShipGuns] = flags[kShipPairedA] = flags[kShipPairedB] = 1;
            if (d >= kNearRange && g >= 3000 && OneIn(50))
                flags[kShipSalvo] = 1;
        }
        if (OneIn(300))
            flags[kShipLockOn] = 1;
    } else if (aiMode == kShipAttacker) {
        return;
    }

    if (!retreating) {
        const double h = hp, max = hpMax;
        if (aiMode == kShipAttacker) {
            // The lowest band is tested first: with hpMax 1000, 400 hp gives 1 in 500 per call,
            // 600 gives 1 in 1000, and 900 gives no retreat.
            if (h <= 0.4 * max)
                retreating = OneIn(500);
            else if (h <= 0.6 * max)
                retreating = OneIn(1000);
            else if (h <= 0.8 * max)
                retreating = OneIn(2000);
        } else if (h <= 0.5 * max) {
            retreating = OneIn(1000);
        }
    }

    // Tested again because the draw above may have just begun a retreat, which then takes effect
    // in this same call.
    if (!retreating) {
        if (aiMode == kShipAttacker) {
            flags[kShipAccelerate] = Flag(speed < kCruiseSpeed);
            flags[kShipBrake] = Flag(speed > kCruiseSpeed);
            Vec3 steer = d < kBroadsideRange ? sideDirection : aimDirection;
            steer.y = 0;
            steer = plat::math::Normalize(steer);
            // Forward +Z and a target on +X give a positive y, hence a right turn.
            const float c = plat::math::Cross(plat::math::RowVec3(model.world, 2), steer).y;
            input.direction = c > 0 ? kTurnRight : c < 0 ? kTurnLeft : kNeutral;
        } else {
            flags[kShipBrake] = Flag(speed > kCruiseSpeed);
            input.direction = kNeutral;
        }
        if (model.world.m[3][1] < kLowestHeight)
            input.direction = kClimb;
        return;
    }
    // Braking to a near stop and holding direction 2 are the conditions under which Collide mends
    // the ship.
    flags[kShipAccelerate] = Flag(speed < -kStoppedSpeed);
    flags[kShipBrake] = Flag(speed > kStoppedSpeed);
    input.direction = kBackDown;
    // A draw ends the retreat, not the hp regained.
    if (OneIn(2000))
        retreating = 0;
}
