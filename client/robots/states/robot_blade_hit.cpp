// A blade's swept hit area against the robot: blocked by a shield that faces the attacker (and repelling him with
// a repel shield), or a hit that stops both robots for a moment, throws the victim and sprays sparks.
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/render/transform.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/blade_area.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/effects/impact_feedback.h"
#include "client/world/effects/sprite_streaks.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using plat::math::Vec3;
using Mat4 = plat::math::Matrix;

namespace {
// HitByBlade is the entry: it filters out blades that may not hit, tests the area swept since the
// blade's previous position against the lower and then the upper mesh, and chooses between a block
// and a hit. BladeBlocked shows the guard effects and may push the attacker away, while
// BladeStrikes changes both robots and applies the damage. The strength of a hit comes from the
// attacker's upper channel, so it depends on the record that channel holds at that moment.
constexpr float kBladeSameTeam = 0.2f;
constexpr float kBladeShieldCos = 0.5f; // 60 degrees
constexpr uint8_t kRepelShield = 1;
constexpr float kRepelPush = 0.05f;
constexpr int32_t kFlashFrames = 20;
constexpr int32_t kBladeCooldown = 20;
constexpr uint32_t kKey = 1;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kFlashSize = 2.0f;
constexpr int32_t kFlashTexture = 34;  // "beamHit2.png"
constexpr int32_t kSparkTexture = 26;  // "Beam5.png"
constexpr int32_t kGuardSound = 12;    // "guard.wav"
constexpr int32_t kBladeHitSound = 11; // "BeamHit2.wav"

constexpr int kBlockStreaks = 10;
constexpr int32_t kBlockStreakPoints = 20;
constexpr float kBlockStreakSpeed = 0.3f;
constexpr int kBlockSparks = 60;
constexpr float kBlockSparkWidth = 0.015f, kBlockSparkLength = 0.3f;

constexpr int kHitStreaks = 20;
constexpr int32_t kHitStreakPoints = 10;
constexpr float kHitStreakSpeed = 0.5f;
constexpr int kHitSparks = 40;
constexpr float kHitSparkWidth = 0.01f, kHitSparkLength = 0.1f;

Vec3 Row(const Mat4& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// A streak pose turned about Y by a drawn whole degree, laid down by 90 degrees about X.
Mat4 StreakTurn() {
    // A whole degree from 0 to 359. The streaks share their other settings, so this draw is what
    // fans them out around the axis.
    const uint32_t yaw = RandomNext() % 360;
    Transform t;
    t.SetRotationY(float(yaw));
    t.RotateX(90);
    return t.world;
}

void LaunchStreak(BattleScene& scene, const Mat4& start, float halfWidth, int32_t points, float speed) {
    SparkStreak* s = scene.attackObjects.Create<SparkStreak>(kKey);
    s->Launch(start, halfWidth, points, speed, kEffectAdditive, EffectTexture(kSparkTexture), kWhite);
    // Set after Launch, so these two values stand whatever Launch writes.
    s->ribbonStyle = 0;
    s->ribbonScale = 1.0f;
}

void LaunchSparks(BattleScene& scene, const Vec3& at, int n, float width, float length) {
    for (int i = 0; i < n; ++i) {
        // Each component runs from -0.3 to 0.3: a fraction of 0.75 gives 0.6 * 0.75 - 0.3 = 0.15.
        // Separate statements fix the draw order as x, y, z.
        const float x = 0.6f * RandomFraction() - 0.3f;
        const float y = 0.6f * RandomFraction() - 0.3f;
        const float z = 0.6f * RandomFraction() - 0.3f;
        scene.effects.Create<FallingSpark>(kKey)->Launch(at, width, width, length, 0, {x, y, z}, kEffectAdditive,
                                                         EffectTexture(kSparkTexture), kWhite, 255);
    }
}

void LaunchFlash(BattleScene& scene, const Vec3& at) {
    scene.effects.Create<HitFlash>(kKey)->Launch(at, kFlashSize, kEffectAdditive, EffectTexture(kFlashTexture), kWhite);
}
} // namespace

void Robot::HitByBlade(PartAttachedArea* blade) {
    Combatant* attacker = blade->robot;
    // Skips a robot that cannot be touched, its own blade, and a blade that already lists this
    // robot as hit. A blade without an owner passes the second test.
    if (!Touchable() || (attacker && attacker->id == id) || blade->HasHit(this))
        return;
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const float l = blade->length;
    const Vec3 at = blade->Position(), before = blade->PreviousPosition();
    // The corners are the blade's base and tip now, then base and tip before. Testing the area
    // between them catches a fast blade that jumps over the robot between two frames.
    const Vec3 quad[4] = {at, at + blade->Forward() * l, before, before + blade->PreviousForward() * l};
    Vec3 contact;
    // The upper mesh is tried only if the lower one is missed or absent, so contact comes from the
    // first mesh that is struck.
    const bool hit =
        (hitMesh && lowerBodyNode && scene->QuadHitsMesh(quad, *hitMesh, lowerBodyNode->world, &contact)) ||
        (hitUpMesh && bodyNode && scene->QuadHitsMesh(quad, *hitUpMesh, bodyNode->world, &contact));
    if (!hit)
        return;
    Vec3 shield;
    const plat::math::Matrix* theirs = attacker ? attacker->TargetMatrix() : nullptr;
    const plat::math::Matrix* mine = BodyMatrix();
    if (theirs && mine && ShieldAxis(&shield)) {
        // From the robot to its attacker; attackers at one point give no direction and are not blocked.
        const Vec3 g = plat::math::Normalize(Row(*theirs, 3) - Row(*mine, 3));
        // An attacker straight along the shield axis gives 1 and one at 60 degrees gives 0.5, and
        // both are blocked; at 90 degrees the result is 0 and the blade goes through.
        if (plat::math::Dot(g, shield) >= kBladeShieldCos) {
            // An attacker that is not a robot is passed as null, which keeps the block effects but
            // leaves out the repelling. The return skips AddHit, so a blocked blade is not listed
            // as having hit.
            BladeBlocked(attacker->Kind() == kKindRobot ? static_cast<Robot*>(attacker) : nullptr, shield);
            return;
        }
    }
    // Listed before the strike, with the blade's own rehitFrames, so that HasHit can refuse the
    // same swing on following frames.
    blade->AddHit(this, blade->rehitFrames);
    if (attacker && attacker->Kind() == kKindRobot)
        BladeStrikes(blade, static_cast<Robot*>(attacker), contact);
}

void Robot::BladeBlocked(Robot* attacker, const Vec3& shieldAxis) {
    // Used without a null test because HitByBlade has already returned when there is no scene.
    BattleScene* scene = CurrentBattleScene();
    const Vec3 at = Row(shieldNode->world, 3);
    LaunchFlash(*scene, at);
    for (int i = 0; i < kBlockStreaks; ++i) {
        // The shield's matrix is the right factor, so the streaks fan out around the shield's own
        // axes and start at its position.
        const Mat4 start = StreakTurn() * shieldNode->world;
        const float halfWidth = 0.02f * (RandomFraction() + 1);
        LaunchStreak(*scene, start, halfWidth, kBlockStreakPoints, kBlockStreakSpeed);
    }
    LaunchSparks(*scene, at, kBlockSparks, kBlockSparkWidth, kBlockSparkLength);
    // The push is added to the attacker's velocity along the shield axis. flashFrames is set on
    // the defender, and StateGuard keeps the guard up while it is above zero.
    if (attacker && channelState[1].shieldGuard == kRepelShield) {
        attacker->reactionKind = 2;
        attacker->velocity += shieldAxis * kRepelPush;
        flashFrames = kFlashFrames;
    }
    PlayImpactSound(kGuardSound, at);
}

void Robot::BladeStrikes(PartAttachedArea* blade, Robot* attacker, const Vec3& contact) {
    BattleScene* scene = CurrentBattleScene();
    const ScriptEvent& swing = attacker->channelState[1];
    attacker->hitStop = blade->hitStopValue;
    hitStop = blade->hitStopValue;
    SetReaction(swing.attackFlag);
    downValue += swing.attackDownF;
    // Replaces the victim's velocity, so its earlier movement does not weaken the throw.
    velocity = attacker->facing * swing.attackForce;
    if (swing.attackForce2 != 0) {
        // The second force acts at right angles to the attacker's facing and right: with facing
        // (0,0,1) and right (1,0,0) the cross product is (0,1,0). The victim is also moved by the
        // whole velocity at once.
        velocity += plat::math::Normalize(plat::math::Cross(attacker->facing, attacker->right)) * swing.attackForce2;
        lowerModel.Translate(velocity);
    }
    // Counts the hits landed by the attacker's swing. StateMeleeSwing then turns him without a
    // practical limit, and the cooldown set next makes his guard and dash cancels free.
    attacker->meleeValues[1] += 1;
    attacker->bladeCooldown = kBladeCooldown;
    PlayImpactSound(kBladeHitSound, contact);
    ApplyDamage(swing.attackPow, kBladeSameTeam, attacker->team, attacker);

    Transform facing;
    facing.SetAxes(attacker->facing, {0, 1, 0});
    for (int i = 0; i < kHitStreaks; ++i) {
        Mat4 start = StreakTurn() * facing.world;
        // The translation is overwritten, so the streaks start at the contact point and take only
        // their direction from the attacker.
        start.m[3][0] = contact.x;
        start.m[3][1] = contact.y;
        start.m[3][2] = contact.z;
        const float halfWidth = 0.02f * RandomFraction() + 0.01f;
        LaunchStreak(*scene, start, halfWidth, kHitStreakPoints, kHitStreakSpeed);
    }
    LaunchFlash(*scene, contact);
    LaunchSparks(*scene, contact, kHitSparks, kHitSparkWidth, kHitSparkLength);
}
