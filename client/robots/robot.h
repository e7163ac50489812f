// The humanoid fighting unit: two motion channels over one shared node tree, movement and ground contact, gauges,
// lock-on and controls, and the body-state machine that drives it. The whole class is declared here; its
// operations live in files by concern (robot_*.cpp).
#pragma once

#include "client/engine/assets/model.h"
#include "client/robots/combatant.h"
#include "client/robots/robot_commands.h"
#include "client/robots/script/script_event.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstdint>
#include <memory>
#include <vector>

class BattleScene;
class AttackObject;
class FieldObject;
class Mesh;
class PartAttachedArea;
class ModelNode;
class SoundBuffer;
struct RobotType;

constexpr int kProcedureCount = 100;
constexpr int kAimParts = 5;
constexpr int kAttachedObjects = 30;
constexpr int kMotionChannels = 2;
constexpr int kShaderParamCount = 10;
constexpr int kRobotWeaponPoints = 30;
constexpr int kRobotPartNodes = 20;

// Buttons of a ControlInput, numbered from 1 as the controls name them.
enum RobotButton : int {
    kButtonJump = 1,
    kButtonShot = 2,
    kButtonSaber = 3,
    kButtonGuard = 4,
    kButtonTarget = 5,
    kButtonSub1 = 6,
    kButtonSub2 = 7,
    kButtonSub3 = 8,
    kButtonNinth = 9,
};

// Motions (animation slots) the states of this file's operations start; sword mode plays m + 50.
enum RobotMotion : int32_t {
    kMotionStand = 0,
    kMotionWalk = 1,
    kMotionJumpSquat = 3,
    kMotionAirSteer = 4,
    kMotionLanding = 5,
    kMotionStop = 6,
    kMotionJumpRise = 7,
    kMotionFall = 8,
    kMotionStaggerGround = 13,
    kMotionStaggerAir = 14,
    kMotionDown = 15,
    kMotionGuard = 19,
    kMotionBoostDash = 22,
};
constexpr int32_t kSwordMotionOffset = 50;

// Indices of Robot::aimRamps and Robot::aimQuaternions (the two tables list the parts in different orders).
enum AimRamp : int { kRampUpper = 0, kRampLower = 1, kRampHead = 2, kRampArm1 = 3, kRampArm2 = 4 };
enum AimQuaternion : int { kAimUpper = 0, kAimLower = 1, kAimArm1 = 2, kAimArm2 = 3, kAimHead = 4 };

// Every body state, in the order of the state table; Robot::kBodyStates maps each to its handler.
enum class BodyState : int32_t {
    kStand,
    kWalk,
    kStop,
    kJumpSquat,
    kJumpRise,
    kAir,
    kFall,
    kLanding,
    kLandingShort,
    kStepDash,
    kBoostDash,
    kBoostDashLoop,
    kStagger,
    kDown,
    kDownHeavy,
    kGetUp,
    kRecover,
    kAfterGetUp,
    kRecoveryMove,
    kGuard,
    kGuardRush,
    kMeleeSwing,
    kMeleeLunge,
    kTurnFire,
    kCount,
};

// What the last spawn was given, for the respawn rules.
struct RobotCreation {
    int32_t typeIndex = 0;
    uint8_t controlSource = 0;
    int32_t team = 0;
    float x = 0, y = 0, z = 0;
    float yaw = 0; // degrees
    int32_t colourSet = 0;
    float hpMultiplier = 0;
};

class Robot;
using BodyHandler = void (Robot::*)();
using UpperHandler = void (Robot::*)();
using Procedure = void (Robot::*)(ProcedureArgs* args);
// 0: the wreck stays in its list; 2: it is removed.
using RespawnRule = int32_t (Robot::*)();

struct ProcedureTable {
    Procedure entries[kProcedureCount] = {};
};

class Robot : public Combatant {
public:
    Robot();
    ~Robot() override;

    // ---- virtual operations, in slot order after the world object's own
    int32_t Update() override;
    int32_t Draw() override;                          // robot_draw.cpp
    void Collide() override;                          // the stage and the other units; always 0 in effect
    int32_t HitByAttack(WorldObject* other) override; // robot_hit.cpp
    int32_t Kind() override { return kKindRobot; }
    // The lower-body node's world matrix (the body matrix others aim at); null without that node.
    const plat::math::Matrix* TargetMatrix() override;
    int32_t DrawGlow() override;                 // robot_draw.cpp
    int32_t DrawShadow() override;               // robot_draw.cpp
    void DrawHud() override;                     // robot_hud.cpp
    void DrawLockMarker() override;              // robot_hud.cpp
    void DrawNameTag(Combatant* other) override; // robot_hud.cpp
    void DrawRadar() override;                   // robot_hud.cpp
    int32_t UpdateCamera() override;             // robot_camera.cpp
    void Die() override;
    virtual void ResetBattleState();

    const plat::math::Matrix* BodyMatrix() { return TargetMatrix(); }

    // ---- frame update and controls
    int32_t UpdateAlive();
    void MatchCommands();
    void AddBoost(int32_t amount);
    void AddEnergy(int32_t amount);
    int32_t UpdateDestruction(); // robot_death.cpp: the dying sequence, until the wreck
    int32_t UpdateSpectator();   // robot_camera.cpp: the spectator view of a local unit out of lives
    void ThinkAI();              // robot_ai.cpp: the computer pilot fills the controls

    // ---- hit response (robot_hit.cpp, robot_blade_hit.cpp)
    // The damage rule of every hit: a same-team hit costs trunc(factor x damage) and nothing else; another team's
    // hit costs the damage, fills the gauges and credits the attacker (when there is one) with score and kill.
    void ApplyDamage(int32_t damage, float sameTeamFactor, int32_t attackTeam, Combatant* attacker);

    // ---- motion channels
    // Makes record i of the array (of the channel's present array when null) current on channel c.
    void ApplyScriptEvent(ScriptEvent* events, int32_t i, int32_t c);
    void ChangeState(int32_t motion, float fadeFrames, int32_t restart, int32_t stateFrames, float damping,
                     int32_t withUpper, BodyHandler handler);
    void AdvanceMotions();
    void StopBurnerSound();
    // Channel c plays motion m's records from record 0; a motion without records leaves the channel without any.
    void StartChannel(int32_t c, int32_t motion);
    // Channel c reads motion m's records from now on, at the index and countdown it has.
    void SwapChannelEvents(int32_t c, int32_t motion);
    // The event records of motion m, or null when the type has none.
    ScriptEvent* MotionEvents(int32_t motion) const;
    bool HasMotion(int32_t motion) const { return MotionEvents(motion) != nullptr; }
    // Animation a state's motion plays: m + 50 in sword mode.
    int32_t MotionAnimation(int32_t motion) const { return weaponMode == 1 ? motion + kSwordMotionOffset : motion; }

    // ---- physics and pose
    void UpdatePose(float yawDegrees);
    float TurnToward(const plat::math::Vec3& direction, float maxDegrees);
    plat::math::Vec3 WantedDirection() const;
    void UpdateBurners(int32_t index, float size);
    plat::math::Vec3 Position() const { return lowerModel.Position(); }

    // ---- movement states (code, motion): stand 0/0, walk 9/1, stop 0/6, jump squat 10/3, jump rise 10/7,
    // air 10/7 (steering with 4's records), fall 10/8, landing 2/5, short landing 2/6 or 5
    void StateStand();
    void StateWalk();
    void StateStop();
    void StateJumpSquat();
    void StateJumpRise();
    void StateAir();
    void StateFall();
    void StateLanding();
    void StateLandingShort();
    // dash states (robot_dash_states.cpp)
    void StartStepDash(int32_t direction);
    void StateStepDash();
    void StateBoostDash();
    void StateBoostDashLoop();
    // knock-down and recovery states (robot_knockdown_states.cpp)
    void StateStagger();
    void StateDown();
    void StateDownHeavy();
    void StateGetUp();
    void StateRecover();
    void StateAfterGetUp();
    void StateRecoveryMove();
    // combat states and upper-body actions (robot_combat.cpp); the checks return 1 when they started an action
    void StateGuard();
    void StateGuardRush();
    void StateMeleeSwing();
    void StateMeleeLunge();
    void StateTurnFire();
    int32_t CheckArmShotButton(int32_t both);
    int32_t CheckMeleeButton(int32_t direction);
    int32_t CheckWeaponButton(int32_t sub); // sub weapon 1, 2 or 3
    int32_t StartGuard();
    void StartArmShot(int32_t both);
    void StartDashArmShot();
    void StartMelee(int32_t direction, int32_t both);
    void StartAttackMotion(int32_t motion);
    void UpperBodyAim();
    void UpperBodyReset();

    // ---- weapon procedures (the procedure table's entries; robot_procedures*.cpp)
    void ProcNone(ProcedureArgs* args);
    void ProcBeamShot(ProcedureArgs* args);
    void ProcBeamShotRecoil(ProcedureArgs* args);
    void ProcHomingMissile(ProcedureArgs* args);
    void ProcSplittingMissile(ProcedureArgs* args);
    void ProcRemoteArm(ProcedureArgs* args);
    void ProcBurstBeamShot(ProcedureArgs* args);
    void ProcGrenade(ProcedureArgs* args);
    void ProcLaserCharge(ProcedureArgs* args);
    void ProcShockBomb(ProcedureArgs* args);
    void ProcDropLaunchMissile(ProcedureArgs* args);
    void ProcBurstBeamShot2(ProcedureArgs* args);
    void ProcBeamShot2(ProcedureArgs* args);
    void ProcCurvingBeamShot(ProcedureArgs* args);
    void ProcJitterBeamShot(ProcedureArgs* args);
    void ProcContinuousBeam2(ProcedureArgs* args);
    void ProcFallingBomb(ProcedureArgs* args);
    void ProcContinuousBeam(ProcedureArgs* args);
    void ProcShockBomb2(ProcedureArgs* args);
    void ProcSmokeTrailMissile(ProcedureArgs* args);
    void ProcFlameShot(ProcedureArgs* args);
    void ProcCurvingBeamShot2(ProcedureArgs* args);
    void ProcDrone(ProcedureArgs* args);
    void ProcMagicCircle(ProcedureArgs* args);
    void ProcMissilePod(ProcedureArgs* args);
    void ProcMissilePod2(ProcedureArgs* args);
    void ProcSmallShockBomb(ProcedureArgs* args);
    void ProcBlastArea(ProcedureArgs* args);
    void ProcMissilePod3(ProcedureArgs* args);
    void ProcThrownPart(ProcedureArgs* args);
    void EquipGun(ProcedureArgs* args);   // procedure 51
    void EquipSword(ProcedureArgs* args); // procedure 52
    void ProcSmokeLine(ProcedureArgs* args);
    void ProcOrientedRing(ProcedureArgs* args);
    void ProcPartAttachedArea(ProcedureArgs* args);
    void ProcShockRing(ProcedureArgs* args);
    void ProcPartAttachedArea2(ProcedureArgs* args);
    void ProcWingEffect(ProcedureArgs* args);

    // ---- respawn rules (robot_respawn.cpp)
    int32_t RespawnSame();
    int32_t RespawnSameOnline();
    int32_t RespawnWithLives();
    int32_t RespawnWithTeamLives();
    int32_t RespawnRandom();
    int32_t RespawnRandomLevelUp();
    int32_t RespawnNever();
    int32_t DropSummonCircle();

    // ---- small helpers of the states
    bool Held(int button) const { return input.buttons[button - 1] != 0; }
    uint8_t& Latch(int button) { return pressLatch[button + 1]; }
    // The body-state table index of a handler; -1 for none or one not in the table.
    static int32_t BodyStateIndex(BodyHandler handler);
    static const BodyHandler kBodyStates[int(BodyState::kCount)];

    // ---- fields, in order after the combatant's
    Model lowerModel; // channel 0: the whole tree; its world matrix is the robot's
    Model upperModel; // channel 1: the body node's subtree of the same tree
    plat::math::Vec3 dashDirection{0, 0, 1};
    plat::math::Vec3 facing{0, 0, 1};
    plat::math::Vec3 toTarget{0, 0, 20};
    plat::math::Vec3 right{1, 0, 0};
    plat::math::Vec3 velocity; // per frame
    float damping = 1.0f;
    float groundDistance = 0;
    ScriptEvent** typeEvents = nullptr; // the type's 200 record arrays
    ScriptEvent* channelEvents[kMotionChannels] = {};
    int32_t channelIndex[kMotionChannels] = {};
    int32_t channelCountdown[kMotionChannels] = {}; // 999999999 at the end record
    ScriptEvent channelState[kMotionChannels];      // values in force on the lower and the upper channel
    int32_t lowerEnded = 0;
    int32_t upperEnded = 0;
    RobotType* type = nullptr;
    uint8_t groundState = 0; // 0 ground, 1 air, 2 landed this frame
    int32_t attackMode = 0;  // 0 free, 1 upper-body action, 2 whole-body action
    int32_t weaponMode = 0;  // 0 gun, 1 sword
    uint8_t stepDash[2] = {};
    int32_t chargeLevel = 0;
    uint8_t aimLimited = 0;
    uint8_t lockOff = 0;
    float dashTilt[2] = {}; // roll, pitch in degrees
    int32_t stateFrames = 0;
    int32_t upperAim = 0;
    int32_t invulnerableFrames = 0;
    int32_t flashFrames = 0;
    int32_t reactionKind = 0; // 0 none, 1 normal, 2 strong, 3 heavy
    int32_t downValue = 0;
    int32_t hitStop = 0;
    plat::math::Matrix lowerBodyInverse;
    plat::math::Matrix bodyInverse;
    int32_t meleeValues[2] = {};
    int32_t bladeCooldown = 0;
    int32_t wreckFrames = 0;
    float lockRamp = 0;
    // The last frame's target as its world-object serial (0: none): compared, never followed.
    uint32_t previousTarget = 0;
    int32_t boostMax = 0;
    int32_t boost = 0;
    int32_t boostRecovery = 24;
    int32_t energy = 0;
    int32_t energyMax = 0; // 999999999: unlimited generator
    int32_t specialGauge = 0;
    float lockDistance = 0;
    int32_t aiReserved = 0;
    uint8_t aiSide = 0;
    uint8_t aiApproach = 0;
    uint8_t wallContact = 0;
    int32_t aiDashCounter = 0;
    int32_t aiJumpTimer = 0;
    int32_t aiGuardTimer = 0;
    int32_t level = 0;
    int32_t aiMoveTimer = 0;
    uint8_t aiDirection = 0;
    uint8_t stateCode = 0;
    int32_t aiSpeechCooldown = 0;
    RobotCreation creation;
    float aimRamps[kAimParts] = {};
    Mesh* hitMesh = nullptr;
    Mesh* hitUpMesh = nullptr;
    float hitRadius = 0;
    float bodyRadius = 0;
    ModelNode* lowerBodyNode = nullptr; // "Body_d.x"
    ModelNode* bodyNode = nullptr;      // "Body.x"
    ModelNode* headNode = nullptr;      // "Head.x"
    ModelNode* shieldNode = nullptr;    // "Shield_point.x"
    ModelNode* weaponPoints[kRobotWeaponPoints] = {};
    ModelNode* gunNodes[kRobotPartNodes] = {};
    ModelNode* swordNodes[kRobotPartNodes] = {};
    ModelNode* attackArmNodes[2] = {};
    ModelNode* burnerNodes[kRobotPartNodes] = {};
    float burnerSizes[kRobotPartNodes] = {};
    ModelNode* etcNodes[kRobotPartNodes] = {};
    int32_t partCount = 0;
    std::unique_ptr<ModelNode*[]> parts; // the lower-body node's subtree
    // Field objects that follow the robot's parts (blade areas); let go once they are marked removed.
    WorldObject* attached[kAttachedObjects] = {};
    SoundBuffer* burnerSound = nullptr; // the looping booster sound while it plays
    CommandSequence commands[kCommandSequences];
    CommandMatch commandState[kCommandSequences];
    std::vector<plat::gfx::Material> materials; // the root mesh's materials with the colour set applied
    uint8_t technique = 0;
    float shaderParams[kShaderParamCount] = {};
    plat::math::Quaternion aimQuaternions[kAimParts];
    BodyHandler bodyHandler = nullptr;
    UpperHandler upperHandler = nullptr;
    ProcedureTable procedures;
    RespawnRule respawnRule = nullptr;
    // Counts the spawns of this object: what holds one of its parts by index knows the model it came from.
    uint32_t spawnSerial = 0;

protected:
    Model* LowerModel() override { return &lowerModel; }

private:
    // Channel advance of one frame (no hit-stop): due records, the end, the loop, then the countdown.
    void AdvanceChannel(int32_t c);
    // Applies records from i on, following GoScriptIndex links while budget lasts.
    void ApplyRecords(int32_t i, int32_t c, int32_t* budget);
    const ScriptEvent& ChannelRecord(int32_t c, int32_t i) const;
    void RunProcedures(const ScriptEvent& record, int32_t c);
    void PlayRecordSound(const ScriptEvent& record, int32_t c);
    void PlayRecordVoice(const ScriptEvent& record, int32_t c);
    // Records in the array as the type counts them (end record included); -1 for an array not of the type.
    int32_t CountOfArray(const ScriptEvent* events) const;
    void ReleaseParts();

    // Frame update pieces in their order.
    void ShowPendingSpeech();
    void ReadControlSource();
    void CountHolds();
    void PlayKillVoice();
    void ApplyHitReaction();
    void UpdateLockOn();
    void UpdateAim();
    void UpdateRightVector();
    void RunHandlers();
    void UpdateAttached();

    // Lock-on helpers.
    void DropTarget();
    void LevelFacing();

    // Pose pieces.
    plat::math::Quaternion BendQuaternion(uint8_t on, const float limits[2], int ramp, int quaternion, bool* bent);
    void ApplyArmAim(int k);
    void ApplyHeadAim();
    void PlaceBurners();
    void WarnTarget();

    // Movement-state pieces.
    void DownTick();
    void ClearEndFlag();
    int32_t Free() const { return attackMode == 0 ? 1 : 0; }
    void GoTo(BodyHandler handler, int32_t motion, float fade, float damping, int32_t withUpper);
    bool ActionChecks(int32_t both, int32_t direction);
    void FreeTurn(uint8_t direction);
    bool StepRecognised() const;
    void CapRiseSpeed();
    void BoostDashFromAir();
    void PoseAndCount(float yaw);
    void LandingDust();

    // Dash-state pieces.
    void TrailDust(float spread);
    void DashFrameStart();
    bool DashEnds() const;
    // The shot of the two boost-dash states: true when the frame ends here.
    bool DashShot();
    // Sub weapons k = 1-3 fired from a dash with motion base + k and the upper-body aim poses from `poses`.
    bool DashSubWeapons(int32_t motionBase, int32_t poses);

    // Knock-down pieces.
    void EscapeBurst();
    bool TryEscape(int first, int second, int32_t cost, int32_t motion, BodyHandler state, float fade, float newDamping,
                   int32_t frames);
    void KnockedDown(bool heavy);
    void GetUpDust();

    // Combat pieces.
    // Motion m started on channel c: its records from the first, its animation from its first frame.
    void StartOnChannel(int32_t c, int32_t motion, float fade);
    float ChannelFrame(int32_t c) const;
    int32_t ChannelAnimation(int32_t c) const;
    bool ChargeReleased(int button) const;
    void TakeCharge(int button);
    int32_t AimPose(const plat::math::Vec3& toward, int32_t front) const;
    void StartTurnFire(float fade);
    void UpperFollowsLegs(float fade, bool withMotion);
    float GuardBodyTurn();
    bool SwingCombo();
    bool CanPayCancel(int32_t cost) const;
    void PayCancel(int32_t cost);
    bool SwingGuardCancel();
    bool SwingDashCancel(uint8_t direction);

    bool IsViewedOrNearCamera() const;

    // Camera pieces.
    plat::math::Vec3 CameraBodyPosition() const;
    void ChaseShot(BattleScene& scene);
    void SideShot(BattleScene& scene, int32_t side);
    void FreeCameraShot(BattleScene& scene);

    // Hit-response pieces, by the kind of what touched the robot.
    void HitByField(FieldObject* field);
    void HitByAttackObject(AttackObject* shot);
    void HitByBlade(PartAttachedArea* blade);
    void PushApart(Robot* other);
    // Alive and not invulnerable: a contact can count.
    bool Touchable() const;
    // The raised shield's forward axis; false when ShildGuard is 0 or the shield part is missing or detached.
    bool ShieldAxis(plat::math::Vec3* forward) const;
    // Reaction kind from an attack's mode flags: 8 gives 3, else 1 gives 2, else 1.
    void SetReaction(int32_t modeFlags);
    // Knock-back: x and z always, y only in the air.
    void Push(const plat::math::Vec3& push);
    // The segment from q along u (length l) against hit.x, then hitUp.x; the distance along it when it hits.
    bool SegmentHitsBody(const plat::math::Vec3& q, const plat::math::Vec3& u, float l, float* t) const;
    void BladeBlocked(Robot* attacker, const plat::math::Vec3& shieldAxis);
    void BladeStrikes(PartAttachedArea* blade, Robot* attacker, const plat::math::Vec3& contact);

    // The record count of each channel's array, worked out when the array changes.
    mutable const ScriptEvent* countedEvents_[kMotionChannels] = {};
    mutable int32_t countedRecords_[kMotionChannels] = {};
};

// Called after every procedure an event runs, with its number and the world objects it made (tests count them);
// null: none.
using ProcedureObserver = void (*)(Robot& robot, int32_t number, uint32_t objectsMade);
void SetProcedureObserver(ProcedureObserver observer);
ProcedureObserver CurrentProcedureObserver();
// The 37 procedures of the table (1-29, 51-58); every other entry does nothing.
void FillProcedureTable(ProcedureTable* table);

// The robot's hit-stop handed to an object that follows its parts (a blade area freezes while it lasts), and the
// end of such an object (robot_attached.cpp).
void HoldAttachedObject(WorldObject* object, int32_t hitStopFrames);
void EndAttachedObject(WorldObject* object);
