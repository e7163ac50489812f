// A robot of the fixture type on the flat stage with short scripted motions for every action, and helpers that put
// it into a state, set its controls for a direct state call, and tell how many poses a frame ran.
#pragma once

#include "robots/robot_world.h"
#include "support/random_draws.h"

#include "client/engine/assets/model_node.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

namespace actiontest {

using plat::math::Vec3;
using robottest::Record;

constexpr float kGravity = 0.013f;

inline float Degrees(const Vec3& a, const Vec3& b) {
    const float c = plat::math::Dot(plat::math::Normalize(a), plat::math::Normalize(b));
    return plat::math::ToDegrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

// The level direction at `degrees` to the right of +z.
inline Vec3 Heading(float degrees) {
    const float a = plat::math::ToRadians(degrees);
    return {std::sin(a), 0, std::cos(a)};
}

class ActionWorld : public robottest::RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ScriptActionMotions();
        r = Spawn(1500, 0, 1500);
        // The fixture type has no shield point; the head stands in for it.
        r->shieldNode = r->headNode;
        r->specialGauge = 0;
    }

    // Every motion the actions reach, short and still, so that each test changes only what it looks at.
    void ScriptActionMotions() {
        ScriptStillMotions();
        SetMotion(5, {{6, ""}});
        SetMotion(6, {{6, ""}});
        for (int32_t m : {9, 10, 11, 12})
            SetMotion(m, {{70, "Move=(0,0,0.1);GvEnable=0"}});
        SetMotion(22, {{200, "Move=(0,0,0.2);GvEnable=0"}});
        SetMotion(24, {{10, ""}});
        SetMotion(25, {{200, "Move=(0,0,0.2);GvEnable=0"}});
        SetMotion(26, {{10, ""}});
        for (int32_t m : {13, 14})
            SetMotion(m, {{20, ""}});
        SetMotion(15, {{40, ""}});
        SetMotion(16, {{30, ""}});
        SetMotion(17, {{10, ""}});
        SetMotion(19, {{100, ""}});
        SetMotion(20, {{10, ""}});
        SetMotion(21, {{20, "Move=(0,0,0.2)"}});
        SetMotion(27, {{15, "Move=(0,0,0.2)"}});
        for (int32_t m :
             {100, 101, 102, 103, 104, 105, 109, 106, 107, 108, 110, 111, 112, 113, 114, 115, 116, 117, 118})
            SetMotion(m, {{20, ""}});
        SetMotion(130, {{30, "Move=(0,0,0.3)"}});
        for (int32_t m : {131, 136, 141, 146, 151})
            SetMotion(m, {{40, ""}});
    }

    // The robot in a state as its own change would put it there, at the given counter, its body and facing
    // along +z where it stands.
    void Enter(BodyHandler state, int32_t motion, int32_t frames = 0) {
        TurnBody(0);
        Face({0, 0, 1});
        r->ChangeState(motion, 0, 1, frames, 1.0f, 1, state);
    }
    int32_t State() const { return Robot::BodyStateIndex(r->bodyHandler); }
    static int32_t Is(BodyState s) { return int32_t(s); }

    // The controls of this frame for a direct state call (and for the next Update).
    void Press(uint8_t direction, std::initializer_list<int> held = {}) { Press(direction, std::vector<int>(held)); }
    void Press(uint8_t direction, const std::vector<int>& held) {
        r->netInput = ControlInput{};
        r->netInput.direction = direction;
        for (int b : held)
            r->netInput.buttons[b - 1] = 1;
        r->input = r->netInput;
    }
    // Runs the state once directly and gives the number of poses it ran: each pose decays the dash pitch by 0.95
    // (the free flight, which steers by its pitch, is counted by the flash frames each pose counts down).
    int Poses(void (Robot::*state)()) {
        if (state == &Robot::StateBoostDashLoop) {
            r->flashFrames = 1000;
            (r->*state)();
            return 1000 - r->flashFrames;
        }
        r->dashTilt[1] = 1000;
        (r->*state)();
        return int(std::lround(std::log(r->dashTilt[1] / 1000.0) / std::log(0.95)));
    }
    int32_t LowerAnimation() const { return r->lowerModel.tracks[r->lowerModel.currentTrack].animation; }
    int32_t UpperAnimation() const { return r->upperModel.tracks[r->upperModel.currentTrack].animation; }
    Vec3 BodyForward() const { return plat::math::Normalize(plat::math::RowVec3(r->lowerModel.world, 2)); }
    // Turns the robot's body (its world matrix) to a heading, keeping the facing.
    void TurnBody(float degrees) {
        const Vec3 at = r->Position();
        r->lowerModel.world = plat::math::MatrixRotationY(plat::math::ToRadians(degrees)) *
                              plat::math::MatrixTranslation(at.x, at.y, at.z);
        r->lowerModel.UpdatePose();
    }
    void Face(const Vec3& f) {
        r->facing = plat::math::Normalize(f);
        r->right = plat::math::Normalize(Vec3{r->facing.z, 0, -r->facing.x});
    }

    Robot* r = nullptr;
};

} // namespace actiontest
