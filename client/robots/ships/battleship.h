// The battleship: a large flying hull animated from its folder, an engine that overheats, a weapon gauge shared by
// four gun groups and a missile salvo, turrets that aim by themselves and stern engines. It shares the Combatant
// base with the robot. The whole class is declared here; its operations live in files by concern
// (battleship_*.cpp).
#pragma once

#include "client/engine/assets/model.h"
#include "client/robots/combatant.h"
#include "client/robots/script/script_event.h"
#include "platform/math/types.h"

#include <cstdint>

class AttackObject;
class BattleScene;
class FieldObject;
class Mesh;
class ModelNode;
class PartAttachedArea;
class Robot;
class WorldObjectList;
struct RobotType;

constexpr int kShipBurners = 20;
constexpr int kShipWeaponPoints = 30;
constexpr int kShipTurrets = 20;
constexpr int kShipChannels = 2;
constexpr float kShipDrawRadius = 26.0f;
constexpr float kShipCollisionRadius = 7.0f;
constexpr int32_t kShipEngineRecovery = 15;

// The meaning of a ship's ControlInput flags (buttons[flag]).
enum ShipFlag : int {
    kShipAccelerate = 0,
    kShipBrake = 1,
    kShipHeavyShells = 2,
    kShipGuns = 3,
    kShipLockOn = 4,
    kShipPairedA = 5,
    kShipPairedB = 6,
    kShipSalvo = 7,
};

// The weapon cooldowns: AttackDelay counters of the lower channel.
enum ShipCooldown : int {
    kCooldownShells = 0,
    kCooldownGuns = 1,
    kCooldownPairedA = 2,
    kCooldownPairedB = 3,
    kCooldownSalvo = 4,
};

// Computer pilot behaviours.
enum ShipAiMode : int32_t { kShipAttacker = 0, kShipHoldsPlace = 1 };

// What the last spawn was given, for the respawn.
struct BattleshipCreation {
    int32_t typeRow = 0;
    uint8_t controlSource = 0;
    int32_t team = 0;
    float x = 0, y = 0, z = 0;
    float yaw = 0; // degrees
    int32_t reserved = 0;
    float hpMultiplier = 0;
};

class Battleship;
using ShipBehaviour = void (Battleship::*)();
// 2: the old ship is removed.
using ShipRespawn = int32_t (Battleship::*)();

class Battleship : public Combatant {
public:
    Battleship();
    ~Battleship() override;

    // ---- virtual operations, in slot order after the world object's own
    int32_t Update() override;
    int32_t Draw() override;
    void Collide() override;                          // battleship_collide.cpp
    int32_t HitByAttack(WorldObject* other) override; // battleship_collide.cpp
    int32_t Kind() override { return kKindBattleship; }
    // The "body.x" node's world matrix (what others aim at); null without that node.
    const plat::math::Matrix* TargetMatrix() override;
    // A ship casts no shadow and has no glow.
    int32_t DrawGlow() override { return 0; }
    int32_t DrawShadow() override { return 0; }
    void DrawHud() override;        // battleship_hud.cpp
    void DrawLockMarker() override; // battleship_hud.cpp
    // A viewed ship shows no name tags and no radar.
    void DrawNameTag(Combatant* other) override { (void)other; }
    void DrawRadar() override {}
    int32_t UpdateCamera() override; // battleship_camera.cpp
    void Die() override;

    const plat::math::Matrix* BodyMatrix() { return TargetMatrix(); }
    // Every part pointer, counter and gauge back to a fresh ship's.
    void ResetParts();

    // ---- frame update
    int32_t UpdateAlive();
    int32_t UpdateDying(); // battleship_death.cpp
    void AddEngineGauge(int32_t n);
    void AddWeaponGauge(int32_t n);
    // Record i of the array (the channel's present array when null) made current on channel block `row`; one
    // record per call.
    void ApplyScriptEvent(ScriptEvent* events, int32_t i, int32_t row); // battleship_events.cpp

    // ---- behaviours (the callbacks) and the respawn callback
    void Control();      // battleship_control.cpp
    void ThinkAI();      // battleship_ai.cpp
    void LaunchEscort(); // battleship_escort.cpp
    int32_t Respawn();

    // ---- weapons (battleship_weapons.cpp); each pays its cost from the weapon gauge or does nothing
    void FireShell(Combatant* target, const plat::math::Matrix& muzzle, int32_t shotTeam);
    void FireGun(Combatant* target, const plat::math::Matrix& muzzle, int32_t shotTeam);
    void FireMissile(Combatant* target, const plat::math::Matrix& launcher, int32_t shotTeam, Mesh* mesh);
    void AimTurret(Combatant* target, ModelNode* turret, float yawStep, float unused, ModelNode* gun, float pitchStep,
                   float limitA, float limitB);
    void EmitExhaust(int32_t burner, float size);

    // ---- damage (battleship_collide.cpp): same team loses trunc(k x D) only; another team's attack loses D and
    // pays the attacker; either way a ship brought below 1 HP credits its attacker and dies.
    void ApplyDamage(int32_t damage, float sameTeamFactor, int32_t attackTeam, Combatant* attacker, int32_t scoreGain,
                     int32_t specialGain);

    plat::math::Vec3 Position() const { return model.Position(); }
    // The body node's position; the hull's position without that node.
    plat::math::Vec3 BodyPosition() const;

    // ---- fields, in order after the combatant's
    plat::math::Matrix previousWorld; // the world matrix as it was at the start of this frame's update
    plat::math::Vec3 moveAxis{0, 0, 1};
    plat::math::Vec3 aimDirection{0, 0, 1};
    plat::math::Vec3 targetVector{0, 0, 20};
    plat::math::Vec3 sideDirection{1, 0, 0};
    float drift[3] = {}; // the second is the yaw rate, degrees a frame
    float speed = 0;     // units a frame along the move axis
    ScriptEvent channelState[kShipChannels];
    RobotType* type = nullptr;
    float lockDistance = 0;
    ModelNode* bodyNode = nullptr; // "body.x"
    ModelNode* burnerNodes[kShipBurners] = {};
    float burnerSizes[kShipBurners] = {};
    ModelNode* weaponPoints[kShipWeaponPoints] = {};
    ModelNode* turretNodes[kShipTurrets] = {};
    ModelNode* turretGunNodes[kShipTurrets] = {};
    uint8_t gunToggle = 0;
    uint8_t pairToggle = 0;
    uint8_t overheated = 0;
    Mesh* hitMesh = nullptr;
    float drawRadius = kShipDrawRadius;
    float collisionRadius = kShipCollisionRadius;
    int32_t frameCounter = 0;
    int32_t deathCounter = 0;
    float lockScale = 0;
    int32_t engineCapacity = 0;
    int32_t engineGauge = 0;
    int32_t engineRecovery = kShipEngineRecovery;
    int32_t weaponGauge = 0;
    int32_t weaponMax = 0;
    BattleshipCreation creation;
    int32_t aiMode = kShipAttacker;
    int32_t aiWeaponRecovery = 0;
    int32_t retreating = 0;
    ShipBehaviour behaviours[2] = {};
    ShipRespawn respawn = nullptr;

    // The hull, its type's node tree shared.
    Model model;
    // The type's event arrays and the array each channel block plays.
    ScriptEvent** typeEvents = nullptr;
    ScriptEvent* channelEvents[kShipChannels] = {};
    int32_t channelIndex[kShipChannels] = {};
    uint8_t lockOff = 0;
    // The last frame's target as its world-object serial (0: none): compared, never followed.
    uint32_t previousTarget = 0;

protected:
    Model* LowerModel() override { return &model; }

private:
    // UpdateAlive pieces in their order.
    void ReadControlSource();
    void CountDownCooldowns();
    void UpdateLockOn();
    void DropTarget();
    void UpdateAim();

    // Control pieces in their order.
    void Steer(float* climb);
    void FireWeapons();
    void Move(float climb);

    // Hit-response pieces, by the kind of what touched the ship.
    void HitByField(FieldObject* field);
    void HitByBlade(PartAttachedArea* blade);
    void HitByAttackObject(AttackObject* shot);
    void CarryRobot(Robot* robot);
    void PushShip(Battleship* other);
    // The segment from q along u (length l) against the hit mesh in the body node's frame.
    bool SegmentHitsHull(const plat::math::Vec3& q, const plat::math::Vec3& u, float l, float* t) const;

    // Camera pieces.
    void ChaseShot(BattleScene& scene, float back, float lift, const plat::math::Vec3& from);
    void SideShot(BattleScene& scene, int32_t side);
};

// A ship in front of the list's units of an equal key (0 becomes 1, 4294967295 becomes 4294967294).
Battleship* NewBattleship(WorldObjectList& list, uint32_t key);
