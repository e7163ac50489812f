// A battle for the end-rule tests: the robot fixture's world with units the test places, the result pictures as
// two small files of different sizes (so a test sees which one a rule showed), a title stand-in, the lobby
// connection's writable flag as the test sets it, and Enter pressed and held through the battle's own key state.
#pragma once

#include "robots/robot_world.h"
#include "support/test_support.h"
#include "world/world_fixture.h"

#include "client/battle/battle_hooks.h"
#include "client/battle/rules/battle_rule_task.h"
#include "client/battle/return_to_title_task.h"
#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/net/connection.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/gfx/image_save.h"
#include "platform/window/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

Scene* GetNetRoomScene();

namespace ruletest {

namespace vk = plat::window::vk;

// The won picture is 64 x 16, the lost one 32 x 8.
constexpr uint32_t kWonWidth = 64;
constexpr uint32_t kLostWidth = 32;

class TitleStandIn : public Scene {
public:
    int FrameStep() override { return 0; }
};
inline Scene* MakeTitle() {
    return new TitleStandIn();
}

class RuleTest : public robottest::RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        App& app = GetApp();
        saved_ = app.services;
        app.services.titleScene = MakeTitle;
        app.demoPlay = 0;
        app.lobby.ownSlot = 0;
        for (PlayerEntry& e : app.players)
            e.Reset();
        WritePicture("Texture/Complete.png", kWonWidth, 16);
        WritePicture("Texture/Failed.png", kLostWidth, 8);
        ReleaseEnter();
        Load();
    }
    void TearDown() override {
        App& app = GetApp();
        if (switched_) {
            delete app.scene;
            app.scene = nullptr;
            app.messageHandler = nullptr;
        }
        app.services = saved_;
        app.lobby.stateBits = 0;
        app.lobby.ownSlot = 0;
        app.demoPlay = 0;
        for (PlayerEntry& e : app.players)
            e.Reset();
        ReleaseEnter();
        RobotWorld::TearDown();
    }

    void WritePicture(const std::string& relative, uint32_t w, uint32_t h) {
        const std::string path = dir_ / relative;
        std::vector<uint32_t> pixels(size_t(w) * h, 0xFF336699u);
        testsupport::WriteFile(path, "");
        ASSERT_TRUE(plat::gfx::SavePng(path.c_str(), int(w), int(h), pixels.data()));
        worldtest::WriteBytes(path, testsupport::ReadFile(path), true);
    }

    // The lobby connection as the rules see it: writable while connected.
    static void LobbyConnected(bool up) { GetApp().lobby.stateBits = up ? kConnectionWritable : 0; }

    BattleRuleTask* MakeRule(BattleRule rule) {
        CreateBattleRuleTask(*scene, rule);
        return Find<BattleRuleTask>();
    }
    // The last task of the class in the list, or null.
    template <class T> T* Find(uint32_t key) const {
        T* found = nullptr;
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next) {
            if (t->key == key) {
                if (T* c = dynamic_cast<T*>(t))
                    found = c;
            }
        }
        return found;
    }
    template <class T> T* Find() const {
        T* found = nullptr;
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next) {
            if (T* c = dynamic_cast<T*>(t))
                found = c;
        }
        return found;
    }
    template <class T> int Count() const {
        int n = 0;
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
            n += dynamic_cast<T*>(t) ? 1 : 0;
        return n;
    }
    CenteredPictureTask* ResultPicture() const { return Find<CenteredPictureTask>(kResultPictureKey); }
    // The width of the picture a rule showed: kWonWidth, kLostWidth, or 0 when it showed none.
    uint32_t PictureShown() const {
        const CenteredPictureTask* p = ResultPicture();
        return p ? p->picture.info.width : 0;
    }

    // A robot of the fixture's type in the unit table.
    Robot* Unit(int slot, int32_t team, int32_t score = 0) {
        Robot* r = Spawn(20.0f + 3.0f * float(slot), 0, 20, kControlComputer, team);
        r->lifeState = kLifeAlive;
        r->score = score;
        if (slot >= 0)
            scene->units[slot] = r;
        return r;
    }

    // One pass of the task list; when a task switched scenes, the battle is gone and the fixture forgets it.
    int Frame() {
        App& app = GetApp();
        BattleScene* battle = scene.release();
        app.scene = battle;
        const int r = UpdateTasks(battle->tasks);
        if (r == kTaskSceneSwitched) {
            switched_ = true;
            return r;
        }
        app.scene = nullptr;
        scene.reset(battle);
        return r;
    }
    int Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (Frame() == kTaskSceneSwitched)
                return kTaskSceneSwitched;
        }
        return kTaskKeep;
    }
    // Enter goes down for one frame, then up for one.
    int PressEnter() {
        scene->keys[vk::kReturn] = 0x80;
        if (Frame() == kTaskSceneSwitched)
            return kTaskSceneSwitched;
        scene->keys[vk::kReturn] = 0;
        ReleaseEnter();
        return Frame();
    }
    static void ReleaseEnter() {
        const uint8_t up[kKeyRepeatKeys] = {};
        KeyPressed(up, vk::kReturn, 0);
    }
    bool OnTitle() const { return switched_ && dynamic_cast<TitleStandIn*>(GetApp().scene) != nullptr; }
    bool InRoom() const { return switched_ && GetApp().scene == GetNetRoomScene(); }
    bool AllFrozen() const {
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
            if (o->Kind() == kKindRobot && static_cast<Combatant*>(o)->active)
                return false;
        }
        return true;
    }
    void ActivateAll() {
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
            if (o->Kind() == kKindRobot)
                static_cast<Combatant*>(o)->active = 1;
        }
    }

    bool switched_ = false;
    AppServices saved_{};
};

} // namespace ruletest
