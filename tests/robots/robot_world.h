// A battle for robot tests: the robot-like fixture folder as robot type 0, a flat stage (ground at height 0
// over the whole grid, with a pit of no ground in one cell), and helpers that script a type's motions and run
// frames through the battle's own update and collision passes.
#pragma once

#include "world/world_fixture.h"
#include "client/robots/robot.h"
#include "client/robots/robot_spawn.h"
#include "client/robots/robot_type.h"
#include "client/robots/script/script_event.h"
#include "platform/os/text.h"
#include "support/robot_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace robottest {

constexpr char kFolder[] = "robo/testframe";
// A cell whose template has no ground: what stands there falls.
constexpr int kPitColumn = 80;
constexpr int kPitRow = 80;
constexpr float kPitX = 80 * kCellSize + 15;
constexpr float kPitZ = 80 * kCellSize + 15;

struct Record {
    int32_t time;
    std::string text;
};

class RobotWorld : public worldtest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(testsupport::WriteRobotFolder(dir_ / kFolder));
        GetApp().robotFolders.Set(0, kFolder);
        GetApp().robotFolders.count = 1;
        StageRecord& s = scene->stage;
        ASSERT_TRUE(worldtest::LoadBoxes(&s.pieceHitMeshes[0], {{0, -1, 0, 30, 0, 30}}));
        s.rows[0].pieces[0] = 0;
        s.cellRows[kPitRow][kPitColumn] = 1;
        BuildMapGrid(*scene);
    }
    void TearDown() override {
        GetApp().robotFolders = NameList{};
        BattleTest::TearDown();
    }

    RobotType& Type() { return scene->robotTypes[0]; }
    void Load() { scene->LoadRobotType(0); }

    // Replaces motion m's records with these, each compiled from its text, and the end record.
    void SetMotion(int32_t m, const std::vector<Record>& records) {
        RobotType& t = Type();
        delete[] t.events[m];
        const size_t n = records.size();
        t.events[m] = new ScriptEvent[n + 1];
        t.eventCount[m] = int32_t(n + 1);
        for (size_t j = 0; j < n; ++j) {
            t.events[m][j].time = records[j].time;
            t.events[m][j].speed = 0.1f;
            const std::string text = plat::os::Utf8ToCp932(records[j].text);
            if (!text.empty())
                t.CompileScript(text.c_str(), m, int32_t(j));
        }
        t.events[m][n].time = kEndRecordTime;
    }
    // Motion m as n default records (time 0) and the end record, for a test to fill in.
    ScriptEvent* BlankMotion(int32_t m, int32_t n) {
        SetMotion(m, std::vector<Record>(size_t(n), Record{0, ""}));
        return Type().events[m];
    }
    void ClearMotion(int32_t m) {
        RobotType& t = Type();
        delete[] t.events[m];
        t.events[m] = nullptr;
        t.eventCount[m] = 0;
    }
    // Every motion without records, so that each test scripts only what it looks at.
    void ClearAllMotions() {
        for (int32_t m = 0; m < kRobotAnimations; ++m)
            ClearMotion(m);
    }
    // Still motions for the movement states: the legs neither move nor lift, gravity applies.
    void ScriptStillMotions() {
        ClearAllMotions();
        for (int32_t m : {0, 1, 3, 4, 5, 6, 7, 8})
            SetMotion(m, {{30, "AnimeLoop=0"}});
        SetMotion(0, {{30, "AnimeLoop=1"}});
    }

    // A network robot: its controls are whatever the test puts in netInput.
    Robot* Spawn(float x = 15, float y = 0, float z = 15, uint8_t source = kControlNetwork, int32_t team = 0) {
        Robot* r = scene->CreateRobot(0, x, y, z, 1.0f, team, source, 0, 0);
        r->active = 1;
        return r;
    }
    // One battle frame: every combatant updated, then collided.
    void Frame() {
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    static void Controls(Robot* r, uint8_t direction, std::initializer_list<int> held = {}) {
        r->netInput = ControlInput{};
        r->netInput.direction = direction;
        for (int b : held)
            r->netInput.buttons[b - 1] = 1;
    }
};

} // namespace robottest
