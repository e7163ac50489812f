// Lockstep: a battle in which every shot class is fired, run in two processes (the second with its heap shifted),
// folds the same state digest every frame.
#include "shots_fixture.h"

#include "client/engine/app/random.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/shots/continuous_beams.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/shots/missiles.h"
#include "client/world/effects/sprite_streaks.h"
#include "client/world/state_hash.h"
#include "client/world/shots/field_blasts.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace shotstest {
namespace {

// Runs this test binary twice as a child process and compares what the two runs print. The parent
// test starts each child with this variable set and a filter that selects the printing test. That
// test stages the battle, prints a digest line per frame and ends with one "seen" line of tallies.
// The parent checks the tallies first, to know the battle was eventful, then the digests frame by
// frame. The variable's value picks the mode: "shift" moves the heap, and another value only
// enables the printing.
constexpr char kChildVariable[] = "SHOTS_DIGEST_CHILD";
constexpr int kFrames = 360;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Each object's digest is seeded with the hash so far, so the order of objects within a list
// counts as well as their state. Objects marked removed but still linked are passed over.
uint64_t FoldDigests(BattleScene& s) {
    uint64_t h = kStateHashSeed;
    for (WorldObjectList* list : {&s.attackObjects, &s.effects, &s.fieldObjects})
        for (WorldObject* o = list->First(); !list->IsEnd(o); o = o->next)
            h = o->removed ? h : o->Digest(h);
    // RandomNextDraws() goes in last, so a difference there shows even while the objects still
    // agree.
    return HashValue(h, RandomNextDraws());
}

class DigestBattle : public WallTest {
protected:
    // Launches are staggered over frames 0, 5, 10 and 15, so later shots join a battle already
    // under way; other frames launch nothing. The units must be set before the first call.
    void Fire(int frame) {
        WorldObjectList& a = scene->attackObjects;
        const Mat4 fromA = plat::math::MatrixRotationY(90 * plat::math::kDegToRad) * shotstest::At(At(2, 1.5f, 15));
        // With row vectors the left factor applies first: the shot is pitched about its own x
        // axis, then turned toward +x and moved to the muzzle point.
        const Mat4 up = plat::math::MatrixRotationX(-50 * plat::math::kDegToRad) * fromA;
        switch (frame) {
        case 0:
            a.Create<BeamShot>(1)->Launch(fromA, 0.2f, 8, 1.2f, 2, 1, nullptr, kWhite, unitA, unitB, 30, 10, 0.1f, 2,
                                          10, 1, 1, 60);
            a.Create<JitterBeamShot>(1)->Launch(fromA, 0.2f, 8, 1.0f, 0, 1, nullptr, kWhite, unitA, unitC, 30, 10, 0.1f,
                                                2, 10, 1, 1, 60);
            a.Create<CurvingBeamShot>(1)->Launch(up, 0.2f, 8, 0.8f, 10, 1, nullptr, kWhite, unitA, unitB, 30, 10, 0.1f,
                                                 2, 10, 1, 1, 60);
            a.Create<BurstBeamShot>(1)->Launch(fromA, 0.2f, 8, 0.3f, 0, 1, nullptr, kWhite, unitA, nullptr, 30, 10,
                                               0.1f, 0, 10, 1, 1, 90);
            break;
        case 5:
            a.Create<ContinuousBeam>(1)->Launch(fromA, 0.3f, 200, 1, 0, 1, nullptr, kWhite, unitA, unitB, 5, 5, 0.1f, 2,
                                                6, 200, 1, 150, 0);
            // The closing 0 is the flag that would end the beam when its owner is hit, so unitA
            // being struck does not cut either beam short.
            a.Create<ContinuousBeam2>(1)->Launch(up, 0.3f, 200, 1, 0, 1, nullptr, kWhite, unitA, unitB, 5, 5, 0.1f, 0,
                                                 6, 200, 1, 150, 0);
            break;
        case 10: {
            HomingMissile* h = a.Create<HomingMissile>(1);
            h->LaunchMesh(up, 0.2f, 30, 0.5f, 4, 0, nullptr, kWhite, unitA, unitB, 50, 10, 0.2f, 0, 10, 1, 1, 200, 5,
                          nullptr, 0);
            SplittingMissile* s = a.Create<SplittingMissile>(1);
            s->LaunchMesh(plat::math::MatrixRotationX(-85 * plat::math::kDegToRad) * fromA, 0.2f, 30, 0.3f, 0, 0,
                          nullptr, kWhite, unitA, unitB, 50, 10, 0.2f, 0, 10, 1, 1, 0, 5, nullptr, 0);
            // The parent test wants at least 10 HomingMissile objects alive at once, while this
            // function creates just one directly, so the swarm has to come from this split.
            s->SetChild(nullptr, 10);
            DropLaunchMissile* d = a.Create<DropLaunchMissile>(1);
            d->LaunchMesh(fromA, 0.2f, 30, 0.2f, 2, 0, nullptr, kWhite, unitA, unitB, 80, 10, 0.2f, 0, 10, 1, 1, 0, 5,
                          nullptr, 0);
            d->SetDropVelocity({0, 0.1f, 0.02f});
            SmokeTrailMissile* t = a.Create<SmokeTrailMissile>(1);
            t->LaunchMesh(up, 0.2f, 30, 0.2f, 2, 0, nullptr, kWhite, unitA, unitC, 80, 10, 0.2f, 0, 10, 1, 1, 0, 5,
                          nullptr, 0);
            t->SetDropVelocity({0, 0.05f, 0});
            break;
        }
        case 15:
            a.Create<MissilePod>(1)->Launch(fromA, 0.4f, 200, 0.7f, 3, 1, nullptr, kWhite, unitA, unitB, 10, 5, 0, 3, 5,
                                            200, 1, 200, 0, nullptr, 1);
            scene->effects.Create<LaserCharge>(1)->Launch(At(20, 8, 15), 0.3f, {0, 0, 0}, 1, nullptr, kWhite, unitA, 0,
                                                          1, 1);
            scene->effects.Create<MagicCircle>(1)->Launch(At(4, 4, 15), 0.5f, 1, nullptr, kWhite, unitA, nullptr, 3, 2,
                                                          1, 1);
            break;
        default:
            break;
        }
    }

    // unitA owns everything launched here. unitB reflects and unitC blocks, which is what produces
    // the reflections and curls that the parent test requires.
    TestRobot* unitA = nullptr;
    TestRobot* unitB = nullptr;
    TestRobot* unitC = nullptr;
};

// Run only as the child of the test below: prints the digest of every frame.
TEST_F(DigestBattle, PrintsTheDigestOfEveryFrame) {
    // In an ordinary run of the whole suite the variable is unset, so this test skips itself.
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by TwoProcessesFoldTheSameDigests";
    // The second process shifts its heap, so that any decision taken on addresses shows.
    std::vector<std::unique_ptr<char[]>> ballast;
    if (std::string(std::getenv(kChildVariable)) == "shift")
        for (int i = 1; i < 200; ++i)
            ballast.emplace_back(new char[size_t(i * 37)]);
    // Both children must draw the same random sequence, so the seed is set before any unit or shot
    // exists.
    RandomSeed(20240607);
    unitA = AddRobot(At(1, 0, 15), 1);
    unitA->lockTarget = unitB = AddRobot(At(8.5f, 1, 15), 2);
    unitC = AddRobot(At(5, 1.5f, 15), 3);
    unitB->answer = Answer::kReflect;
    unitC->answer = Answer::kBlock;
    // A reflected shot flies at the reflector's own target, so this sends unitB's reflections back
    // at unitA.
    unitB->lockTarget = unitA;
    int reflections = 0, curls = 0, children = 0, blasts = 0, charged = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        Fire(frame);
        Frame();
        std::printf("digest %d %016llx\n", frame, static_cast<unsigned long long>(FoldDigests(*scene)));
        // Pods are launched with unitA as owner, so one owned by unitB has been reflected. It is
        // counted again in every frame it lives, making this a sum over frames; the other tallies
        // are peaks.
        for (const MissilePod* p : AllOf<MissilePod>(scene->attackObjects))
            reflections += p->owner == unitB ? 1 : 0;
        curls = std::max(curls, CountOf<CurlStreak>(scene->attackObjects));
        children = std::max(children, CountOf<HomingMissile>(scene->attackObjects));
        blasts = std::max(blasts, CountOf<BlastArea>(scene->fieldObjects));
        charged = std::max(charged, CountOf<BeamShot>(scene->attackObjects));
    }
    // What the battle went through: a reflection stream, curls off a block, the swarm, a damaging blast, shots.
    std::printf("seen %d %d %d %d %d\n", reflections, curls, children, blasts, charged);
    ClearWorld();
}

// Returns the child's "digest" and "seen" lines in printed order, or nothing if the child could
// not be started.
std::vector<std::string> ChildDigests(const char* mode) {
    char self[4096] = {};
    // readlink adds no terminator, so the path's length is taken from n.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    const std::string command = std::string(kChildVariable) + "=" + mode + " '" + std::string(self, size_t(n)) +
                                "' --gtest_filter=DigestBattle.PrintsTheDigestOfEveryFrame 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[256];
    // The child's output also holds the test framework's own lines; the prefix check drops them.
    while (std::fgets(line, sizeof line, pipe))
        if (std::string(line).rfind("digest ", 0) == 0 || std::string(line).rfind("seen ", 0) == 0)
            lines.emplace_back(line);
    pclose(pipe);
    return lines;
}

TEST(ShotDigests, TwoProcessesFoldTheSameDigests) {
    std::vector<std::string> first = ChildDigests("plain");
    std::vector<std::string> second = ChildDigests("shift");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.back(), second.back());
    int reflections = 0, curls = 0, children = 0, blasts = 0, shots = 0;
    // A child that stopped early would end on a "digest" line, which yields no numbers here and
    // fails the test.
    ASSERT_EQ(
        std::sscanf(first.back().c_str(), "seen %d %d %d %d %d", &reflections, &curls, &children, &blasts, &shots), 5);
    // Without these bounds, two equally uneventful battles would agree and prove nothing.
    EXPECT_GT(reflections, 0);
    EXPECT_GT(curls, 0);
    EXPECT_GE(children, 10);
    EXPECT_GT(blasts, 0);
    EXPECT_GT(shots, 0);
    // With the "seen" line gone, index i in the loop below is the frame number, and the first
    // mismatch names the frame where the runs parted.
    first.pop_back();
    second.pop_back();
    ASSERT_EQ(first.size(), size_t(kFrames));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "frame " << i;
    EXPECT_NE(first.front(), first.back());
}

} // namespace
} // namespace shotstest
