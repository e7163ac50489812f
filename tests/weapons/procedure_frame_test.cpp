// The frame every weapon procedure shares: the 20-degree re-aim and its turn rate, the blocked aim, the sound heard
// within 100 units of the camera, the energy paid whole or not at all, and the words that refuse a procedure
// before it pays or draws.
#include "weapons_fixture.h"

#include "support/random_draws.h"

#include "client/engine/sound/sound_manager.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/shots/continuous_beams.h"

#include <algorithm>
#include <cmath>

namespace weaponstest {
namespace {

// SetUp puts weapon point 0 here, and these tests place targets and the camera relative to it, so
// an offset in a test is the distance the procedure works with.
const Vec3 kMuzzle{100, 2, 100};

class ProcedureFrame : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        shooter = Shooter("KD-08_2");
        PlacePoint(shooter, 0, kMuzzle);
    }
    // A target d units from the muzzle, turned from straight ahead by the angle about the vertical.
    Target* TargetAt(float degrees, float d) {
        // Sine goes to x and cosine to z, so 0 degrees is straight down +z, the way the weapon
        // point faces. For 19 degrees and 50 units the target stands about 16.3 to the side and
        // 47.3 ahead, at muzzle height.
        const float a = degrees * plat::math::kDegToRad;
        Target* t = AddTarget(kMuzzle + Vec3{std::sin(a) * d, 0, std::cos(a) * d});
        shooter->lockTarget = t;
        return t;
    }
    // Fires procedure 1 from point 0 at a cost of 10. The result is null unless exactly one beam
    // is in the world, so a test that fires in a loop has to clear the world before each call.
    BeamShot* FireBeam() {
        Fire(shooter, 1, Words({0, 10}));
        const std::vector<BeamShot*> shots = AllOf<BeamShot>(scene->attackObjects);
        return shots.size() == 1 ? shots[0] : nullptr;
    }
    Robot* shooter = nullptr;
};

TEST_F(ProcedureFrame, TheShotTurnsOntoATargetWithinTwentyDegreesOnly) {
    struct Case {
        float degrees;
        bool turned;
    };
    // One degree to either side of the 20-degree limit; the limit itself is not tested.
    for (const Case c : {Case{19, true}, Case{21, false}}) {
        ClearWorld();
        Target* t = TargetAt(c.degrees, 50);
        BeamShot* shot = FireBeam();
        ASSERT_TRUE(shot) << c.degrees;
        const Vec3 toTarget = plat::math::Normalize(At(t->pose) - kMuzzle);
        const Vec3 along = c.turned ? toTarget : Vec3{0, 0, 1};
        // A dot product above 0.99999 allows about a quarter of a degree, so a shot left at +z
        // would fail the 19-degree case, where the product is about 0.946.
        EXPECT_GT(plat::math::Dot(Forward(shot->trail.world), along), 0.99999f) << c.degrees;
        EXPECT_EQ(At(shot->trail.world).z, kMuzzle.z) << "the muzzle point stays";
        // Beyond the cone it still carries the target and a turn rate to home with.
        EXPECT_EQ(shot->target, t) << c.degrees;
        EXPECT_FLOAT_EQ(shot->turnRate, 0.175f) << c.degrees;
    }
}

TEST_F(ProcedureFrame, TheTurnRateFallsWithDistanceToNoneAtAHundredUnits) {
    struct Case {
        float distance;
        float turnRate;
    };
    // The rate is 0.35 x (1 - distance / 100): 0.175 at 50 units and 0.0035 at 99. At 150 the
    // formula would go negative, so the last case checks that the rate stops at 0.
    for (const Case c : {Case{50, 0.175f}, Case{99, 0.0035f}, Case{100, 0}, Case{150, 0}}) {
        ClearWorld();
        TargetAt(0, c.distance);
        BeamShot* shot = FireBeam();
        ASSERT_TRUE(shot);
        // An absolute tolerance, because at 99 units the rate comes from the difference of two
        // nearly equal numbers and its relative rounding error grows.
        EXPECT_NEAR(shot->turnRate, c.turnRate, 1e-6f) << c.distance;
    }
}

TEST_F(ProcedureFrame, ABlockedAimFiresAlongTheWeaponPointWithoutATarget) {
    TargetAt(10, 40);
    // The target is 10 degrees off and 40 units away, which would otherwise give a turn and a rate
    // of 0.21, so this flag alone accounts for the straight shot without a target.
    shooter->aimLimited = 1;
    BeamShot* shot = FireBeam();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->target, nullptr);
    EXPECT_EQ(shot->turnRate, 0);
    EXPECT_GT(Forward(shot->trail.world).z, 0.99999f);
}

TEST_F(ProcedureFrame, WithoutALockTargetTheShotFliesStraight) {
    shooter->lockTarget = nullptr;
    BeamShot* shot = FireBeam();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->target, nullptr);
    EXPECT_EQ(shot->turnRate, 0);
}

class ProcedureSound : public ProcedureFrame {
protected:
    void SetUp() override {
        ProcedureFrame::SetUp();
        SoundManager& sm = GetSoundManager();
        ASSERT_EQ(sm.Init(nullptr), 1);
        // A single slot is enough: LoadShotSound and Played both work on slot 0, which has to
        // exist before either is called.
        sm.AllocateSounds(1);
    }
    void TearDown() override {
        GetSoundManager().Release();
        ProcedureFrame::TearDown();
    }
    // Slot 0 ("shot.wav") loaded afresh: none of its voices has played.
    void LoadShotSound() {
        // The environment variable GAME_DIR must be set, since the wave file is read from the
        // game's own Sound folder.
        const std::string shot = std::string(std::getenv("GAME_DIR")) + "/Sound/shot.wav";
        Sound* s = GetSoundManager().GetSound(0);
        // The first case leaves a played voice behind. Without this release Played would still
        // find it in the second case, which expects silence.
        s->Release();
        ASSERT_EQ(s->LoadWave(shot.c_str(), 1, 2), 1);
    }
    // Tells a played voice by its category, which differs from kNoSoundCategory once the voice has
    // been used. One such voice is enough, and it need not still be sounding.
    bool Played() {
        Sound* s = GetSoundManager().GetSound(0);
        for (SoundBuffer* b = s->buffers.First(); !s->buffers.IsEnd(b); b = b->next)
            if (b->category != kNoSoundCategory)
                return true;
        return false;
    }
};

TEST_F(ProcedureSound, TheShotIsHeardWithinAHundredUnitsOfTheCamera) {
    struct Case {
        float cameraX;
        bool heard;
    };
    // The limit is inclusive: at exactly 100 units the shot is heard, a hundredth of a unit
    // further it is not.
    for (const Case c : {Case{kMuzzle.x + 100, true}, Case{kMuzzle.x + 100.01f, false}}) {
        ClearWorld();
        LoadShotSound();
        ASSERT_FALSE(Played());
        // The camera shares the muzzle's height and depth, so the x offset is the whole distance.
        scene->camera.world = plat::math::MatrixTranslation(c.cameraX, kMuzzle.y, kMuzzle.z);
        ASSERT_TRUE(FireBeam());
        EXPECT_EQ(Played(), c.heard) << c.cameraX - kMuzzle.x;
    }
}

// A valid block for every procedure that pays energy, fired by KD-08_2 (points 0, 11 and 12, meshes 0-2).
struct Loaded {
    int number;
    ProcedureArgs args;
};
// Each block has 40 as its second word, the energy cost, so one pair of energy values, 39 and 40,
// tests every procedure in the list.
std::vector<Loaded> EnergyProcedures() {
    const ProcedureArgs shot = Words({0, 40});
    const ProcedureArgs meshed = Words({0, 40, 2});
    const ProcedureArgs pod = Words({0, 40, 20, 120, 60, 16, 200, 0, 0});
    std::vector<Loaded> out;
    for (int n : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 27})
        out.push_back({n, shot});
    for (int n : {10, 18, 19})
        out.push_back({n, meshed});
    for (int n : {24, 25, 28})
        out.push_back({n, pod});
    // Here the first word is point 11, the arm that flies off, and not the usual point 0.
    out.push_back({5, Words({11, 40, 0})});
    out.push_back({17, Words({0, 40, 30, 7})});
    out.push_back({26, Words({0, 40, 150})});
    out.push_back({29, Words({0, 40, 0, 12})});
    return out;
}

TEST_F(ProcedureFrame, EnergyBelowTheCostFiresNothingAndEnergyEqualToItFiresAndLeavesNone) {
    shooter->lockTarget = AddTarget(kMuzzle + Vec3{0, 0, 40});
    // At level 2 firing takes random draws for many of these procedures (three for number 1),
    // which gives the later check for zero draws something to catch.
    shooter->chargeLevel = 2;
    ::testing::internal::CaptureStderr();
    for (const Loaded& p : EnergyProcedures()) {
        ClearWorld();
        // Procedures 5 and 29 hide the part they launch, and a hidden part can refuse a later
        // procedure, so every point is shown again for each entry. Entries of the array may be
        // null.
        for (ModelNode* n : shooter->weaponPoints)
            if (n)
                n->SetHidden(0);
        shooter->energy = 39;
        testsupport::RandomDrawCounter draws;
        Fire(shooter, p.number, p.args);
        EXPECT_EQ(Objects(), 0) << p.number;
        EXPECT_EQ(draws.Draws(), 0u) << p.number;
        EXPECT_EQ(shooter->energy, 39) << p.number;
        shooter->energy = 40;
        Fire(shooter, p.number, p.args);
        EXPECT_GT(Objects(), 0) << p.number;
        EXPECT_EQ(shooter->energy, 0) << p.number;
    }
    ::testing::internal::GetCapturedStderr();
}

// The words that refuse a procedure, each at its bound and one past it.
TEST_F(ProcedureFrame, WordsOutOfRangeRefuseTheProcedureBeforeItPaysOrDraws) {
    shooter->lockTarget = AddTarget(kMuzzle + Vec3{0, 0, 40});
    shooter->chargeLevel = 2;
    // Point 29 exists only in this test: the bound of the point index.
    shooter->weaponPoints[29] = shooter->weaponPoints[0];
    // An index within the range but with no node behind it, so its rows test the missing node and
    // not the bound. The assertion below fails if the robot ever gains this point.
    const int noNode = 28;
    ASSERT_EQ(shooter->weaponPoints[noNode], nullptr);
    struct Case {
        int number;
        ProcedureArgs args;
        bool fires;
    };
    // Mesh word 19 fires and 20 does not; texture word 99 fires and 100 does not. Procedure 55
    // takes -1 as no texture in its third word, so -2 is the first value refused there, while its
    // fourth word already refuses -1.
    const std::vector<Case> cases = {
        {1, Words({29, 40}), true},
        {1, Words({30, 40}), false},
        {1, Words({-1, 40}), false},
        {1, Words({noNode, 40}), false},
        {58, Words({30, 10}), false},
        {55, Words({noNode, 100, 12, 13}), false},
        {57, Words({-1, 100, 0, 3, 20, 0, 0, 0, 0, 10}), false},
        {29, Words({0, 40, 0, 30}), false},
        {10, Words({0, 40, 19}), true},
        {10, Words({0, 40, 20}), false},
        {10, Words({0, 40, -1}), false},
        {18, Words({0, 40, 20}), false},
        {19, Words({0, 40, 20}), false},
        {5, Words({11, 40, 20}), false},
        {29, Words({0, 40, 20, 12}), false},
        {24, Words({0, 40, 20, 120, 60, 99, 200}), true},
        {24, Words({0, 40, 20, 120, 60, 100, 200}), false},
        {25, Words({0, 40, 20, 120, 60, -1, 200}), false},
        {28, Words({0, 40, 20, 120, 60, 100, 200}), false},
        {17, Words({0, 40, 30, 99}), true},
        {17, Words({0, 40, 30, 100}), false},
        {55, Words({0, 100, -1, 13}), true},
        {55, Words({0, 100, -2, 13}), false},
        {55, Words({0, 100, 100, 13}), false},
        {55, Words({0, 100, 12, -1}), false},
    };
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        ClearWorld();
        // Procedures 55 and 57 store the area they make in this array, and such a pointer must not
        // outlast the object that ClearWorld removes.
        for (WorldObject*& a : shooter->attached)
            a = nullptr;
        for (ModelNode* n : shooter->weaponPoints)
            if (n)
                n->SetHidden(0);
        // Far above the cost of 40, so a refusal can only come from the words.
        shooter->energy = 1000;
        testsupport::RandomDrawCounter draws;
        Fire(shooter, c.number, c.args);
        const std::string name = std::to_string(c.number) + " words " + std::to_string(c.args.words[0]) + "," +
                                 std::to_string(c.args.words[2]) + "," + std::to_string(c.args.words[3]) + "," +
                                 std::to_string(c.args.words[5]);
        EXPECT_EQ(Objects() > 0, c.fires) << name;
        if (!c.fires) {
            EXPECT_EQ(shooter->energy, 1000) << name;
            EXPECT_EQ(draws.Draws(), 0u) << name;
        }
    }
    ::testing::internal::GetCapturedStderr();
}

TEST_F(ProcedureFrame, NumbersWithoutAProcedureRunNothing) {
    // 30 and 59 come right after 29 and 58, the last numbers of the two groups fired by the other
    // tests.
    for (int n : {0, 30, 50, 59, 99}) {
        testsupport::RandomDrawCounter draws;
        Fire(shooter, n, Words({0, 40}));
        EXPECT_EQ(Objects(), 0) << n;
        EXPECT_EQ(draws.Draws(), 0u) << n;
        EXPECT_EQ(shooter->energy, 100000) << n;
    }
}

TEST_F(ProcedureFrame, TheForbiddenBeamWarnsOnceOnTheLogAndStillFires) {
    ::testing::internal::CaptureStderr();
    Fire(shooter, 17, Words({0, 10, 30, 7}));
    Fire(shooter, 17, Words({0, 10, 30, 7}));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The warning is written at most once a process (once in a test run on its own): a battle step never stops
    // for it.
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // The log is empty when an earlier test in the same process has already used up the warning,
    // so the text is checked only when there is some.
    if (!log.empty()) {
        EXPECT_NE(log.find("\xE3\x81\x93\xE3\x81\xAE\xE9\x96\xA2\xE6\x95\xB0"), std::string::npos) << log;
    }
    EXPECT_EQ(CountOf<ContinuousBeam>(scene->attackObjects), 2);
    for (ContinuousBeam* beam : AllOf<ContinuousBeam>(scene->attackObjects)) {
        // The third word is in hundredths, so 30 gives 0.3; the fourth word, 7, picks the effect
        // texture.
        EXPECT_FLOAT_EQ(beam->halfWidth, 0.3f);
        EXPECT_EQ(beam->endWithOwnerHit, 1);
        EXPECT_EQ(beam->trail.texture, &scene->effectTextures[7]);
    }
}

} // namespace
} // namespace weaponstest
