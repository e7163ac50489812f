// The computer pilot: the controls a player's keys would give, chosen by chances that grow with the robot's level
// and are shaped by the type's AI settings and the fight. Every draw that changes the fight comes from RandomNext
// in a fixed order, so every client of an online battle drives the computer robots alike; only the pilot's speech
// draws from RandomNextAux.
#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/robots/robot_type.h"
#include "platform/math/vector.h"

namespace {

constexpr int32_t kMaxLevel = 10;
constexpr float kNoThreatDistance = 9999999.0f;
constexpr float kThreatReset = 9999.0f;

constexpr int kShotRow = 0;
constexpr int kSaberRow = 1;
// The rows take their draws in this order. Row 1, the saber, is missing because SaberRow handles
// it with rules of its own.
constexpr int kRangedRows[] = {0, 2, 3, 4};
constexpr int kRowButton[kAiWeaponSlots] = {kButtonShot, kButtonSaber, kButtonSub1, kButtonSub2, kButtonSub3};

// Last-frame state codes the pilot looks at.
constexpr uint8_t kCodeStepDash = 1;
constexpr uint8_t kCodeLanding = 2;
constexpr uint8_t kCodeDowned = 3;
constexpr uint8_t kCodeMeleeSwing = 5;
constexpr uint8_t kCodeRecovering = 6;
constexpr uint8_t kCodeBoostDash = 7;
constexpr uint8_t kCodeMeleeLunge = 8;
constexpr uint8_t kCodeAiming = 12;

constexpr float kShotRange = 80.0f;
constexpr float kFarTargetChange = 100.0f;
constexpr int32_t kJumpBoost = 501;
constexpr int32_t kDashBoost = 201;
constexpr int kBoostDashSequence = 4;
constexpr int32_t kBoostDashRequest = 10;

// Directions are numbered like a numeric keypad, so 7 and 9 are the forward diagonals, 1 and 3 the
// backward ones.
constexpr uint8_t kForward = 8;
constexpr uint8_t kBack = 2;
constexpr uint8_t kStand = 5;
constexpr uint8_t kLeft = 4;
constexpr uint8_t kRight = 6;

constexpr int32_t kSpeechCooldown = 60;
constexpr int32_t kSilentCooldown = 10000;

// What one call works from: the settings, the target and the distances, fixed at its start.
struct Think {
    Robot& r;
    const RobotType& type;
    Robot* enemy = nullptr; // the target when it is a robot
    bool ship = false;      // the target is a battleship
    uint32_t g = 1;         // 11 - level: the larger, the rarer every chance
    float t = 0;            // distance to the target
    float c = 0;            // distance to the nearest incoming shot
    uint8_t lastCode = 0;
};

// Takes one draw even when n is 1, where the answer is always yes; n must not be 0.
bool OneIn(uint32_t n) {
    return RandomNext() % n == 0;
}
// The percent byte is a chance in tenths of a percent of n.
bool Pass(uint8_t percent, uint32_t n) {
    // The division drops the last digit: 57 gives 5 in n, and anything below 10 never passes.
    return RandomNext() % n < uint32_t(percent / 10);
}
// One value more generous than Pass: 50 with n = 100 passes on 0 to 5, six in 100, and even a
// percent of 0 passes once in n.
bool PassEq(uint8_t percent, uint32_t n) {
    return uint32_t(percent / 10) >= RandomNext() % n;
}
// 0 to spread - 1 from a fresh draw.
int32_t Spread(uint32_t spread) {
    return int32_t(RandomNext() % spread);
}

void Press(Robot& r, int button) {
    r.input.buttons[button - 1] = 1;
}
void Release(Robot& r, int button) {
    r.input.buttons[button - 1] = 0;
}
bool Dashing(uint8_t code) {
    return code == kCodeStepDash || code == kCodeBoostDash;
}
bool InRange(const RobotType& type, int row, float t) {
    return type.aiWeaponMin[row] <= t && t <= type.aiWeaponMax[row];
}
uint8_t SideDirection(const Robot& r) {
    return r.aiSide == 1 ? kLeft : kRight;
}
void Guard(Robot& r, int32_t frames) {
    Press(r, kButtonGuard);
    r.aiGuardTimer = frames;
}

void RangedRows(Think& k) {
    Robot& r = k.r;
    // Under fire the pilot mostly holds its shots, unless it is dashing out of the way.
    if (!k.ship && k.c <= 50) {
        const uint32_t d = RandomNext();
        if (d % 100 != 0 && !Dashing(k.lastCode))
            return;
    }
    for (int row : kRangedRows) {
        // The range is tested first, so a row out of range takes no draw. A percent of 50 passes 5
        // times in 100 at level 10 (g = 1) and 5 times in 1000 at level 1 (g = 10).
        if (!InRange(k.type, row, k.t) || !Pass(k.type.aiWeaponPercent[row], 100 * k.g))
            continue;
        const int button = kRowButton[row];
        if (r.energy >= k.type.aiWeaponEnergy[row])
            Press(r, button);
        if ((k.t >= 20 || !Dashing(k.lastCode)) && OneIn(2 * k.g))
            Release(r, button);
        if (row == kShotRow) {
            const plat::math::Vec3 forward{r.lowerModel.world.m[2][0], r.lowerModel.world.m[2][1],
                                           r.lowerModel.world.m[2][2]};
            // A shot is mostly dropped, 81 times in 100, when the lower body points 90 degrees or
            // more away from facing.
            if (plat::math::Dot(forward, r.facing) <= 0 && RandomNext() % 100 <= 80)
                Release(r, kButtonShot);
        }
    }
}

void SaberRow(Think& k) {
    Robot& r = k.r;
    if (!InRange(k.type, kSaberRow, k.t))
        return;
    const uint8_t percent = k.type.aiWeaponPercent[kSaberRow];
    const uint32_t n = 100 * k.g;
    // The ship test comes first because enemy is null for a battleship.
    const bool exposed = k.ship || k.enemy->stateCode == kCodeLanding || k.enemy->stateCode == kCodeDowned;
    if (exposed && k.c > 30 && PassEq(percent, n))
        Press(r, kButtonSaber);
    if (r.meleeValues[1] < 1) {
        if (PassEq(percent, n) && r.aiGuardTimer == 0)
            Press(r, kButtonSaber);
        if (r.aiApproach == 0 && PassEq(percent, 10 * n))
            r.aiApproach = 1;
    } else if (OneIn(3 * k.g)) {
        Press(r, kButtonSaber);
    }
    if (r.Held(kButtonSaber) && OneIn(5)) {
        r.aiDirection = kForward;
        r.aiMoveTimer = 2;
    }
}

// The held guard counts down; close in, it may end in a shot.
void HoldGuard(Think& k) {
    Robot& r = k.r;
    Press(r, kButtonGuard);
    const int32_t was = r.aiGuardTimer--;
    if (k.t < 10 && was <= 10 && OneIn(100)) {
        Press(r, kButtonShot);
        r.aiGuardTimer = 0;
    } else {
        Release(r, kButtonShot);
    }
    if (!k.ship && k.enemy->stateCode == kCodeDowned) {
        Press(r, kButtonSaber);
        r.aiApproach = 1;
        r.aiGuardTimer = 0;
    }
}

void GuardAgainstRobot(Think& k) {
    Robot& r = k.r;
    Robot& e = *k.enemy;
    // Only an attack that concerns this robot counts: the attacker has it locked, or stands within
    // 10.
    if (e.attackMode != 0 && (e.lockTarget == &r || k.t <= 10)) {
        Release(r, kButtonSaber);
        if (k.t <= 15) {
            if (OneIn(20 * k.g))
                Guard(r, 20 + Spread(21));
            // A second draw for a melee attack; when both succeed, this guard of 30 to 50 frames
            // replaces the 20 to 40 above.
            if ((e.stateCode == kCodeMeleeSwing || e.stateCode == kCodeMeleeLunge) && OneIn(20 * k.g))
                Guard(r, 30 + Spread(21));
        } else if (k.c <= 15) {
            if (OneIn(40 * k.g))
                Guard(r, 20 + Spread(21));
        } else if (OneIn(60 * k.g)) {
            Guard(r, 40 + Spread(41));
        }
    } else if (k.c < 10 && OneIn(30 * k.g)) {
        Guard(r, 10 + Spread(11));
    }
}

void GuardAgainstShip(Think& k) {
    Robot& r = k.r;
    if (OneIn(500 * k.g))
        Guard(r, k.t < 50 ? 30 + Spread(31) : 40 + Spread(61));
    if (k.c < 10 && OneIn(30 * k.g))
        Guard(r, 10 + Spread(11));
}

void GuardStep(Think& k) {
    if (k.r.aiGuardTimer > 0)
        HoldGuard(k);
    else if (k.ship)
        GuardAgainstShip(k);
    else
        GuardAgainstRobot(k);
}

// Must run after RangedRows, SaberRow and GuardStep, since it withdraws what they pressed. Beyond
// 80 only the saber button is left alone.
void HoldFire(Think& k) {
    Robot& r = k.r;
    if (!k.ship && k.enemy->invulnerableFrames > 0) {
        Release(r, kButtonShot);
        Release(r, kButtonSaber);
        Release(r, kButtonSub1);
    }
    if (k.t > kShotRange) {
        Release(r, kButtonShot);
        Release(r, kButtonSub1);
        Release(r, kButtonSub2);
        Release(r, kButtonSub3);
    }
}

void TargetChange(Think& k) {
    Robot& r = k.r;
    // The draw stands left of the attack test so that it is taken on each call; swapping the two
    // would change the number of draws and so the sequence after them.
    if (!OneIn(500) || r.attackMode != 0)
        return;
    Press(r, kButtonTarget);
    if (k.t >= kFarTargetChange) {
        r.input.direction = kForward;
        return;
    }
    if (RandomNext() % 3 != 0)
        r.input.direction = RandomNext() % 3 != 0 ? kBack : kForward;
    else
        r.input.direction = kStand;
}

void Jump(Think& k) {
    Robot& r = k.r;
    if (r.boost >= kJumpBoost) {
        if (r.wallContact != 1) {
            if (OneIn(200 * k.g))
                r.aiJumpTimer = 30 + Spread(61);
        } else {
            // Touching a wall makes a jump 200 times likelier: one in g, certain at level 10.
            // Clearing the contact here also keeps it from holding Move to its old direction in
            // this same call.
            r.wallContact = 0;
            if (OneIn(k.g))
                r.aiJumpTimer = 30 + Spread(61);
        }
    }
    if (r.aiJumpTimer <= 0)
        return;
    if (k.c > 15)
        r.input.direction = kForward;
    Press(r, kButtonJump);
    if (r.aiJumpTimer-- != 1)
        return;
    // The jump ends in a boost dash: always when closing in from afar, else two times in three.
    if (k.t > 20 && r.aiApproach == 1)
        r.aiDashCounter = 1;
    // Drawn even when the test above has already started the dash, so the number of draws does not
    // depend on it.
    if (RandomNext() % 3 != 0)
        r.aiDashCounter = 1;
}

void BoostDash(Think& k) {
    Robot& r = k.r;
    if (r.aiDashCounter <= 0)
        return;
    Press(r, kButtonJump);
    // On its first call the dash is entered as if its key sequence had been recognised. Jump runs
    // just before, so this happens in the very call that ended the jump.
    if (r.aiDashCounter == 1)
        r.commandState[kBoostDashSequence].recognised = kBoostDashRequest;
    ++r.aiDashCounter;
    if (r.boost < kDashBoost || OneIn(500))
        r.aiDashCounter = 0;
}

void Redraws(Think& k) {
    Robot& r = k.r;
    if (OneIn(200))
        r.aiSide = uint8_t(RandomNext() & 1);
    // With an aiKind of 30, the draws 30 to 99 choose closing in, 70 in 100; the rest choose
    // keeping a distance.
    if (OneIn(1000))
        r.aiApproach = int32_t(RandomNext() % 100) >= k.type.aiKind ? 1 : 0;
}

void Far(Think& k) {
    Robot& r = k.r;
    // With an aiValue of 30 the target counts as far from 40 on and as near up to 20; between the
    // two neither Far nor Near acts. When closing in, the limits are 7 and 2.
    const float far = r.aiApproach == 1 ? 7.0f : k.type.aiValue + 10;
    if (k.t < far)
        return;
    if (OneIn(10)) {
        r.aiDirection = r.aiDirection == kLeft ? 7 : r.aiDirection == kRight ? 9 : kForward;
        r.aiMoveTimer = 10;
    } else if (OneIn(3 * k.g)) {
        r.aiDirection = kForward;
        r.aiMoveTimer = 1;
    } else {
        r.aiDirection = kStand;
        r.aiMoveTimer = 3;
    }
}

void Near(Think& k) {
    Robot& r = k.r;
    const float near = r.aiApproach == 1 ? 2.0f : k.type.aiValue - 10;
    if (k.t > near)
        return;
    if (r.aiDashCounter > 0) {
        r.aiDirection = kBack;
        r.aiMoveTimer = 30;
    } else if (OneIn(10)) {
        r.aiDirection = r.aiDirection == kLeft ? 1 : r.aiDirection == kRight ? 3 : kBack;
        r.aiMoveTimer = 10;
    } else if (OneIn(3)) {
        r.aiDirection = kBack;
        r.aiMoveTimer = 1;
    } else {
        r.aiDirection = kStand;
        r.aiMoveTimer = 3;
    }
}

// Runs after Far and Near and may replace the direction they chose; otherwise it copies theirs
// into the input.
void Strafe(Think& k) {
    Robot& r = k.r;
    const bool pressed = k.c < 40 || k.t < (r.aiApproach == 1 ? 15 : 30) || (!k.ship && k.enemy->attackMode != 0);
    if (pressed) {
        if (r.aiDashCounter >= 1) {
            r.aiMoveTimer = 30;
            r.aiDirection = r.input.direction = SideDirection(r);
        } else if (RandomNext() % (3 * k.g) != 0) {
            r.input.direction = r.aiDirection;
        } else {
            r.aiMoveTimer = r.attackMode != 0 ? 5 : 2;
            r.aiDirection = r.input.direction = SideDirection(r);
        }
        return;
    }
    // A sidestep in a calm moment needs the first draw at 0 of 10 and the second at 0 to 8 of 10 *
    // g: 9 in 100 at level 10, 9 in 1000 at level 1.
    if (RandomNext() % 10 != 0 || r.aiDashCounter > 0 || RandomNext() % (10 * k.g) > 8) {
        r.input.direction = r.aiDirection;
    } else {
        r.aiMoveTimer = 20;
        r.aiDirection = r.input.direction = SideDirection(r);
    }
}

void Move(Think& k) {
    Robot& r = k.r;
    // While an earlier choice still runs, after a step dash or at a wall, the direction stands and
    // no draw is taken.
    if (r.aiMoveTimer != 0 || k.lastCode == kCodeStepDash || r.wallContact != 0) {
        r.input.direction = r.aiDirection;
        return;
    }
    Far(k);
    Near(k);
    Strafe(k);
}

// The order is part of the rules: every client must take the same draws in the same order, and
// later steps release or override what earlier ones pressed.
void Fight(Think& k) {
    RangedRows(k);
    SaberRow(k);
    GuardStep(k);
    HoldFire(k);
    TargetChange(k);
    Jump(k);
    BoostDash(k);
    Redraws(k);
    Move(k);
}

// With nobody to fight the robot wanders, a new way every so often.
void Wander(Robot& r) {
    if (r.aiMoveTimer == 0) {
        static const uint8_t kWays[4] = {kForward, kLeft, kBack, kRight};
        const uint32_t way = RandomNext() % 5;
        if (way < 4) {
            r.aiDirection = kWays[way];
            r.aiMoveTimer = 1 + Spread(60);
        }
    }
    r.input.direction = r.aiDirection;
}

void Say(Robot& r, int32_t cooldown, uint32_t line) {
    r.aiSpeechCooldown = cooldown;
    r.pendingSpeech = uint8_t(line);
}

void Speech(Robot& r) {
    if (r.aiSpeechCooldown > 0) {
        --r.aiSpeechCooldown;
        return;
    }
    if (r.pilot < 0)
        return;
    if (RandomNextAux() % 1000 == 0) {
        Say(r, kSpeechCooldown, (RandomNextAux() % 1000) / 100);
        return;
    }
    // Later lines win over earlier ones.
    const uint8_t code = r.stateCode;
    if ((code == kCodeMeleeSwing || code == kCodeAiming) && RandomNextAux() % 300 == 0)
        Say(r, kSpeechCooldown, 10 + (RandomNextAux() % 1000) / 100);
    if (code == kCodeDowned && RandomNextAux() % 200 == 0)
        Say(r, kSpeechCooldown, 20 + (RandomNextAux() % 500) / 100);
    if (code == kCodeRecovering && RandomNextAux() % 100 == 0)
        Say(r, kSpeechCooldown, 40 + (RandomNextAux() % 500) / 100);
    if (r.lifeState != kLifeAlive)
        Say(r, kSilentCooldown, 25 + (RandomNextAux() % 500) / 100);
    // Tested last, so a kill replaces the line of a dying robot and its long silence too.
    if (r.madeKill == 1)
        Say(r, kSpeechCooldown, 30 + (RandomNextAux() % 500) / 100);
}

} // namespace

void Robot::ThinkAI() {
    // A level of 0 means no computer pilot: the call leaves the robot's input alone, and its
    // stateCode and nearestThreat too.
    if (level == 0 || !type)
        return;
    Think k{*this, *type};
    // A level above the top plays as the top: no chance may become a division by zero.
    k.g = uint32_t(11 - (level < kMaxLevel ? level : kMaxLevel));
    k.t = plat::math::Length(toTarget);
    const float threat = plat::math::Length(plat::math::Vec3{nearestThreat[0], nearestThreat[1], nearestThreat[2]});
    // A zero vector stands for no shot at all, not for one at distance 0, which would set off the
    // close-range guards.
    k.c = threat == 0 ? kNoThreatDistance : threat;
    k.lastCode = stateCode;

    if (!lockTarget) {
        Wander(*this);
    } else if (lockTarget->Kind() == kKindRobot) {
        k.enemy = static_cast<Robot*>(lockTarget);
        Fight(k);
    } else if (lockTarget->Kind() == kKindBattleship) {
        k.ship = true;
        Fight(k);
    }

    if (aiMoveTimer > 0)
        --aiMoveTimer;
    Speech(*this);
    // Each axis goes back to 9999, about 17319 in length, far beyond the 50 that is the widest
    // shot distance tested here.
    nearestThreat[0] = nearestThreat[1] = nearestThreat[2] = kThreatReset;
    // Cleared last, since Speech still reads it. The next call sees just what was written in
    // between, as Die does with 3.
    stateCode = 0;
}
