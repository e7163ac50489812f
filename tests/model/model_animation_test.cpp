// The animation clock, its events and the cross-fade of PlayAnimation, and the pose of a two-node model
// checked against matrices worked out by hand.
#include "platform/math/matrix.h"
#include "sample_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace modeltest;
using plat::math::Matrix;

namespace {

constexpr float c45 = 0.70710678f;

// Root and one child; animation 0 has two keys: the root turns 90 degrees about y while moving to x = 2, the
// child stays one up and turns 90 degrees about z.
class TwoNodeModel : public ::testing::Test {
protected:
    void SetUp() override {
        root = model.CreateRootNode();
        child = root->AddChild();
        ASSERT_EQ(model.AllocateAnimation(0, 2), 1);
        Record(0, {Matrix(), Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1})});
        Record(1, {Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1}),
                   Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1})});
        model.world = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1});
    }
    void TearDown() override { model.Release(); }
    void Record(int key, const std::vector<Matrix>& poses) {
        std::vector<uint8_t> bytes;
        AppendHodMotion(&bytes, poses);
        HodMemorySource source(bytes.data(), bytes.size());
        ASSERT_EQ(model.ReadHodMotion(source, 0, key), 1);
    }
    void Activate(int track, int animation, float frame, float weight, int loop = 0) {
        AnimationTrack& t = model.tracks[track];
        t.active = 1;
        t.animation = animation;
        t.frame = frame;
        t.weight = weight;
        t.loop = loop;
    }
    Model model;
    ModelNode* root = nullptr;
    ModelNode* child = nullptr;
};

TEST_F(TwoNodeModel, OneTrackHalfwayMatchesHandComputedMatrices) {
    Activate(2, 0, 0.5f, 1);
    model.UpdatePose();
    // Root: 45 degrees about y at x = 1, then the model's move to z = 5.
    ExpectMatrix(root->local, Rows({c45, 0, -c45, 0, 0, 1, 0, 0, c45, 0, c45, 0, 1, 0, 0, 1}));
    ExpectMatrix(root->world, Rows({c45, 0, -c45, 0, 0, 1, 0, 0, c45, 0, c45, 0, 1, 0, 5, 1}));
    // Child: 45 degrees about z one up, carried by the root: rows of Rz(45) x Ry(45), position (0,1,0) x root.
    ExpectMatrix(child->local, Rows({c45, c45, 0, 0, -c45, c45, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}));
    ExpectMatrix(child->world, Rows({0.5f, c45, -0.5f, 0, -0.5f, c45, 0.5f, 0, c45, 0, c45, 0, 1, 1, 5, 1}));
}

TEST_F(TwoNodeModel, SecondTrackBlendsInByItsWeightAndWeightsAreNormalisedAfterwards) {
    Activate(0, 0, 0, 0.5f);
    Activate(3, 0, 1, 0.25f);
    model.UpdatePose();
    ASSERT_EQ(model.poseCount, 2);
    // A quarter of the way from key 0 to key 1: 22.5 degrees about y, x = 0.5.
    const float c = std::cos(0.39269908f), s = std::sin(0.39269908f);
    ExpectMatrix(root->local, Rows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.5f, 0, 0, 1}));
    // The tracks by number (0 and 1) are scaled by 1 / 0.75; the blend above used the weights as they were.
    EXPECT_FLOAT_EQ(model.tracks[0].weight, 0.5f / 0.75f);
    EXPECT_FLOAT_EQ(model.tracks[1].weight, 0);
    EXPECT_FLOAT_EQ(model.tracks[3].weight, 0.25f);
}

TEST_F(TwoNodeModel, FurtherTracksBlendInOneAfterAnotherByTheirOwnWeights) {
    // The first entry is taken whole whatever its weight; then 45 degrees and x = 1 halfway to track 3's key 1,
    // then halfway again to track 6's: 67.5 degrees about y and x = 1.5 (a weighted average of the three gives 45).
    Activate(0, 0, 0, 1);
    Activate(3, 0, 1, 0.5f);
    Activate(6, 0, 1, 0.5f);
    model.UpdatePose();
    ASSERT_EQ(model.poseCount, 3);
    const float c = std::cos(1.17809725f), s = std::sin(1.17809725f);
    ExpectMatrix(root->local, Rows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 1.5f, 0, 0, 1}));
    ExpectMatrix(root->world, Rows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 1.5f, 0, 5, 1}));
}

TEST_F(TwoNodeModel, NoActiveTrackChainsTheLocalMatrices) {
    child->local = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1});
    model.UpdatePose();
    ExpectMatrix(root->world, model.world);
    ExpectMatrix(child->world, Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 5, 1}));
    model.world.m[3][1] = 2;
    model.UpdateWorld();
    EXPECT_FLOAT_EQ(child->world.m[3][1], 2);
}

TEST_F(TwoNodeModel, StaticNodesKeepTheirLocalAndSkippedSubtreesAreLeftAlone) {
    Activate(0, 0, 1, 1);
    child->SetAnimationMode(kNodeStatic);
    child->local = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 4, 0, 1});
    model.UpdatePose();
    EXPECT_FLOAT_EQ(child->local.m[3][1], 4);
    // (0, 4, 0) through the root's key 1 (x -> -z, z -> x, at x = 2) and the model's z = 5.
    ExpectMatrix(child->world, Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 4, 5, 1}));

    root->SetAnimationMode(kNodeSkipped);
    const Matrix marker = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    root->world = child->world = marker;
    const Matrix local = root->local;
    model.tracks[0].frame = 0;
    model.UpdatePose();
    model.UpdateWorld();
    ExpectMatrix(root->local, local);
    ExpectMatrix(root->world, marker);
    ExpectMatrix(child->world, marker);
}

TEST_F(TwoNodeModel, FramesPastTheKeysTakeKeyFrameMinusCountAndOnlyWhatStaysOutsideIsHeld) {
    model.AllocateAnimation(1, 4);
    struct Case {
        float frame;
        int loop;
        int a, b;
        float fraction;
    } cases[] = {
        {2.25f, 0, 2, 3, 0.25f},
        {3.5f, 0, 3, 3, 0},    // the last key has no successor
        {4.0f, 1, 0, 1, 0},    // at the key count: key d - n
        {5.5f, 1, 1, 2, 0.5f}, // past it, looping or not
        {5.5f, 0, 1, 2, 0.5f},
        {7.5f, 0, 3, 3, 0}, // d - n is the last key
        {8.5f, 1, 3, 3, 0}, // one more would index past the keys: held at the end
        {1000.5f, 1, 3, 3, 0},
        {-0.5f, 1, 0, 1, 0}, // before the first key: held at the start
        {-1.5f, 0, 0, 1, 0},
        {1e30f, 1, 3, 3, 0},
        {std::numeric_limits<float>::quiet_NaN(), 1, 0, 1, 0},
        {std::numeric_limits<float>::infinity(), 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " loop " << c.loop);
        Activate(0, 1, c.frame, 1, c.loop);
        model.UpdatePose();
        ASSERT_EQ(model.poseCount, 1);
        EXPECT_EQ(model.pose[0].keyA, c.a);
        EXPECT_EQ(model.pose[0].keyB, c.b);
        EXPECT_FLOAT_EQ(model.pose[0].fraction, c.fraction);
    }
}

TEST_F(TwoNodeModel, NodeWorldUpdateKeepsTheNodeAndCarriesItsChildren) {
    Activate(2, 0, 0.0f, 1);
    model.UpdatePose();
    const Matrix bent = Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    root->world = bent;
    ModelNode* grandchild = child->AddChild();
    grandchild->local = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1});
    model.UpdateNodeWorld(root);
    ExpectMatrix(root->world, bent);
    // The child sits one up in the root's frame: (0, 1, 0) turned by the bend is (-1, 0, 0).
    ExpectMatrix(child->world, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 4, 5, 1}));
    ExpectMatrix(grandchild->world, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 6, 5, 1}));
    model.UpdateNodeWorld(nullptr);
}

TEST_F(TwoNodeModel, AnimationsWithoutKeysContributeNothing) {
    const Matrix local = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 8, 1});
    root->local = local;
    Activate(1, 7, 0.5f, 1);   // never allocated
    Activate(4, 250, 0.5f, 1); // no such animation
    model.UpdatePose();
    EXPECT_EQ(model.poseCount, 0);
    ExpectMatrix(root->local, local);
    Activate(2, 0, 0.5f, 1);
    model.UpdatePose();
    EXPECT_EQ(model.poseCount, 1);
    EXPECT_EQ(model.pose[0].animation, 0);
}

TEST_F(TwoNodeModel, NodesWithFewerKeysThanTheRootUseTheirLastOrStay) {
    ModelNode* late = child->AddChild();
    late->local = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 6, 0, 1});
    Activate(0, 0, 0.5f, 1);
    model.UpdatePose();
    EXPECT_FLOAT_EQ(late->local.m[3][1], 6);
    late->AllocateKeys(0, 1);
    model.UpdatePose();
    ExpectMatrix(late->local, Matrix());
}

// --- the clock and its events ---

float Rebase(Model& model) {
    // The robots' relative event clock: pending times count from the present frame.
    for (ModelEvent* e = model.events.First(); !model.events.IsEnd(e); e = e->next)
        e->startTime -= model.clock;
    model.clock = 0;
    return 0;
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.CreateRootNode()->AddChild();
        ASSERT_EQ(model.AllocateAnimation(0, 11), 1);
        ASSERT_EQ(model.AllocateAnimation(1, 11), 1);
        ASSERT_EQ(model.AllocateAnimation(2, 1), 1);
    }
    void TearDown() override { model.Release(); }
    void Step() {
        Rebase(model);
        model.AdvanceAnimation(1.0f);
    }
    Model model;
};

TEST_F(ClockTest, PlayAnimationRotatesThroughTracksOneTwoThreeZero) {
    const int expected[] = {1, 2, 3, 0, 1};
    int previous = 0;
    for (int want : expected) {
        model.PlayAnimation(0, 0, 0, 1, 1, 0, 0);
        EXPECT_EQ(model.currentTrack, want);
        EXPECT_EQ(model.previousTrack, previous);
        EXPECT_EQ(model.tracks[want].keyCount, 11);
        previous = want;
    }
}

TEST_F(ClockTest, TenFrameFadeCrossesWeightsAndDeactivatesTheOldTrackOnTime) {
    model.PlayAnimation(0, 0, 0, 1, 1, 0, 1);
    Step();
    ASSERT_EQ(model.tracks[1].active, 1);
    ASSERT_FLOAT_EQ(model.tracks[1].weight, 1);
    model.PlayAnimation(1, 0, 10, 0.5f, 1, 3, 1);
    EXPECT_EQ(model.tracks[2].animation, 1);
    EXPECT_FLOAT_EQ(model.tracks[2].speed, 0.5f);
    EXPECT_FLOAT_EQ(model.tracks[2].frame, 3);
    for (int k = 1; k <= 10; ++k) {
        Step();
        SCOPED_TRACE(k);
        EXPECT_EQ(model.tracks[2].active, 1);
        EXPECT_NEAR(model.tracks[2].weight, k / 10.0f, 1e-6f);
        EXPECT_NEAR(model.tracks[1].weight, 1 - k / 10.0f, 1e-6f);
        EXPECT_EQ(model.tracks[1].active, k < 10 ? 1 : 0);
    }
    EXPECT_EQ(model.events.Count(), 0);
}

TEST_F(ClockTest, LoopingElevenKeysGoesOnFromTheStartAndNonLoopingHolds) {
    AnimationTrack& t = model.tracks[5];
    t.active = 1;
    t.animation = 0;
    t.speed = 1;
    t.frame = 9.3f;
    t.loop = 1;
    model.AdvanceAnimation(1);
    EXPECT_NEAR(t.frame, 0.3f, 1e-5f);
    t.frame = 8.9f; // just short of the last key: no wrap
    model.AdvanceAnimation(1);
    EXPECT_NEAR(t.frame, 9.9f, 1e-5f);
    t.frame = 9.0f; // exactly on it
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(t.frame, 0);
    t.frame = 9.3f;
    t.loop = 0;
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(t.frame, 10);
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(t.frame, 10);
    // One wrap per advance, whatever the step: the key choice of the pose takes what lies past the end.
    t.loop = 1;
    t.frame = 0;
    t.speed = 37;
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(t.frame, 27);
    // Played backwards a frame is left below the keys.
    t.speed = -1;
    t.frame = 0.5f;
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(t.frame, -0.5f);
    // One key: the frame stays.
    t.animation = 2;
    t.frame = 0.5f;
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(t.frame, 0.5f);
    EXPECT_FLOAT_EQ(model.clock, 8);
}

TEST_F(ClockTest, ReplaceTrackSwitchesAtOnceWithoutEvents) {
    model.PlayAnimation(0, 0, 10, 1, 1, 0, 1);
    const int events = model.events.Count();
    model.ReplaceTrack(1, 3, 0.25f, 0.5f, 4.5f, 1, 1);
    EXPECT_EQ(model.previousTrack, 1);
    EXPECT_EQ(model.currentTrack, 3);
    const AnimationTrack& t = model.tracks[3];
    EXPECT_EQ(t.animation, 1);
    EXPECT_EQ(t.keyCount, 11);
    EXPECT_FLOAT_EQ(t.speed, 0.25f);
    EXPECT_FLOAT_EQ(t.weight, 0.5f);
    EXPECT_FLOAT_EQ(t.frame, 4.5f);
    EXPECT_EQ(t.loop, 1);
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(model.events.Count(), events);
    // The six tracks beyond the rotation are the callers' too; a track outside them changes nothing.
    model.ReplaceTrack(2, 6, 1, 1, 0, 0, 0);
    EXPECT_EQ(model.currentTrack, 6);
    EXPECT_EQ(model.tracks[6].keyCount, 1);
    model.ReplaceTrack(0, 7, 1, 1, 0, 0, 1);
    model.ReplaceTrack(0, -1, 1, 1, 0, 0, 1);
    EXPECT_EQ(model.currentTrack, 6);
    EXPECT_EQ(model.previousTrack, 3);
}

TEST_F(ClockTest, RampWithoutDurationSetsItsValueAtOnceAndIsErased) {
    model.PlayAnimation(0, 0, 0, 2, 0.75f, 0, 0);
    Step();
    EXPECT_EQ(model.tracks[1].active, 1);
    EXPECT_FLOAT_EQ(model.tracks[1].weight, 0.75f);
    EXPECT_EQ(model.tracks[0].active, 0);
    EXPECT_EQ(model.events.Count(), 0);
}

ModelEvent* AddEvent(Model& model, int type, int track, float time, float target, int value = 0) {
    ModelEvent* e = model.events.Create(1);
    e->type = type;
    e->track = track;
    e->startTime = time;
    e->target = target;
    e->value = value;
    return e;
}

TEST_F(ClockTest, DueEventsRunInOrderAndTheRestWait) {
    AddEvent(model, kEventSetFrame, 4, 0, 5);
    AddEvent(model, kEventSetFrame, 4, 2, 9);
    AddEvent(model, kEventSetFrame, 4, 0, 7);
    AddEvent(model, 9, 4, 0, 1);                  // unknown types are left alone
    AddEvent(model, kEventSetActive, 6, 1, 0, 1); // due at clock 1
    ModelEvent* ramp = AddEvent(model, kEventRampSpeed, 4, 0, 3);
    ramp->startValue = 1;
    ramp->duration = 4;
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(model.tracks[4].frame, 7);
    EXPECT_FLOAT_EQ(model.tracks[4].speed, 1);
    EXPECT_EQ(model.tracks[6].active, 0);
    EXPECT_EQ(model.events.Count(), 4);
    model.AdvanceAnimation(1);
    EXPECT_EQ(model.tracks[6].active, 1);
    EXPECT_FLOAT_EQ(model.tracks[4].speed, 1.5f);
    model.AdvanceAnimation(1);
    EXPECT_FLOAT_EQ(model.tracks[4].frame, 9);
    EXPECT_EQ(model.events.Count(), 2);
    model.CancelTrackEvents(4);
    EXPECT_EQ(model.events.Count(), 0);
}

TEST_F(ClockTest, NewAnimationTurnsOtherTracksPendingChangesIntoFadeOuts) {
    model.tracks[5].weight = 0.6f;
    ModelEvent* activation = AddEvent(model, kEventSetActive, 6, 50, 0, 1);
    ModelEvent* ramp = AddEvent(model, kEventRampWeight, 5, 40, 1);
    ramp->startValue = 0.2f;
    ramp->duration = 20;
    AddEvent(model, kEventSetFrame, 0, 30, 2); // previous track: cancelled
    AddEvent(model, kEventSetFrame, 1, 30, 2); // new track: cancelled
    model.PlayAnimation(0, 0, 10, 1, 1, 0, 0);
    EXPECT_EQ(activation->value, 0);
    EXPECT_FLOAT_EQ(ramp->target, 0);
    EXPECT_FLOAT_EQ(ramp->startValue, 0.6f);
    EXPECT_FLOAT_EQ(ramp->startTime, 0);
    EXPECT_FLOAT_EQ(ramp->duration, 5);
    // The two survivors, then the four new events in creation order.
    int types[6], tracks[6], n = 0;
    for (ModelEvent* e = model.events.First(); !model.events.IsEnd(e) && n < 6; e = e->next, ++n) {
        types[n] = e->type;
        tracks[n] = e->track;
    }
    ASSERT_EQ(model.events.Count(), 6);
    const int wantTypes[] = {kEventSetActive,  kEventRampWeight, kEventSetActive,
                             kEventRampWeight, kEventSetActive,  kEventRampWeight};
    const int wantTracks[] = {6, 5, 0, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(types[i], wantTypes[i]) << i;
        EXPECT_EQ(tracks[i], wantTracks[i]) << i;
    }
}

} // namespace
