// The ship meeting the world: the damage rule of shots, field objects and blades with their same-team factors and
// the kill they credit, the reflection, the robots its deck carries and recharges and those its sides push away,
// and two ships pushing apart.
#include "ship_world.h"

#include "client/engine/assets/mesh.h"
#include "client/robots/robot_type.h"
#include "client/world/attack_object.h"
#include "client/world/shots/blade_area.h"
#include "client/world/shots/field_blasts.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace shiptest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Its overrides only note the point, so a test can tell from the two lists whether the ship took
// the shot, sent it back or let it pass, and where it was struck.
class RecordingShot : public AttackObject {
public:
    void OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) override { hits.push_back(point); }
    void OnReflected(const Vec3& point, TrailPoint*, Combatant*) override { reflected.push_back(point); }
    std::vector<Vec3> hits, reflected;
};

class ShipHit : public ShipWorld {
protected:
    void SetUp() override {
        ShipWorld::SetUp();
        scene->LoadRobotType(0);
        ship = Ship(kAt, 0);
        // A round figure well above the largest cost in the damage table (93), so losses read
        // straight off and the ship sinks only where a test lowers its HP first.
        ship->hp = 1000;
        attacker = RobotAt(kAt + Vec3{30, -18, 0}, 1);
    }

    // Straight down through the deck beside the bridge.
    RecordingShot* ShotDown(int32_t team, int32_t damage, int32_t modeFlags = 0, Combatant* owner = nullptr) {
        RecordingShot* s = scene->attackObjects.Create<RecordingShot>(1);
        const Vec3 top = kAt + Vec3{0, 12, 8}, bottom = kAt + Vec3{0, -8, 8};
        s->Launch(plat::math::MatrixTranslation(top.x, top.y, top.z), 0.1f, 2, 1, 0, 1, nullptr, kWhite, owner, nullptr,
                  damage, 30, 0.5f, modeFlags, 10, 1, team, 100);
        // The second point gives the trail a segment from 12 above the ship's origin to 8 below
        // it, so the hit test has a path through the deck without a frame being run.
        s->trail.AddPoint(bottom);
        return s;
    }
    BlastArea* BlastAt(const Vec3& at, int32_t team, int32_t damage, Combatant* owner) {
        BlastArea* b = scene->fieldObjects.Create<BlastArea>(1);
        // The 0.7 is the object's radius, which sets its reach on the ship to 7.7: a blast at 7.5
        // or 7.69 from the body touches, one at 7.71 does not.
        b->Launch(at, 2, {}, 0, nullptr, kWhite, owner, 0.7f, damage, 50, 0.3f, 0, team);
        return b;
    }
    // A blade standing up through the deck, swept across it along x.
    PartAttachedArea2* Blade(Robot* owner) {
        PartAttachedArea2* a = scene->fieldObjects.Create<PartAttachedArea2>(100);
        a->Launch(kAt, 4, 1, nullptr, nullptr, kWhite, owner->team, 100, owner, &owner->lowerModel.world, 7, 10);
        // A quarter turn about x stands the blade upright. The current pose lies 1 to one side of
        // the ship's origin and the previous pose 1 to the other, so the sweep between them covers
        // 2 units of deck without a frame being run.
        const Mat4 up = plat::math::MatrixRotationX(-1.5707964f);
        a->quad.world = up * plat::math::MatrixTranslation(kAt.x - 1, kAt.y + 1, kAt.z + 8);
        a->previous = up * plat::math::MatrixTranslation(kAt.x + 1, kAt.y + 1, kAt.z + 8);
        return a;
    }

    const Vec3 kAt{1500, 18, 1500};
    Battleship* ship = nullptr;
    Robot* attacker = nullptr;
};

// The kind of object that carries the attack. In a failure's trace it shows as a number: 0 is a
// shot, 1 a field object, 2 a blade.
enum class Via { kShot, kField, kBlade };

TEST_F(ShipHit, EachAttackCostsItsDamageOrItsSameTeamShareAndPaysItsAttacker) {
    struct Case {
        Via via;
        int32_t power; // damage, or the blade's AttackPow
        bool sameTeam;
        int32_t hpLost, score, special;
    };
    // From an enemy, a shot costs its damage and pays half of it, truncated, as special (11 gives
    // 5), while a field object pays the full 10. A blade costs three times its power (31 takes 93)
    // and pays half, truncated, as both score and special. From the ship's own team, shots and
    // field objects cost four tenths, truncated (3 takes 1), a blade of 30 costs 18 instead of 90,
    // and nothing is paid.
    const Case cases[] = {
        {Via::kShot, 10, true, 4, 0, 0},      {Via::kShot, 3, true, 1, 0, 0},
        {Via::kShot, 10, false, 10, 10, 5},   {Via::kShot, 11, false, 11, 11, 5},
        {Via::kField, 10, true, 4, 0, 0},     {Via::kField, 10, false, 10, 10, 10},
        {Via::kBlade, 30, false, 90, 15, 15}, {Via::kBlade, 31, false, 93, 15, 15},
        {Via::kBlade, 30, true, 18, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.via) << " of " << c.power << (c.sameTeam ? " same team" : ""));
        ship->hp = 1000;
        // Set on each row because a same-team row leaves the attacker on the ship's side. The
        // shot, the blast and the blade below all take their team from the attacker, so this must
        // come before they are made.
        attacker->team = c.sameTeam ? ship->team : 1;
        attacker->score = 0;
        attacker->specialGauge = 0;
        switch (c.via) {
        case Via::kShot:
            ship->HitByAttack(ShotDown(attacker->team, c.power, 0, attacker));
            break;
        case Via::kField:
            ship->HitByAttack(BlastAt(ship->BodyPosition() + Vec3{0, 0, 7.5f}, attacker->team, c.power, attacker));
            break;
        case Via::kBlade:
            // The blade object is launched without a damage figure, so the row's power reaches the
            // ship through channel 1 of the blade's owner.
            attacker->channelState[1].attackPow = c.power;
            // An earlier blade row leaves 10 here. Starting from 0 shows that this hit set the
            // window.
            attacker->bladeCooldown = 0;
            ship->HitByAttack(Blade(attacker));
            EXPECT_EQ(attacker->bladeCooldown, 10) << "a ship gives the blade a window of 10";
            EXPECT_EQ(attacker->hitStop, 7);
            break;
        }
        EXPECT_EQ(ship->hp, 1000 - c.hpLost);
        EXPECT_EQ(attacker->score, c.score);
        EXPECT_EQ(attacker->specialGauge, c.special);
        EXPECT_EQ(ship->lifeState, kLifeAlive);
    }
}

TEST_F(ShipHit, AShipBroughtBelowOneHpCreditsItsAttackerEvenFromItsOwnTeam) {
    const int32_t typeScore = scene->battleshipTypes[kShipRow].score;
    struct Case {
        int32_t hp;
        int32_t damage;
        bool sameTeam;
        bool sinks;
        int32_t score;
    };
    // A kill pays the type's score on top of the damage score. On its own team the ship loses 4 of
    // the 10: with 4 HP it sinks and pays the type's score alone, with 5 it is left with 1 and
    // pays nothing.
    const Case cases[] = {{10, 10, false, true, 10 + typeScore},
                          {11, 10, false, false, 10},
                          {4, 10, true, true, typeScore},
                          {5, 10, true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "HP " << c.hp << (c.sameTeam ? " same team" : ""));
        // A row that sinks the ship leaves it dying, and a dying ship ignores shots, so the next
        // row has to revive it first.
        ship->lifeState = kLifeAlive;
        ship->hp = c.hp;
        attacker->score = 0;
        attacker->kills = 0;
        RecordingShot* shot = ShotDown(c.sameTeam ? ship->team : 1, c.damage, 0, attacker);
        ship->HitByAttack(shot);
        EXPECT_EQ(ship->hp, c.sinks ? 0 : c.hp - (c.sameTeam ? 4 : 10));
        EXPECT_EQ(ship->lifeState, c.sinks ? kLifeDying : kLifeAlive);
        EXPECT_EQ(attacker->kills, c.sinks ? 1 : 0);
        EXPECT_EQ(attacker->score, c.score);
        EXPECT_EQ(shot->hits.size(), 1u);
        EXPECT_NEAR(shot->hits[0].y, kAt.y + kDeckHeight + 0.1f, 1e-3f) << "the hit point just above the deck";
    }
    // A sinking ship takes no more shots or blades.
    ship->hp = 0;
    ship->lifeState = kLifeDying;
    RecordingShot* late = ShotDown(1, 10, 0, attacker);
    ship->HitByAttack(late);
    ship->HitByAttack(Blade(attacker));
    EXPECT_TRUE(late->hits.empty());
    // Zero means no new kill only because the table's last row leaves the ship afloat and so ends
    // with kills at 0.
    EXPECT_EQ(attacker->kills, 0);
}

TEST_F(ShipHit, ShotsOfItsOwnFiringPassUnlessTheyHitTheirOwnerAndAReflectingShipSendsLasersBack) {
    RecordingShot* own = ShotDown(0, 10, 0, ship);
    ship->HitByAttack(own);
    EXPECT_EQ(ship->hp, 1000);
    // The shot flies for team 1 although the ship owns it, so once the flag lets it strike, it
    // costs the full 10 and not the same-team 4.
    RecordingShot* back = ShotDown(1, 10, kModeHitsOwner, ship);
    ship->HitByAttack(back);
    EXPECT_EQ(ship->hp, 990);

    ship->channelState[1].laserReflect = 100;
    // Both gauges start empty so that the 20 each gains from the reflected shot can be read
    // directly.
    ship->engineGauge = 0;
    ship->weaponGauge = 0;
    RecordingShot* laser = ShotDown(1, 10, kModeReflectable, attacker);
    ship->HitByAttack(laser);
    EXPECT_EQ(laser->reflected.size(), 1u);
    EXPECT_EQ(ship->hp, 990);
    EXPECT_EQ(ship->engineGauge, 20);
    EXPECT_EQ(ship->weaponGauge, 20);
    RecordingShot* plain = ShotDown(1, 10, 0, attacker);
    ship->HitByAttack(plain);
    EXPECT_EQ(ship->hp, 980) << "only a reflectable shot goes back";
}

TEST_F(ShipHit, AShotThatPassesBesideTheHullOrAFieldObjectOutOfReachDoesNothing) {
    RecordingShot* s = scene->attackObjects.Create<RecordingShot>(1);
    // Twelve to the side on x, where the path runs down past the hull. ShotDown is fixed to a line
    // through the deck, so this shot is launched by hand.
    const Vec3 top = kAt + Vec3{12, 12, 0}, bottom = kAt + Vec3{12, -8, 0};
    s->Launch(plat::math::MatrixTranslation(top.x, top.y, top.z), 0.1f, 2, 1, 0, 1, nullptr, kWhite, attacker, nullptr,
              10, 30, 0.5f, 0, 10, 1, 1, 100);
    s->trail.AddPoint(bottom);
    ship->HitByAttack(s);
    EXPECT_TRUE(s->hits.empty());
    // A field object touches within 7 + its radius of the body.
    ship->HitByAttack(BlastAt(ship->BodyPosition() + Vec3{0, 0, 7.71f}, 1, 10, attacker));
    EXPECT_EQ(ship->hp, 1000);
    ship->HitByAttack(BlastAt(ship->BodyPosition() + Vec3{0, 0, 7.69f}, 1, 10, attacker));
    EXPECT_EQ(ship->hp, 990);
}

TEST_F(ShipHit, TwoShipsOverlappingArePushedApartHalfTheOverlapEach) {
    struct Case {
        float apart;
        float push; // each ship's move
    };
    // Ships closer than 14, twice the 7 used for field objects, share the overlap: 10 apart
    // overlaps by 4, so each moves 2; 13.5 overlaps by 0.5, so each moves 0.25. At exactly 14
    // nothing moves.
    for (const Case& c : {Case{10, 2}, Case{13.5f, 0.25f}, Case{14, 0}, Case{20, 0}}) {
        SCOPED_TRACE(c.apart);
        Battleship* other = Ship(kAt + Vec3{c.apart, 0, 0}, 1);
        // The row before pushed this ship aside, so it goes back to its start. The pose is then
        // updated because the nodes take their places from the model's world matrix.
        ship->model.world.m[3][0] = kAt.x;
        ship->model.UpdatePose();
        // A single call moves both ships, so the other one is not asked to test the pair again.
        ship->HitByAttack(other);
        EXPECT_NEAR(other->Position().x, kAt.x + c.apart + c.push, 1e-3f);
        EXPECT_NEAR(ship->Position().x, kAt.x - c.push, 1e-3f);
        EXPECT_FLOAT_EQ(ship->Position().y, kAt.y);
        other->lifeState = kLifeGone;
        other->removed = 1;
    }
    // Two ships at one point have no line to part along: neither moves.
    Battleship* same = Ship(kAt, 1);
    ship->model.world.m[3][0] = kAt.x;
    ship->model.UpdatePose();
    ship->HitByAttack(same);
    EXPECT_FLOAT_EQ(same->Position().x, kAt.x);
    EXPECT_FLOAT_EQ(ship->Position().x, kAt.x);
    // A sunk ship pushes nothing.
    Battleship* wreck = Ship(kAt + Vec3{10, 0, 0}, 1);
    wreck->lifeState = kLifeWreck;
    ship->HitByAttack(wreck);
    EXPECT_FLOAT_EQ(wreck->Position().x, kAt.x + 10);
}

class Deck : public ShipHit {
protected:
    // The robot's place in the ship's own frame.
    Vec3 OnShip(const Robot* r) const {
        // Through the inverse of the ship's world matrix, a robot that is carried correctly keeps
        // the same coordinates however far the ship moves or turns.
        Mat4 inverse;
        plat::math::MatrixInverse(&inverse, ship->model.world);
        return plat::math::TransformCoord(r->Position(), inverse);
    }
};

TEST_F(Deck, ARobotOnTheMovingDeckIsCarriedAndItsOwnShipRechargesIt) {
    // Frames run the whole world here, so the fixture's robot is taken out and only the two on the
    // deck take part.
    attacker->lifeState = kLifeGone;
    attacker->removed = 1;
    Robot* crew = RobotAt(kAt + Vec3{0, kDeckHeight, 6}, 0);
    Robot* boarder = RobotAt(kAt + Vec3{1.5f, kDeckHeight, 12}, 1);
    Frames(5);
    for (Robot* r : {crew, boarder}) {
        r->hp = r->hpMax - 50;
        // Emptied so that there is room to gain. Both robots start alike, which the comparison
        // between them relies on.
        r->boost = 0;
        r->energy = 0;
    }
    const Vec3 crewSpot = OnShip(crew), boarderSpot = OnShip(boarder);
    ship->speed = 0.06f;
    Controls(ship, 6); // turning right all the while
    Frame();
    // Both robots may recover by themselves in the frame. Taking the difference cancels that and
    // leaves what the deck adds for its own team.
    EXPECT_EQ(crew->boost - boarder->boost, 5) << "boost 5 a frame from its own ship";
    EXPECT_EQ(crew->energy - boarder->energy, 1) << "energy 1 a frame";
    Frames(59);
    // One frame and then 59 make 60, and 60 / 6 gives the 10 HP.
    EXPECT_EQ(crew->hp, crew->hpMax - 50 + 10) << "1 HP every sixth frame of the ship";
    EXPECT_EQ(boarder->hp, boarder->hpMax - 50) << "an enemy on the deck is carried, not mended";
    const Vec3 travelled = ship->Position() - kAt;
    // At 0.06 a frame, 60 frames cover 3.6 along a slightly curved course. A turn of 0.1 degrees a
    // frame adds up to about 6 degrees, whose sine is 0.104, hence the bound of 0.09 below.
    EXPECT_GT(travelled.z, 3) << "the ship has moved";
    EXPECT_GT(plat::math::RowVec3(ship->model.world, 2).x, 0.09f) << "and turned";
    for (Robot* r : {crew, boarder}) {
        const Vec3 spot = OnShip(r) - (r == crew ? crewSpot : boarderSpot);
        EXPECT_LT(std::fabs(spot.x) + std::fabs(spot.z), 0.05f) << "carried where it stood on the deck";
        EXPECT_NEAR(OnShip(r).y, kDeckHeight, 0.05f);
        EXPECT_EQ(r->groundState, 0);
    }
}

TEST_F(Deck, ARobotInTheAirAboveTheDeckIsNotCarriedButGetsTheDeckAsItsGround) {
    Robot* jumper = RobotAt(kAt + Vec3{0, kDeckHeight + 3, 6}, 0);
    jumper->groundState = 1;
    jumper->groundDistance = FLT_MAX;
    // The deck's motion is the step from previousWorld to the current matrix. Setting both by hand
    // makes it exactly 0.5 along z.
    ship->previousWorld = ship->model.world;
    ship->model.world.m[3][2] += 0.5f;
    const Vec3 before = jumper->Position();
    ship->HitByAttack(jumper);
    EXPECT_FLOAT_EQ(jumper->Position().z, before.z);
    EXPECT_NEAR(jumper->groundDistance, 3, 1e-3f);
    // The robot is still 3 above the deck, so it is groundState and not height that decides
    // whether it is carried. The distance is reset because a ground already found at 3 would
    // otherwise remain.
    jumper->groundState = 0;
    jumper->groundDistance = FLT_MAX;
    ship->HitByAttack(jumper);
    EXPECT_NEAR(jumper->Position().z, before.z + 0.5f, 1e-3f) << "on the ground it goes with the deck";
    // A nearer ground found first stays the robot's ground.
    jumper->groundDistance = 1;
    const Vec3 now = jumper->Position();
    // The deck is 3 below and so loses to the ground at 1. A robot whose ground is not the deck
    // stays behind even with groundState 0.
    ship->HitByAttack(jumper);
    EXPECT_FLOAT_EQ(jumper->Position().z, now.z);
    EXPECT_FLOAT_EQ(jumper->groundDistance, 1);
}

// The deck test starts from the hit mesh's bounding sphere where the body node places it: with a hit mesh far
// from the node's origin, a robot over it is found, turned with the ship.
TEST_F(Deck, TheDeckTestTakesTheHitMeshsSphereWhereTheBodyNodePlacesIt) {
    Mesh offset;
    // The box spans 40 to 60 on x, far from the ship's origin, and its top lies at deck height,
    // which the expected distance of 0.05 depends on.
    ASSERT_TRUE(worldtest::LoadBoxes(&offset, {{40, -1, -5, 60, 2, 5}}));
    ship->hitMesh = &offset;
    // At 90 degrees the box's centre swings from 50 along x to 50 along negative z, so a sphere
    // that was moved but not turned with the ship would miss the robot.
    for (const float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        ship->model.world =
            plat::math::MatrixRotationY(yaw * 0.017453292f) * plat::math::MatrixTranslation(kAt.x, kAt.y, kAt.z);
        ship->model.UpdatePose();
        // Equal matrices mean the deck has not moved, so the robot is measured where it was
        // placed.
        ship->previousWorld = ship->model.world;
        const Vec3 over = plat::math::TransformCoord({50, kDeckHeight, 0}, ship->model.world);
        attacker->lowerModel.world = plat::math::MatrixTranslation(over.x, over.y + 0.05f, over.z);
        attacker->groundDistance = FLT_MAX;
        attacker->groundState = 0;
        ship->HitByAttack(attacker);
        EXPECT_NEAR(attacker->groundDistance, 0.05f, 1e-3f);
    }
    // The mesh is local to this test while the ship outlives it, so the pointer must be dropped
    // before the mesh is destroyed.
    ship->hitMesh = nullptr;
}

TEST_F(Deck, ARobotAgainstTheHullsSideIsPushedOffIt) {
    Mesh box;
    ASSERT_TRUE(worldtest::LoadBoxes(&box, {{40, -1, -5, 60, 2, 5}}));
    ship->hitMesh = &box;
    struct Case {
        float x;    // the body centre's x in the ship's frame, against the box's face at 40
        float push; // along x
    };
    // The hull keeps the body's centre 0.7 off its face, at 39.3: from 39.5 it goes back 0.2, from
    // 40.2, already inside, 0.9. At 39.2 it is clear and stays.
    for (const Case& c : {Case{39.5f, -0.2f}, Case{39.2f, 0}, Case{40.2f, -0.9f}}) {
        SCOPED_TRACE(c.x);
        attacker->lowerModel.world = plat::math::MatrixTranslation(kAt.x + c.x, kAt.y - 3, kAt.z);
        // The side test goes by the body node, set here within the box's height, while the push
        // moves the lower model. That model stands 3 below the ship's origin, under the box, so no
        // deck is found beneath it.
        attacker->lowerBodyNode->world = plat::math::MatrixTranslation(kAt.x + c.x, kAt.y + 0.5f, kAt.z);
        attacker->groundDistance = FLT_MAX;
        ship->HitByAttack(attacker);
        EXPECT_NEAR(attacker->Position().x, kAt.x + c.x + c.push, 2e-3f);
        EXPECT_FLOAT_EQ(attacker->groundDistance, FLT_MAX) << "no deck below";
    }
    ship->hitMesh = nullptr;
}

} // namespace
} // namespace shiptest
