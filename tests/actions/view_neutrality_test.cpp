// Which unit the camera follows, the camera mode (outside the title demo), the free camera and the window size
// are looks: two battles of generated robots on the same scripted controls, one watched from a single unit and
// one whose view keeps changing, must leave every robot in the same state frame by frame, take the same battle
// random draws and hand out the same world serials. The script makes every body state occur.
#include "generated_battle.h"

#include "client/engine/app/random.h"
#include "client/world/state_hash.h"

#include <set>
#include <vector>

namespace actiontest {
namespace {

struct Step {
    int32_t frames;
    uint8_t direction;
    std::vector<int> buttons;
};
using Move = std::vector<Step>;

const std::vector<Move>& Moves() {
    // Each move starts from the ground: the moves that fly end with time to land. (The jump, release, jump of
    // a boost dash must fit in 20 frames.)
    static const std::vector<Move> moves = {
        {{20, 8, {}}},                                                             // walk
        {{1, 6, {}}, {2, 5, {}}, {1, 6, {}}, {25, 6, {}}, {10, 5, {}}},            // step right
        {{14, 5, {kButtonJump}}, {2, 5, {}}, {40, 8, {kButtonJump}}, {80, 5, {}}}, // jump, boost dash
        {{14, 5, {kButtonJump}},
         {2, 5, {}},
         {12, 8, {kButtonJump}}, // into free flight
         {8, 8, {kButtonJump, kButtonGuard}},
         {20, 8, {kButtonJump}},
         {4, 8, {kButtonJump, kButtonShot}},
         {20, 8, {kButtonJump}},
         {80, 5, {}}},
        {{2, 8, {}}, {1, 8, {kButtonSaber}}, {12, 5, {}}, {1, 5, {kButtonSaber}}, {40, 5, {}}}, // lunge, combo
        {{10, 5, {kButtonGuard}}, {1, 5, {kButtonGuard, kButtonShot}}, {30, 5, {}}},            // guard, rush
        {{1, 5, {kButtonShot}}, {30, 5, {}}},                                                   // arm shot
        {{70, 5, {kButtonSub1}}, {40, 5, {}}},                                                  // charged sub weapon
        {{14, 5, {kButtonJump}},
         {2, 5, {}},
         {12, 8, {kButtonJump}}, // dash shot and slash
         {1, 8, {kButtonJump, kButtonShot}},
         {10, 8, {kButtonJump}},
         {1, 8, {kButtonJump, kButtonSaber}},
         {80, 5, {}}},
        {{1, 5, {kButtonSaber}}, {24, 5, {}}, {1, 4, {}}, {1, 5, {}}, {1, 4, {}}, {20, 4, {}}, {10, 5, {}}},
        {{1, 5, {kButtonSub2}}, {40, 5, {}}},                                      // sub weapon 2
        {{1, 5, {kButtonSaber}}, {8, 5, {}}, {1, 5, {kButtonGuard}}, {30, 5, {}}}, // guard cancel
    };
    return moves;
}

// What a robot's controls are in a frame: the moves one after the other, each robot starting elsewhere, and
// escape buttons held for a while after each scheduled hit.
ControlInput Scripted(int robot, int frame) {
    ControlInput in;
    const std::vector<Move>& moves = Moves();
    int total = 0;
    for (const Move& m : moves)
        for (const Step& s : m)
            total += s.frames;
    int t = (frame + robot * 97) % total;
    for (const Move& m : moves) {
        for (const Step& s : m) {
            if (t < s.frames) {
                in.direction = s.direction;
                for (int b : s.buttons)
                    in.buttons[b - 1] = 1;
                return in;
            }
            t -= s.frames;
        }
    }
    return in;
}

// Hits the script deals out (the same in both battles): a stagger, a knock-down and a heavy knock-down for each
// robot, with the buttons its pilot presses after them.
void ScriptedHits(Robot* r, int robot, int frame, ControlInput* in) {
    const int stagger = 150 + robot * 41, down = 320 + robot * 37, heavy = 520 + robot * 29;
    if (frame == stagger) {
        r->reactionKind = 1;
        r->downValue = 250;
    }
    if (frame == down) {
        r->reactionKind = 3;
        r->downValue = 300;
    }
    if (frame == heavy) {
        r->reactionKind = 3;
        r->downValue = 450;
    }
    // Escape from the stagger (shot and saber, or saber and guard for the even robots).
    if (frame > stagger && frame <= stagger + 3) {
        *in = ControlInput{};
        in->buttons[kButtonSaber - 1] = 1;
        in->buttons[(robot % 2 ? kButtonShot : kButtonGuard) - 1] = 1;
    }
    // After the knock-down: odd robots tap the shot until they rise quickly; even ones wait, then buy the
    // recovery move with shot and saber together.
    if (frame > down && frame < down + 40) {
        *in = ControlInput{};
        if (robot % 2 == 1 && frame % 2 == 0)
            in->buttons[kButtonShot - 1] = 1;
        if (robot % 2 == 0 && frame >= down + 30 && frame < down + 32) {
            in->buttons[kButtonShot - 1] = 1;
            in->buttons[kButtonSaber - 1] = 1;
        }
    }
    if (frame > heavy && frame < heavy + 60)
        *in = ControlInput{};
}

struct Played {
    std::vector<uint64_t> frames;
    std::set<int32_t> states;
    uint32_t nextDraw = 0;
};

class ViewNeutrality : public GeneratedBattle {
protected:
    // changingView: the viewed unit, the camera mode, the free camera and the window size keep changing.
    Played Play(bool changingView, int frames) {
        NewScene();
        RandomSeed(20240611u);
        const uint64_t drawsBefore = RandomNextDraws();
        Robot* robots[4] = {Make("KD-05", 1490, 1490, 0, 30, 0), Make("KD-06", 1510, 1500, 1, 200, 1),
                            Make("KD-07", 1495, 1512, 0, 120, 2), Make("KD-08", 1506, 1484, 1, 300, 3)};
        scene->viewedUnit = 0;
        scene->cameraMode = 0;
        Played run;
        for (int f = 0; f < frames; ++f) {
            if (changingView) {
                scene->viewedUnit = (f / 40) % 4;
                const int32_t modes[4] = {0, 1, 0, 5};
                scene->cameraMode = modes[(f / 60) % 4];
                scene->freeCamera = (f / 90) % 2;
                scene->keys[int{'A'}] = (f / 7) % 2 ? 0x80 : 0;
                GetApp().width = 640 + (f % 3) * 400;
                GetApp().height = 480 + (f % 5) * 100;
            }
            for (int i = 0; i < 4; ++i) {
                Robot* r = robots[i];
                if (f % 100 == 0)
                    r->specialGauge = 10000;
                ControlInput in = Scripted(i, f);
                ScriptedHits(r, i, f, &in);
                r->netInput = in;
            }
            Frame();
            uint64_t h = kStateHashSeed;
            for (Robot* r : robots) {
                h = HashState(h, *r);
                run.states.insert(Robot::BodyStateIndex(r->bodyHandler));
            }
            h = HashValue(h, RandomNextDraws() - drawsBefore);
            h = HashValue(h, scene->nextObjectId);
            h = HashValue(h, BattleEffects());
            run.frames.push_back(h);
        }
        run.nextDraw = RandomNext();
        return run;
    }

    static uint64_t HashState(uint64_t h, Robot& r) {
        h = HashMatrix(h, r.lowerModel.world);
        h = HashVec3(h, r.velocity);
        h = HashVec3(h, r.dashDirection);
        h = HashVec3(h, r.facing);
        h = HashVec3(h, r.toTarget);
        const int32_t values[] = {Robot::BodyStateIndex(r.bodyHandler),
                                  r.stateCode,
                                  r.stateFrames,
                                  r.hp,
                                  r.boost,
                                  r.energy,
                                  r.specialGauge,
                                  r.invulnerableFrames,
                                  r.downValue,
                                  r.attackMode,
                                  r.chargeLevel,
                                  r.weaponMode,
                                  r.lowerEnded,
                                  r.upperEnded,
                                  r.channelIndex[0],
                                  r.channelIndex[1],
                                  r.channelCountdown[0],
                                  r.channelCountdown[1],
                                  r.groundState,
                                  r.upperAim,
                                  r.lockTarget ? int32_t(r.lockTarget->id) : -1,
                                  r.upperHandler == nullptr ? 0 : 1};
        for (int32_t v : values)
            h = HashValue(h, v);
        h = HashValue(h, r.dashTilt[0]);
        return HashValue(h, r.dashTilt[1]);
    }

    // Effects with a battle serial (the looks are numbered apart).
    int32_t BattleEffects() const {
        int32_t n = 0;
        for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next)
            n += (o->id & 0x80000000u) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(ViewNeutrality, ChangingTheViewLeavesEveryRobotAsItWas) {
    constexpr int kFrames = 1500;
    const Played watched = Play(false, kFrames);
    const Played looking = Play(true, kFrames);
    ASSERT_EQ(watched.frames.size(), looking.frames.size());
    for (size_t f = 0; f < watched.frames.size(); ++f)
        ASSERT_EQ(watched.frames[f], looking.frames[f]) << "first difference at frame " << f;
    EXPECT_EQ(watched.nextDraw, looking.nextDraw);
    // The script reaches every body state.
    std::string missing;
    for (int32_t s = 0; s < int32_t(BodyState::kCount); ++s)
        if (!watched.states.count(s))
            missing += std::to_string(s) + " ";
    EXPECT_TRUE(missing.empty()) << "states never reached: " << missing;
}

} // namespace
} // namespace actiontest
