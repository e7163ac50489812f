// A battle for the battleship tests: the game's own generated folders (the battleship of type row 1 and the robot
// folders), a flat stage with the ground at height 0, ships and robots made through the scene, and a frame that
// runs the updates and collisions as the battle's tasks do.
#pragma once

#include "world/world_fixture.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/ships/battleship.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace shiptest {

using plat::math::Vec3;
using Mat4 = plat::math::Matrix;

constexpr int32_t kShipRow = 1; // "robo/senkan01"
constexpr float kDeckHeight = 2.0f;

// A unit that only stands somewhere: a target for aims and locks.
class Marker : public Combatant {
public:
    explicit Marker(const Vec3& at, int32_t side = 1) {
        body = plat::math::MatrixTranslation(at.x, at.y, at.z);
        team = side;
        lifeState = kLifeAlive;
    }
    int32_t Kind() override { return kKindRobot; }
    const Mat4* TargetMatrix() override { return &body; }
    void MoveTo(const Vec3& at) { body = plat::math::MatrixTranslation(at.x, at.y, at.z); }
    Mat4 body;
};

class ShipWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice()) << "no OpenGL 4.5 device";
        worldtest::ResetBattleApp();
        const char* game = std::getenv("GAME_DIR");
        ASSERT_TRUE(game);
        App& app = GetApp();
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game);
        app.FillFolderLists();
        RandomSeed(1);
        scene = std::make_unique<BattleScene>();
        StageRecord& s = scene->stage;
        ASSERT_TRUE(worldtest::LoadBoxes(&s.pieceHitMeshes[0], {{0, -1, 0, 30, 0, 30}}));
        s.rows[0].pieces[0] = 0;
        BuildMapGrid(*scene);
    }
    void TearDown() override {
        scene.reset();
        worldtest::ResetBattleApp();
    }

    // A network-controlled ship (its controls are whatever the test puts in netInput), active.
    Battleship* Ship(const Vec3& at, int32_t team = 0, float yaw = 0, uint8_t source = kControlNetwork) {
        Battleship* s = scene->SpawnBattleship(kShipRow, at.x, at.y, at.z, 1.0f, team, source, 0, yaw);
        EXPECT_TRUE(s);
        s->active = 1;
        return s;
    }
    // A generated robot of the game's robot folder `type`, network-controlled and standing still, active.
    Robot* RobotAt(const Vec3& at, int32_t team, int32_t type = 0) {
        Robot* r = scene->CreateRobot(type, at.x, at.y, at.z, 1.0f, team, kControlNetwork, 0, 0);
        r->active = 1;
        return r;
    }
    static void Controls(Combatant* unit, uint8_t direction, std::initializer_list<int> flags = {}) {
        unit->netInput = ControlInput{};
        unit->netInput.direction = direction;
        for (int f : flags)
            unit->netInput.buttons[f] = 1;
    }
    // One battle frame: every combatant updated, then collided.
    void Frame() {
        ++scene->frameCounter;
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Units of a kind in the combatant list, removed ones left out.
    int Count(int32_t kind) const {
        int n = 0;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
            n += !o->removed && o->Kind() == kind;
        return n;
    }
    static int CountList(const WorldObjectList& list) {
        int n = 0;
        for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
            n += !o->removed;
        return n;
    }

    std::unique_ptr<BattleScene> scene;
};

// A battle seed whose draw number `nth` (from 1) makes test(draw) true.
template <class Test> uint32_t SeedForDraw(int nth, Test test) {
    for (uint32_t seed = 1;; ++seed) {
        uint32_t x = seed, draw = 0;
        for (int i = 0; i < nth; ++i) {
            x = x * 48828125u + 1u;
            draw = x;
        }
        if (test(draw))
            return seed;
    }
}

} // namespace shiptest
