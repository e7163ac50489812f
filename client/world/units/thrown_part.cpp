// The thrown part: launch and attach, the flight out and back, the dock, the spinning body and its impacts.
#include "client/world/units/thrown_part.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/state_hash.h"
#include "client/world/world_math.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
// Keeps two poses side by side: trail.world is the flight, and spin.world is the turning body,
// which is set onto the flight's position while flying and lent to the base class for drawing.
// Update goes from the outbound flight to the return and then the dock; the lifetime running out,
// or a touch of the map or a shield, starts the return. Attach must follow Launch, since it reads
// the owner and replaces the spin pose. The owner pointer doubles as the end signal: once it is
// null, the return and the dock end the throw.
constexpr int32_t kThrowTrailPoints = 3;
constexpr float kSpinDegrees = 20.0f;
constexpr float kDockReach = 0.5f;
constexpr float kDockStep = 0.05f;

// Impacts.
constexpr float kHitFlashSize = 2.0f;
constexpr int32_t kHitFlashTexture = 21;
constexpr int32_t kSparkTexture = 26;
constexpr int kHitSparks = 40;
constexpr int kHitFallingSparks = 20;
constexpr SparkSpray kThrowSparks{kBurstSparks.spread, kBurstSparks.width, kBurstSparks.length,
                                  kBurstSparks.extraLength, kSparkTexture};
constexpr FallingSpray kThrowFalling{kBurstFalling.left,   kBurstFalling.right, kBurstFalling.top,
                                     kBurstFalling.bottom, kBurstFalling.scale, kSparkTexture};
constexpr FallingSpray kThrowTallFalling{kTallFalling.left,   kTallFalling.right, kTallFalling.top,
                                         kTallFalling.bottom, kTallFalling.scale, kSparkTexture};
constexpr float kBlockFlashSize = 1.0f;
constexpr int32_t kBlockFlashTexture = 22;
constexpr int kBlockCurls = 5;
constexpr CurlSpray kBlockCurlSpray{0.01f, 0.04f, 21};
} // namespace

void ThrownPart::Launch(const Mat4& start, float width, int32_t, float flightSpeed, float flightTurn, int32_t blend,
                        Texture*, uint32_t argb, Combatant* firer, Combatant* aim, int32_t hurt, int32_t down,
                        float push, int32_t mode, int32_t rehit, int32_t segments, int32_t side, int32_t frames) {
    AttackObject::Launch(start, width, kThrowTrailPoints, flightSpeed, flightTurn, blend, nullptr, argb, firer, aim,
                         hurt, down, push, mode, rehit, segments, side, frames);
    spin.world = start;
}

void ThrownPart::Attach(ModelNode* node, int32_t, int32_t, Mesh* bodyMesh, uint8_t bodyRenderMode) {
    mesh = bodyMesh;
    renderMode = GetApp().disableShader ? uint8_t(kRenderPlain) : bodyRenderMode;
    state = kThrowOut;
    if (!node || !owner || owner->Kind() != kKindRobot)
        return;
    part = LinkRobotPart(*static_cast<Robot*>(owner), node);
    if (part.node < 0)
        return;
    node->SetHidden(1);
    // The body takes over the pose of the part just hidden, in place of the start given to Launch,
    // so the change from one to the other shows no jump.
    spin.world = node->world;
}

int32_t ThrownPart::Update() {
    DropDeadLinks();
    switch (state) {
    case kThrowOut:
        Outbound();
        // On the frame the lifetime runs out, no trail point is added and no mesh is queued; the
        // return begins with the next Update.
        if (state != kThrowOut)
            return 0;
        break;
    case kThrowBack:
        if (!owner)
            return EndThrow();
        Back();
        break;
    default:
        collideFlags = 0;
        if (!owner)
            return EndThrow();
        DockStep();
        return 0;
    }
    AddTrailPoint();
    QueueMesh();
    return 0;
}

void ThrownPart::SpinAtFlight() {
    // The body flies with the ribbon; only its turn is its own.
    const Vec3 at = trail.Position();
    spin.world.m[3][0] = at.x;
    spin.world.m[3][1] = at.y;
    spin.world.m[3][2] = at.z;
}

void ThrownPart::Outbound() {
    MoveForward();
    HomeOnTarget(true);
    anchor = trail.Position();
    // 20 degrees a frame makes a full turn in 18 frames. With the rotation on the left the body
    // turns about its own z axis, and SpinAtFlight then brings it to where the flight has moved.
    spin.world = plat::math::MatrixRotationZ(kSpinDegrees * plat::math::kDegToRad) * spin.world;
    SpinAtFlight();
    ReportThreat();
    if (LifetimeOver())
        state = kThrowBack;
}

void ThrownPart::Back() {
    trail.MoveLocal(0, 0, speed);
    if (const Mat4* m = owner->TargetMatrix()) {
        const Vec3 toOwner = plat::math::RowVec3(*m, 3) - trail.Position();
        // dockBlend and dockStart are set together with the state because DockStep reads both from
        // the next frame on. The rest of this method still runs, so anchor ends as the point where
        // the dock begins.
        if (plat::math::Length(toOwner) < kDockReach) {
            dockBlend = 0;
            state = kThrowDock;
            dockStart = spin.world;
        }
        trail.TurnToward(toOwner);
    }
    anchor = trail.Position();
    spin.RotateZLocal(kSpinDegrees);
    SpinAtFlight();
}

void ThrownPart::DockStep() {
    if (const ModelNode* node = LinkedRobotPart(part)) {
        const Vec3 at = plat::math::RowVec3(node->world, 3);
        // The anchor stays fixed during the dock, so at blend 0.5 the body is halfway between it
        // and the part. The part's position is read anew each frame, which lets the body follow a
        // moving robot.
        spin.world = BlendRotation(dockStart, node->world, dockBlend, anchor + (at - anchor) * dockBlend);
    }
    AddTrailPoint();
    QueueMesh();
    dockBlend += kDockStep;
    // Letting go of the owner finishes the dock: the next Update finds none and calls EndThrow.
    // Steps of 0.05 take about 20 frames, and they count even when the part cannot be reached, so
    // the dock still ends.
    if (dockBlend > 1)
        owner = nullptr;
}

int32_t ThrownPart::EndThrow() {
    collideFlags = 0;
    lifetime = 0;
    SetLinkedPartHidden(part, 0);
    return 1;
}

void ThrownPart::Render() {
    // The base class draws at trail.world, so the spin pose is put there for the call. The flight
    // pose must come back afterwards, because the next move starts from it; DrawGlow does the
    // same.
    const Mat4 flight = trail.world;
    trail.world = spin.world;
    SpriteObject::Render();
    trail.world = flight;
}

void ThrownPart::DrawGlow() {
    const Mat4 flight = trail.world;
    trail.world = spin.world;
    SpriteObject::DrawGlow();
    trail.world = flight;
}

void ThrownPart::Burst(const Vec3& point, bool tall) {
    LaunchHitFlash(point, kHitFlashSize, kHitFlashTexture);
    SpraySparks(point, kHitSparks, kThrowSparks);
    SprayFallingSparks(point, kHitFallingSparks, tall ? kThrowTallFalling : kThrowFalling);
}

void ThrownPart::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Burst(point, false);
    PlayShotSound(kSoundBeamHit, point);
}

void ThrownPart::OnHitMap(const Vec3& point, TrailPoint*) {
    Burst(point, true);
    PlayShotSound(kSoundBeamHit, point, trail.Position());
    // On the way back this changes nothing, so a wall met there does not stop the part.
    state = kThrowBack;
}

void ThrownPart::OnBlocked(const Vec3& shieldPosition, TrailPoint*, Combatant*, const Mat4* shield) {
    LaunchHitFlash(shieldPosition, kBlockFlashSize, kBlockFlashTexture);
    SprayShieldCurls(shield, kBlockCurls, kBlockCurlSpray);
    PlayShotSound(kSoundBeamHit, trail.Position());
    state = kThrowBack;
}

// The spin pose and dockStart are left out: they shape what is drawn, not the flight.
uint64_t ThrownPart::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    h = HashValue(h, state);
    h = HashVec3(h, anchor);
    h = HashValue(h, dockBlend);
    h = HashValue(h, part.robotId);
    return HashValue(h, part.node);
}
