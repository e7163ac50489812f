// Shared pieces of the weapon tests: a battle on flat ground with the game's generated robots as shooters, a target
// that stands where the test puts it, the procedure table called as an event calls it, and counts of what the
// world lists hold.
#pragma once

#include "world/world_fixture.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/world/attack_object.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace weaponstest {

using Mat4 = plat::math::Matrix;
using plat::math::Vec3;

// A unit that stands where the test puts it and aims nothing: only its target matrix and life state matter.
class Target : public Robot {
public:
    int32_t Update() override { return 0; }
    void Collide() override {}
    int32_t HitByAttack(WorldObject*) override { return 0; }
    const Mat4* TargetMatrix() override { return &pose; }
    const Mat4* WorldMatrix() override { return &pose; }
    Mat4 pose;
};

template <class T> int CountOf(WorldObjectList& list) {
    int n = 0;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        n += dynamic_cast<T*>(o) && !o->removed ? 1 : 0;
    return n;
}

template <class T> std::vector<T*> AllOf(WorldObjectList& list) {
    std::vector<T*> out;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        if (T* t = dynamic_cast<T*>(o); t && !o->removed)
            out.push_back(t);
    return out;
}

inline int Live(WorldObjectList& list) {
    int n = 0;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        n += o->removed ? 0 : 1;
    return n;
}

inline Vec3 Forward(const Mat4& m) {
    return plat::math::Normalize(plat::math::RowVec3(m, 2));
}

inline Vec3 At(const Mat4& m) {
    return plat::math::RowVec3(m, 3);
}

inline ProcedureArgs Words(std::initializer_list<int32_t> words) {
    ProcedureArgs a{};
    int i = 0;
    for (int32_t w : words)
        a.words[i++] = w;
    return a;
}

class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice()) << "no OpenGL 4.5 device";
        worldtest::ResetBattleApp();
        const char* game = std::getenv("GAME_DIR");
        ASSERT_TRUE(game);
        App& app = GetApp();
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game);
        app.FillFolderLists();
        scene = std::make_unique<BattleScene>();
        StageRecord& s = scene->stage;
        ASSERT_TRUE(worldtest::LoadBoxes(&s.pieceHitMeshes[0], {{0, -1, 0, 30, 0, 30}}));
        s.rows[0].pieces[0] = 0;
        BuildMapGrid(*scene);
        RandomSeed(20240611);
    }
    void TearDown() override {
        ClearWorld();
        scene.reset();
        worldtest::ResetBattleApp();
    }

    // The robot folder's index in the game's list; -1 when it is not there.
    static int32_t TypeOf(const char* folder) {
        const NameList& list = GetApp().robotFolders;
        const std::string name = std::string("robo/") + folder;
        for (int32_t i = 0; i < list.count; ++i) {
            if (name == list.name[i])
                return i;
        }
        return -1;
    }

    // A generated robot at the point, facing +z, with energy to spare and the upper channel's attack values set.
    Robot* Shooter(const char* folder, const Vec3& at = {100, 0, 100}, int32_t team = 1) {
        const int32_t type = TypeOf(folder);
        EXPECT_GE(type, 0) << folder;
        Robot* r = scene->CreateRobot(type, at.x, at.y, at.z, 1.0f, team, kControlNetwork, 0, 0);
        r->active = 1;
        r->energy = r->energyMax = 100000;
        ScriptEvent& s = r->channelState[1];
        s.attackPow = 50;
        s.attackDownF = 30;
        s.attackForce = 0.25f;
        s.attackFlag = 2;
        return r;
    }
    Target* AddTarget(const Vec3& at, int32_t team = 2) {
        Target* t = scene->combatants.Create<Target>(uint32_t(team + 1));
        t->pose = plat::math::MatrixTranslation(at.x, at.y, at.z);
        t->team = team;
        t->lifeState = kLifeAlive;
        return t;
    }
    // The weapon point's node placed at the point, facing +z (the test calls the procedure before any pose update).
    static ModelNode* PlacePoint(Robot* r, int index, const Vec3& at) {
        ModelNode* n = r->weaponPoints[index];
        if (n)
            n->world = plat::math::MatrixTranslation(at.x, at.y, at.z);
        return n;
    }
    // The procedure as an event runs it: through the robot's table.
    static void Fire(Robot* r, int number, ProcedureArgs args) { (r->*r->procedures.entries[number])(&args); }
    int Objects() { return Live(scene->attackObjects) + Live(scene->effects) + Live(scene->fieldObjects); }
    void Frame() {
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Every world object but the combatants gone (and the robots let go of the areas they held).
    void ClearWorld() {
        if (!scene)
            return;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
            if (o->Kind() == kKindRobot)
                for (WorldObject*& a : static_cast<Robot*>(o)->attached)
                    a = nullptr;
        scene->removals.Reset();
        scene->drawQueue.Reset();
        scene->effects.Reset();
        scene->fieldObjects.Reset();
        scene->attackObjects.Reset();
    }

    std::unique_ptr<BattleScene> scene;
};

} // namespace weaponstest
