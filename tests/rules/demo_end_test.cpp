// The title demos played to their end through the real set-up and the battle's own frame step: scripted damage
// (the hit response's own damage call) wrecks the demo player life after life in Survival, and every enemy in
// TeamBattle; each demo then fades to the title by itself, Survival without the name entry and TeamBattle without a
// result picture.
#include "battle/battle_fixture.h"

#include "client/battle/rules/battle_rule_task.h"
#include "client/battle/game_mode.h"
#include "client/battle/screen/name_entry.h"
#include "client/battle/return_to_title_task.h"
#include "client/world/battle_ui_tasks.h"

#include <functional>

namespace ruletest {
namespace {

constexpr int kFrameLimit = 5000;

class TitleStandIn : public Scene {
public:
    int FrameStep() override { return 0; }
};

class DemoEnd : public battletest::SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        App& app = GetApp();
        saved_ = app.services;
        app.services.titleScene = [] { return static_cast<Scene*>(new TitleStandIn()); };
        app.demoPlay = 1;
    }
    void TearDown() override {
        App& app = GetApp();
        if (switched_) {
            delete app.scene;
            app.scene = nullptr;
        }
        app.services = saved_;
        SetupTest::TearDown();
    }

    template <class T> int Count() const {
        int n = 0;
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
            n += dynamic_cast<T*>(t) ? 1 : 0;
        return n;
    }
    std::vector<Robot*> Robots(int32_t team) const {
        std::vector<Robot*> out;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
            if (o->Kind() == kKindRobot && static_cast<Robot*>(o)->team == team)
                out.push_back(static_cast<Robot*>(o));
        }
        return out;
    }
    static void Wreck(Robot* r, Combatant* attacker) {
        if (r->lifeState == kLifeAlive && r->active)
            r->ApplyDamage(r->hp, 1.0f, r->team + 1, attacker);
    }

    // Runs the battle's frame steps with the damage applied before each until the fade to the title begins;
    // returns the frames run, or -1 when it never began.
    int RunUntilTheFade(const std::function<void()>& damage) {
        for (int f = 0; f < kFrameLimit; ++f) {
            damage();
            EXPECT_EQ(scene->Step(), 0);
            if (Count<ReturnToTitleTask>() > 0)
                return f;
        }
        return -1;
    }
    // The fade runs to the title; the battle is gone.
    bool FadesToTheTitle() {
        for (int f = 0; f < 100; ++f) {
            if (scene->Step() == kTaskSceneSwitched) {
                switched_ = true;
                scene = nullptr;
                return dynamic_cast<TitleStandIn*>(GetApp().scene) != nullptr;
            }
        }
        return false;
    }

    bool switched_ = false;
    AppServices saved_{};
};

TEST_F(DemoEnd, SurvivalDemoEndsAfterThePlayersLastLifeAndFadesToTheTitle) {
    App& app = GetApp();
    app.gameMode = kGameModeSurvival;
    app.battleRobots[1] = 1;
    app.battleRobots[2] = 2;
    app.battleRobots[3] = 3;
    Build();
    Robot* first = RobotIn(0);
    ASSERT_NE(first, nullptr);
    const int32_t lives = first->lives;
    ASSERT_GT(lives, 0);
    int deaths = 0;
    const int frames = RunUntilTheFade([&] {
        Robot* own = RobotIn(0);
        if (own && own->lifeState == kLifeAlive && own->active) {
            ++deaths;
            Wreck(own, scene->units[2]);
        }
    });
    ASSERT_GE(frames, 0) << "the demo never ended";
    // Every life was spent, the last wreck ended it.
    EXPECT_EQ(deaths, lives + 1);
    Robot* own = RobotIn(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->lifeState, kLifeWreck);
    EXPECT_EQ(own->lives, 0);
    EXPECT_EQ(Count<SurvivalEndTask>(), 0);
    EXPECT_EQ(Count<NameEntryInputTask>(), 0);
    for (Robot* r : Robots(1))
        EXPECT_EQ(r->active, 0);
    EXPECT_TRUE(FadesToTheTitle());
}

TEST_F(DemoEnd, TeamBattleDemoEndsOnTheLastEnemyStraightIntoTheFadeWithoutAPicture) {
    App& app = GetApp();
    app.gameMode = kGameModeTeamBattle;
    Build();
    ASSERT_EQ(scene->teamUnitsLeft[1], 19);
    const int frames = RunUntilTheFade([&] {
        for (Robot* r : Robots(1))
            Wreck(r, scene->units[0]);
    });
    ASSERT_GE(frames, 0) << "the demo never ended";
    EXPECT_EQ(scene->teamUnitsLeft[1], 0);
    EXPECT_EQ(scene->teamUnitsLeft[0], 20);
    EXPECT_EQ(Count<BattleRuleTask>(), 0);
    for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
        EXPECT_NE(t->key, kResultPictureKey);
    EXPECT_EQ(scene->paused, 0);
    EXPECT_EQ(scene->units[0]->kills, 19);
    EXPECT_TRUE(FadesToTheTitle());
}

TEST_F(DemoEnd, TeamBattleOutsideADemoShowsTheOwnTeamsLossUntilEnterLeavesForTheTitle) {
    App& app = GetApp();
    app.demoPlay = 0;
    app.gameMode = kGameModeTeamBattle;
    Build();
    // The whole own team falls after the opening fade; the wrecks lie 212 frames before the rule counts them out,
    // and the picture then takes 128 frames to rise.
    for (int f = 0; f < 600; ++f) {
        for (Robot* r : Robots(0))
            Wreck(r, nullptr);
        ASSERT_EQ(scene->Step(), 0);
    }
    EXPECT_EQ(scene->teamUnitsLeft[0], 0);
    EXPECT_EQ(scene->paused, 1);
    EXPECT_EQ(Count<ReturnToTitleTask>(), 0);
    int pictures = 0;
    for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next) {
        if (t->key == kResultPictureKey) {
            ++pictures;
            EXPECT_EQ(static_cast<CenteredPictureTask*>(t)->alpha, 255);
        }
    }
    EXPECT_EQ(pictures, 1);
    battletest::FeedKey(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(scene->Step(), kTaskSceneSwitched);
    switched_ = true;
    scene = nullptr;
    EXPECT_NE(dynamic_cast<TitleStandIn*>(GetApp().scene), nullptr);
    battletest::FeedKey(SDL_SCANCODE_RETURN, false);
}

} // namespace
} // namespace ruletest
