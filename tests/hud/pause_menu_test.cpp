// The pause menu: its labels and cursor, navigation that wraps over three items offline and four online, going
// on, the free camera, and leaving for the title or the room.
#include "hud_fixture.h"

#include "client/battle/battle_texts.h"
#include "client/battle/screen/pause_menu_task.h"
#include "client/frontend/online/online_battle_link.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/window/key_map.h"

// Declared at global scope on purpose: inside hudtest the same line would name a different
// function.
Scene* GetNetRoomScene();

namespace hudtest {
namespace {

namespace vk = plat::window::vk;

// Does nothing; the tests compare its address to see whether the menu took the handler away.
void FakeChatHandler(int32_t, uint32_t, int32_t) {}

// The least a Scene needs, so that leaving for the title has somewhere to go without building the
// real title.
class TitleStandIn : public Scene {
public:
    int FrameStep() override { return 0; }
};
// Has the form the titleScene service expects. The new scene ends up in app.scene, and the test
// that switched to it deletes it.
Scene* MakeTitle() {
    return new TitleStandIn();
}

// Starts offline and without chat, and keeps a copy of the App's services because a test replaces
// titleScene. TearDown puts them back and clears the text handler, which a test may leave pointing
// at the fake.
class PauseMenu : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        App& app = GetApp();
        app.gameMode = 0;
        app.chatEnabled = 0;
        saved_ = app.services;
    }
    void TearDown() override {
        App& app = GetApp();
        app.services = saved_;
        app.gameMode = 0;
        app.chatEnabled = 0;
        app.textInputHandler = nullptr;
        HudTest::TearDown();
    }
    // `paused` is set before the menu opens, so a test can tell going on (back to 0) from merely
    // hiding the menu (still 1).
    PauseMenuTask* Open() {
        scene->paused = 1;
        return OpenPauseMenu(*scene);
    }
    int Count(uint32_t key) const {
        int n = 0;
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
            n += t->key == key ? 1 : 0;
        return n;
    }

    AppServices saved_{};
};

TEST_F(PauseMenu, OpensWithItsLabelsDimmingAndCursorOverTheFirstItem) {
    PauseMenuTask* menu = Open();
    EXPECT_EQ(menu->key, kPauseMenuKey);
    EXPECT_EQ(menu->itemCount, 3);
    EXPECT_EQ(Count(100000), 1);
    EXPECT_EQ(Count(100005), 1);
    EXPECT_EQ(Count(100010), 4); // description and three items
    EXPECT_EQ(std::string(menu->items[2]->text), battletexts::kMenuTitle);
    EXPECT_EQ(menu->items[2]->y, 400);
    EXPECT_EQ(menu->items[2]->fontIndex, 2);
    EXPECT_EQ(menu->items[2]->textFormat, int32_t(plat::gfx::kTextCenter));
    // The description holds a placeholder until the first update, which writes the selected item's
    // text and places the cursor.
    EXPECT_EQ(std::string(menu->description->text), battletexts::kMenuPlaceholderText);
    EXPECT_EQ(menu->description->y, 738);
    EXPECT_EQ(menu->cursor->width, 1024);
    EXPECT_EQ(menu->cursor->height, 48);
    EXPECT_EQ(menu->cursor->red, 255);

    EXPECT_EQ(UpdateTasks(scene->tasks), 0);
    EXPECT_EQ(menu->fade->alpha, 128);
    EXPECT_EQ(menu->cursor->y, 200);
    EXPECT_EQ(std::string(menu->description->text), battletexts::kMenuGoOnText);
    // The pulse: (sin(4) + 1) x 0.25 x 255 + 64.
    EXPECT_EQ(menu->cursor->alpha, 132);
    // The angle grows by 4 degrees an update: 4 + 22 x 4 = 92, near the top of the sine, gives
    // 191. Another 45 updates add 180, and near the bottom only the base of 64 is left.
    for (int i = 0; i < 22; ++i)
        UpdateTasks(scene->tasks);
    EXPECT_EQ(menu->cursor->alpha, 191); // sin(92)
    for (int i = 0; i < 45; ++i)
        UpdateTasks(scene->tasks);
    EXPECT_EQ(menu->cursor->alpha, 64); // sin(272)
}

struct WrapCase {
    int32_t mode;
    int items;
};

class PauseMenuWrap : public PauseMenu, public testing::WithParamInterface<WrapCase> {};

TEST_P(PauseMenuWrap, UpFromTheFirstItemSelectsTheLastAndDownWrapsBack) {
    GetApp().gameMode = GetParam().mode;
    PauseMenuTask* menu = Open();
    const int n = GetParam().items;
    ASSERT_EQ(menu->itemCount, n);
    EXPECT_EQ(Count(100010), n + 1);
    // Items are 100 apart from 200 down, so with four the wrap puts the cursor at 500, with three
    // at 400.
    Press({vk::kUp});
    EXPECT_EQ(menu->selected, n - 1);
    EXPECT_EQ(menu->cursor->y, 200 + 100 * (n - 1));
    const char* last = n == 4 ? battletexts::kMenuRoomText : battletexts::kMenuTitleText;
    EXPECT_EQ(std::string(menu->description->text), last);
    Press({vk::kDown});
    EXPECT_EQ(menu->selected, 0);
    for (int i = 1; i < n; ++i) {
        Press({vk::kDown});
        EXPECT_EQ(menu->selected, i);
    }
    Press({vk::kDown});
    EXPECT_EQ(menu->selected, 0);
    // A held key moves once.
    scene->keys[vk::kDown] = 0x80;
    // The key stays down through five updates, as nothing releases it in between. The selection
    // moves from 0 to 1 and stops, so it follows the press and not the state of the key.
    for (int i = 0; i < 5; ++i)
        UpdateTasks(scene->tasks);
    EXPECT_EQ(menu->selected, 1);
}

// Mode 3 is there to show that a mode other than 0 is not enough for the fourth item; it takes the
// online mode.
INSTANTIATE_TEST_SUITE_P(OfflineAndOnline, PauseMenuWrap,
                         testing::Values(WrapCase{0, 3}, WrapCase{3, 3}, WrapCase{kGameModeOnline, 4}));

TEST_F(PauseMenu, EscOrEnterOnTheFirstItemGoesOnAndTakesTheMenuAway) {
    App& app = GetApp();
    app.chatEnabled = 1;
    for (uint8_t key : {vk::kEscape, vk::kReturn}) {
        // The handler is set anew each round because opening the menu clears it while chat is
        // enabled.
        app.textInputHandler = FakeChatHandler;
        Open();
        EXPECT_EQ(app.textInputHandler, nullptr); // no chat while the menu shows
        Press({key});
        EXPECT_EQ(scene->paused, 0);
        // An empty list means that fade, cursor and labels went together with the menu itself.
        EXPECT_EQ(scene->tasks.Count(), 0);
    }
    // Without chat the handler is left alone.
    app.chatEnabled = 0;
    app.textInputHandler = FakeChatHandler;
    Open();
    Press({vk::kEscape});
    EXPECT_EQ(app.textInputHandler, FakeChatHandler);
}

TEST_F(PauseMenu, CameraModeHidesTheMenuUntilEnterOrEsc) {
    PauseMenuTask* menu = Open();
    Press({vk::kDown});
    // Both rounds enter the camera with Enter on the second item; `key` is the one that leaves it.
    // Esc here leads back to the menu and not to the battle, which is why `paused` must still be
    // 1.
    for (uint8_t key : {vk::kReturn, vk::kEscape}) {
        Press({vk::kReturn});
        EXPECT_EQ(scene->freeCamera, 1);
        EXPECT_EQ(menu->fade->alpha, 0);
        EXPECT_EQ(menu->cursor->alpha, 0);
        EXPECT_EQ(menu->description->visible, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(menu->items[i]->visible, 0);
        recorder.Clear();
        Draw2D();
        EXPECT_TRUE(recorder.texts.empty());
        // Up and Down do nothing meanwhile.
        Press({vk::kUp});
        EXPECT_EQ(menu->selected, 1);
        Press({key});
        EXPECT_EQ(scene->freeCamera, 0);
        EXPECT_EQ(menu->fade->alpha, 128);
        EXPECT_EQ(menu->description->visible, 1);
        EXPECT_EQ(menu->items[0]->visible, 1);
        EXPECT_EQ(scene->paused, 1);
        EXPECT_EQ(menu->selected, 1);
    }
}

TEST_F(PauseMenu, ToTitleClosesBothConnectionsAndSwitchesScenes) {
    App& app = GetApp();
    app.services.titleScene = MakeTitle;
    Open();
    // Leaving the battle destroys its scene, so the fixture gives up ownership first; otherwise it
    // would be deleted twice. `scene` is empty from here on, and keys are written through
    // `battle`.
    BattleScene* battle = scene.release();
    app.scene = battle;
    battle->keys[vk::kUp] = 0x80;
    UpdateTasks(battle->tasks);
    // The key is released for one update before Enter. Up had wrapped from the first item to the
    // last, the title.
    battle->keys[vk::kUp] = 0;
    UpdateTasks(battle->tasks);
    battle->keys[vk::kReturn] = 0x80;
    // After this result `battle` is gone and must not be used again; CurrentBattleScene returns
    // null.
    EXPECT_EQ(UpdateTasks(battle->tasks), kTaskSceneSwitched);
    EXPECT_EQ(CurrentBattleScene(), nullptr);
    ASSERT_NE(app.scene, nullptr);
    delete app.scene;
    app.scene = nullptr;
}

TEST_F(PauseMenu, ToRoomWaitsForTheRoomsEchoOfTheGameEnd) {
    App& app = GetApp();
    app.gameMode = kGameModeOnline;
    app.lobby.ownSlot = 2;
    app.players[2].inBattle = 1;
    PauseMenuTask* menu = Open();
    Press({vk::kUp});
    ASSERT_EQ(menu->selected, kMenuToRoom);
    Press({vk::kReturn});
    EXPECT_EQ(menu->state, &PauseMenuTask::WaitRoom);
    // As long as the own slot is still marked inBattle the menu waits, and updates keep returning
    // 0.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(UpdateTasks(scene->tasks), 0);

    BattleScene* battle = scene.release();
    app.scene = battle;
    // Clearing the flag stands for the room's echo; the very next update switches scenes.
    app.players[2].inBattle = 0;
    EXPECT_EQ(UpdateTasks(battle->tasks), kTaskSceneSwitched);
    ASSERT_NE(app.scene, nullptr);
    EXPECT_EQ(app.scene, GetNetRoomScene());
    // The room now in app.scene is deleted here, and the message handler, own slot and players are
    // reset by hand, since this fixture's TearDown names none of them.
    delete app.scene;
    app.scene = nullptr;
    app.messageHandler = nullptr;
    app.lobby.ownSlot = 0;
    for (PlayerEntry& e : app.players)
        e.Reset();
}

} // namespace
} // namespace hudtest
