// The room scene with loopback peers standing in for the server: what it does when entered, its buttons by
// slot and what they send, readiness with the uploads, the start of the battle, chat, keep-alive and leaving.
#include "client/engine/files/scramble.h"
#include "client/frontend/message_box_task.h"
#include "client/frontend/online/net_message_handler.h"
#include "client/frontend/online/online_battle_link.h"
#include "client/frontend/online/room_button.h"
#include "client/frontend/online/room_tasks.h"
#include "client/frontend/scene_picture.h"
#include "pilots/pilot_fixtures.h"
#include "platform/window/key_map.h"
#include "protocol/server_messages.h"
#include "scene_fixture.h"
#include "support/random_draws.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace onlinetest;
namespace vk = plat::window::vk;

// The title scene factory installed in SetUp sets this when the room asks for the title. It is a
// global and outlives a test, so SetUp clears it each time.
bool g_titleOpened = false;

// Puts the room scene between two loopback peers and drives it with clicks, keys and frames. The
// helpers follow one order: fill slots and files first, then Enter, then drain what entering sent,
// then act and compare the next message byte for byte.
class RoomSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        App& app = GetApp();
        // Button positions are handed to Click as they are, so both scales are pinned at 1.
        app.scaleX = app.scaleY = 1.0f;
        g_titleOpened = false;
        // The factory returns null, so going to the title leaves no room scene behind and the flag
        // is the evidence of where the scene went.
        app.services.titleScene = [] {
            g_titleOpened = true;
            return static_cast<Scene*>(nullptr);
        };
        // A fatal assertion in SetUp makes the framework skip the test body, so no test runs with
        // a connection that was not accepted.
        ASSERT_TRUE(lobby.Accept(app.lobby));
        ASSERT_TRUE(game.Accept(app.game));
        app.pilotIndex = 0;
    }
    // Occupies slots: a human of its own number of the kind given.
    void Occupy(int slot, int32_t kind, int32_t team = -1) {
        // Writes name, kind, announced and team and leaves the other fields alone, so robot, ready
        // or inBattle can be set separately. The name follows the slot: slot 3 becomes "P3", the
        // text the expected messages carry.
        PlayerEntry& e = GetApp().players[slot];
        std::snprintf(e.name, sizeof e.name, "P%d", slot);
        e.kind = kind;
        e.announced = kind == kPlayerHuman;
        // Without a team given each slot gets its own number as team, so slot 4 is on team 4. A
        // negative value means "not given" and is never stored.
        e.team = team < 0 ? slot : team;
    }
    // Puts the player into the room at ownSlot and runs one frame. When it returns, the messages
    // of entering, such as the uploads of the own face and texts, have already been sent, which is
    // why many tests call lobby.Drain() next.
    NetRoomScene* Enter(int ownSlot, int rule = kRuleLivesSurvival) {
        App& app = GetApp();
        app.lobby.ownSlot = ownSlot;
        app.lobby.roomRule = static_cast<uint8_t>(rule);
        // A slot that the test has already filled keeps its team, robot and kind; a human is added
        // just when the slot is still empty.
        if (app.players[ownSlot].kind == kPlayerEmpty)
            Occupy(ownSlot, kPlayerHuman);
        app.scene = GetNetRoomScene();
        Frame();
        return CurrentNetRoomScene();
    }
    // Searches the current scene's list by kind and slot; -1 stands for the buttons that belong to
    // no player row. Hidden and disabled buttons are found too, and null means there is no such
    // button. A room scene must be current.
    RoomButton* Button(RoomButtonKind kind, int slot = -1) {
        NetRoomScene* scene = CurrentNetRoomScene();
        for (int i = 0; i < scene->buttonCount; ++i) {
            if (scene->buttons[i]->kind == kind && scene->buttons[i]->slot == slot)
                return scene->buttons[i];
        }
        return nullptr;
    }
    // Clicks the middle of the button whether or not it is visible or enabled, so a test can show
    // that a click on a hidden one has no effect. The assertion ends this helper, not the test
    // that called it.
    void ClickButton(RoomButtonKind kind, int slot = -1) {
        RoomButton* b = Button(kind, slot);
        ASSERT_NE(b, nullptr);
        Click(b->x + kRoomButtonSize / 2, b->y + kRoomButtonSize / 2);
    }
    // The file ids of the uploads among the messages.
    static std::vector<int> UploadIds(const std::vector<std::vector<uint8_t>>& sent) {
        // The id stands in bytes 1 and 2, low byte first: 302 arrives as 0x2E, 0x01, and 46 | 1 <<
        // 8 gives 302 again. The order of sending is kept, since tests compare it.
        std::vector<int> ids;
        for (const std::vector<uint8_t>& m : sent) {
            if (m.size() >= 7 && m[0] == kMsgVoiceData)
                ids.push_back(m[1] | m[2] << 8);
        }
        return ids;
    }
    // Returns what follows the seven header bytes of the first upload with this id. An empty
    // result means either no such upload or one without data.
    static std::vector<uint8_t> Upload(const std::vector<std::vector<uint8_t>>& sent, int id) {
        for (const std::vector<uint8_t>& m : sent) {
            // The parentheses around the id are needed, because == binds tighter than | in C++.
            if (m.size() >= 7 && m[0] == kMsgVoiceData && (m[1] | m[2] << 8) == id)
                return std::vector<uint8_t>(m.begin() + 7, m.end());
        }
        return {};
    }
    void PilotFile(const std::string& folder, const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(dir / ("pilot/" + folder + "/" + name), bytes);
    }
    // Has to run after the pilot files are written and before Enter, because entering loads the
    // own pilot and uploads from it.
    void ListPilots() { GetApp().pilots.ScanFolders(GetApp().startDirectory); }

    // Room settings, slot info, uploads and readiness arrive at lobby; chat lines, pings and
    // reports arrive at game.
    Peer lobby, game;
};

// Visible and enabled are separate rules. For slot 0, row 1 shows its robot and team buttons but
// they are disabled, as nobody sits there; for slot 3, row 5 is occupied and still hidden. The
// computer button works for slot 0 on empty rows too, since it is what fills them.
TEST_F(RoomSceneTest, SlotZeroSeesEveryRowsButtonsAndSlotThreeOnlyItsOwn) {
    for (int own : {0, 3}) {
        // The second round starts from empty slots, so nothing the first round left in the entries
        // can affect it.
        for (PlayerEntry& e : GetApp().players)
            e.Reset();
        Occupy(0, kPlayerHuman);
        Occupy(3, kPlayerHuman);
        Occupy(5, kPlayerComputer);
        Enter(own);
        for (int slot = 0; slot < 10; ++slot) {
            const bool occupied = slot == 0 || slot == 3 || slot == 5;
            for (RoomButtonKind kind : {RoomButtonKind::kRobotLeft, RoomButtonKind::kRobotRight,
                                        RoomButtonKind::kTeamLeft, RoomButtonKind::kTeamRight}) {
                const RoomButton* b = Button(kind, slot);
                EXPECT_EQ(b->visible, own == 0 || slot == own) << own << " " << slot;
                EXPECT_EQ(b->enabled, occupied && (own == 0 || slot == own)) << own << " " << slot;
            }
            const RoomButton* computer = Button(RoomButtonKind::kComputer, slot);
            EXPECT_EQ(computer->visible && computer->enabled, own == 0) << own << " " << slot;
        }
        EXPECT_TRUE(Button(RoomButtonKind::kSyncLevelRight)->visible && Button(RoomButtonKind::kVoice)->enabled);
        // Enter assigns app.scene without deleting what was there, so the old room is deleted
        // first and the pointer cleared.
        delete GetApp().scene;
        GetApp().scene = nullptr;
    }
}

TEST_F(RoomSceneTest, ButtonsSitWhereTheLayoutPutsThem) {
    // The time buttons are visible in a time survival room, and the check after the loop relies on
    // that.
    Enter(0, kRuleTimeSurvival);
    struct Case {
        RoomButtonKind kind;
        int slot;
        float x, y;
    };
    // Player rows are 42 apart, starting at 55: slot 2 gives 55 + 2 * 42 = 139 and slot 9 gives 55
    // + 9 * 42 = 433. The computer button sits 22 lower in its row, so slot 4 gives 55 + 168 + 22
    // = 245. In the music, robot and team pairs the right button is 16 beyond the left one.
    const Case cases[] = {
        {RoomButtonKind::kMusicLeft, -1, 644, 30},      {RoomButtonKind::kMusicRight, -1, 660, 30},
        {RoomButtonKind::kSyncLevelLeft, -1, 714, 483}, {RoomButtonKind::kSyncLevelRight, -1, 990, 483},
        {RoomButtonKind::kChat, -1, 990, 531},          {RoomButtonKind::kTimeLeft, -1, 714, 627},
        {RoomButtonKind::kVoice, -1, 990, 651},         {RoomButtonKind::kRobotLeft, 2, 483, 139},
        {RoomButtonKind::kRobotRight, 9, 499, 433},     {RoomButtonKind::kTeamLeft, 0, 877, 55},
        {RoomButtonKind::kTeamRight, 1, 893, 97},       {RoomButtonKind::kComputer, 4, 926, 245},
    };
    for (const Case& c : cases) {
        const RoomButton* b = Button(c.kind, c.slot);
        EXPECT_FLOAT_EQ(b->x, c.x) << int(c.kind);
        EXPECT_FLOAT_EQ(b->y, c.y) << int(c.kind);
    }
    EXPECT_TRUE(Button(RoomButtonKind::kTimeRight)->visible);
    EXPECT_EQ(Button(RoomButtonKind::kChat)->slot, -1);
}

TEST_F(RoomSceneTest, TimeButtonsOnlyInATimeSurvivalRoom) {
    Enter(0, kRuleLivesSurvival);
    EXPECT_FALSE(Button(RoomButtonKind::kTimeLeft)->visible);
    // The hidden button keeps its place in the list and its position, so the click lands a few
    // pixels inside where it would be.
    const float y = Button(RoomButtonKind::kTimeRight)->y + 4;
    // A value in the middle of the range: a working button would move it by five either way, so an
    // unchanged 15 cannot be the effect of a limit.
    GetApp().timeLimit = 15;
    Click(Button(RoomButtonKind::kTimeRight)->x + 4, y);
    EXPECT_EQ(GetApp().timeLimit, 15);
    EXPECT_TRUE(lobby.Drain().empty());
}

TEST_F(RoomSceneTest, TeamButtonsCycleThroughTheSpectatorsAndSendTheSlotsInfo) {
    // The teams form a ring of 0 to 9 followed by 100, the spectators. Up from 9 gives 100 and up
    // again gives 0; down from 0 gives 100 and then 9.
    const std::tuple<int32_t, int, int32_t> steps[] = {{9, 1, 100},  {100, 1, 0}, {0, -1, 100},
                                                       {100, -1, 9}, {4, 1, 5},   {5, -1, 4}};
    for (const auto& [team, step, next] : steps)
        EXPECT_EQ(StepTeam(team, step), next) << team << " " << step;

    Occupy(3, kPlayerHuman, 9);
    // A robot number other than zero shows that the message sent for a team change carries the
    // slot's other fields as well.
    GetApp().players[3].robot = 7;
    Enter(3);
    lobby.Drain();
    ClickButton(RoomButtonKind::kTeamRight, 3);
    EXPECT_EQ(GetApp().players[3].team, 100);
    MsgLoginInfo info = {kMsgLoginInfo, 3, "P3", 7, 100, kPlayerHuman};
    EXPECT_EQ(lobby.Next(), Whole(info));
    ClickButton(RoomButtonKind::kTeamRight, 3);
    EXPECT_EQ(GetApp().players[3].team, 0);
    info.team = 0;
    EXPECT_EQ(lobby.Next(), Whole(info));
    // Another player's row is not this player's to change.
    Occupy(4, kPlayerHuman);
    // Slot 4 is occupied, so an empty row cannot be the reason why nothing happens; its team stays
    // the 4 that Occupy gave it.
    ClickButton(RoomButtonKind::kTeamRight, 4);
    EXPECT_EQ(GetApp().players[4].team, 4);
    EXPECT_TRUE(lobby.Drain().empty());
}

TEST_F(RoomSceneTest, RobotButtonsStepThroughTheListAndRandomAndWaitWhileTheSlotIsInBattle) {
    // With 14 robots the valid rows are 0 to 13, and 999 stands for random between the last and
    // the first. Up from 13 gives 999, up again gives 0, and down from 0 gives 999.
    const std::tuple<int32_t, int, int32_t> steps[] = {{13, 1, 999}, {999, 1, 0}, {0, -1, 999}, {999, -1, 13}};
    for (const auto& [robot, step, next] : steps)
        EXPECT_EQ(StepRoomRobot(robot, step, 14), next) << robot << " " << step;
    Occupy(0, kPlayerHuman);
    GetApp().players[0].robot = 13;
    Enter(0);
    lobby.Drain();
    ClickButton(RoomButtonKind::kRobotRight, 0);
    EXPECT_EQ(GetApp().players[0].robot, 999);
    EXPECT_EQ(lobby.Next(), Whole(MsgLoginInfo{kMsgLoginInfo, 0, "P0", 999, 0, kPlayerHuman}));
    // While the slot is marked as in battle, the click must neither change the robot nor send
    // anything, though the same row's button worked just before.
    GetApp().players[0].inBattle = 1;
    ClickButton(RoomButtonKind::kRobotLeft, 0);
    EXPECT_EQ(GetApp().players[0].robot, 999);
    EXPECT_TRUE(lobby.Drain().empty());
}

TEST_F(RoomSceneTest, SettingsButtonsWrapOrHoldAndSendTheWholeRecord) {
    Enter(2, kRuleTimeSurvival);
    lobby.Drain();
    App& app = GetApp();
    // The lambdas hold app by reference and run in the loop, so each case sets its own starting
    // value right before its click, whatever the previous case left.
    struct Case {
        RoomButtonKind kind;
        std::function<void()> before;
        std::function<bool()> after;
    };
    // Sync level (1 to 5), input delay (1 to 20), stage (0 to 3) and voice mode (0 to 2) wrap
    // around. The two rates and the time limit hold at their ends, 10.0 and 60 at the top, for
    // instance. The rates are compared exactly, so a step from 9.9f has to end on the very float
    // 10.0f.
    const Case cases[] = {
        {RoomButtonKind::kSyncLevelRight, [&] { app.syncLevel = 5; }, [&] { return app.syncLevel == 1; }},
        {RoomButtonKind::kSyncLevelLeft, [&] { app.syncLevel = 1; }, [&] { return app.syncLevel == 5; }},
        {RoomButtonKind::kInputDelayRight, [&] { app.inputDelay = 20; }, [&] { return app.inputDelay == 1; }},
        {RoomButtonKind::kInputDelayLeft, [&] { app.inputDelay = 1; }, [&] { return app.inputDelay == 20; }},
        {RoomButtonKind::kChat, [&] { app.chatEnabled = 1; }, [&] { return app.chatEnabled == 0; }},
        {RoomButtonKind::kStageRight, [&] { app.stageIndex = 3; }, [&] { return app.stageIndex == 0; }},
        {RoomButtonKind::kStageLeft, [&] { app.stageIndex = 0; }, [&] { return app.stageIndex == 3; }},
        {RoomButtonKind::kHpRateRight, [&] { app.hpRate = 9.9f; }, [&] { return app.hpRate == 10.0f; }},
        {RoomButtonKind::kHpRateRight, [&] { app.hpRate = 10.0f; }, [&] { return app.hpRate == 10.0f; }},
        {RoomButtonKind::kHpRateLeft, [&] { app.hpRate = 0.1f; }, [&] { return app.hpRate == 0.1f; }},
        {RoomButtonKind::kHpRateLeft, [&] { app.hpRate = 0.2f; }, [&] { return app.hpRate == 0.1f; }},
        {RoomButtonKind::kGeneratorRateRight, [&] { app.generatorRate = 10.0f; },
         [&] { return app.generatorRate == 10.0f; }},
        {RoomButtonKind::kGeneratorRateLeft, [&] { app.generatorRate = 1.0f; },
         [&] { return app.generatorRate == 0.9f; }},
        {RoomButtonKind::kTimeRight, [&] { app.timeLimit = 55; }, [&] { return app.timeLimit == 60; }},
        {RoomButtonKind::kTimeRight, [&] { app.timeLimit = 60; }, [&] { return app.timeLimit == 60; }},
        {RoomButtonKind::kTimeLeft, [&] { app.timeLimit = 5; }, [&] { return app.timeLimit == 5; }},
        {RoomButtonKind::kVoice, [&] { app.voiceMode = 2; }, [&] { return app.voiceMode == 0; }},
        {RoomButtonKind::kVoice, [&] { app.voiceMode = 0; }, [&] { return app.voiceMode == 1; }},
    };
    for (const Case& c : cases) {
        c.before();
        ClickButton(c.kind);
        EXPECT_TRUE(c.after()) << int(c.kind);
        // The expected record is built from the app after the click, so it holds the new value
        // along with the other settings.
        MsgRoomSettings sent = {kMsgRoomSettings,
                                {app.syncLevel, app.inputDelay, app.chatEnabled, app.stageIndex, app.hpRate,
                                 app.generatorRate, app.timeLimit, app.voiceMode}};
        // A message is expected for the cases at a limit too: pressing right at an hp rate of 10.0
        // changes nothing and still sends the record.
        EXPECT_EQ(lobby.Next(), Whole(sent)) << int(c.kind);
    }
    // The record's bytes at the offsets the room reads them.
    app.syncLevel = 2;
    app.inputDelay = 9;
    app.chatEnabled = 0;
    app.stageIndex = 2;
    app.hpRate = 1.5f;
    app.generatorRate = 10.0f;
    app.timeLimit = 20;
    app.voiceMode = 1;
    // The click that sends the record also moves the voice mode from 1 to 2, which is why the last
    // byte below is 2.
    ClickButton(RoomButtonKind::kVoice);
    const std::vector<uint8_t> m = lobby.Next();
    // The fields follow each other without padding: type 1 byte, sync level 4, input delay 4, chat
    // 1, stage 4, the two rates 4 each, time limit 4, voice mode 1, together 27.
    ASSERT_EQ(m.size(), 27u);
    float hp = 0, gen = 0;
    // The rates start at offsets 14 and 18, which are not aligned for a float, so their bytes are
    // copied out instead of being read through a cast pointer.
    std::memcpy(&hp, &m[14], 4);
    std::memcpy(&gen, &m[18], 4);
    EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 14),
              (std::vector<uint8_t>{2, 2, 0, 0, 0, 9, 0, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(hp, 1.5f);
    EXPECT_EQ(gen, 10.0f);
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 22, m.end()), (std::vector<uint8_t>{20, 0, 0, 0, 2}));
}

TEST_F(RoomSceneTest, MusicButtonsCycleTheOwnMusicLocallyAndSendNothing) {
    // Written in reverse order, with one extension in capitals and one file that is no music: the
    // list must come out sorted, must accept .OGG and must leave out the .txt.
    testsupport::WriteFile(dir / "Sound/MyBgm/b.ogg", "x");
    testsupport::WriteFile(dir / "Sound/MyBgm/a.OGG", "x");
    testsupport::WriteFile(dir / "Sound/MyBgm/notes.txt", "x");
    Enter(0);
    lobby.Drain();
    App& app = GetApp();
    EXPECT_EQ(app.bgmList, (std::vector<std::string>{"a.OGG", "b.ogg"}));
    std::vector<int32_t> seen;
    // The comma operator finishes the click before bgmChoice is read. With two files the ring is
    // -2, -1, 0, 1: the first click gives 0, the third wraps from 1 to -2, and the left click goes
    // from -1 back to -2.
    for (int i = 0; i < 4; ++i)
        seen.push_back((ClickButton(RoomButtonKind::kMusicRight), app.bgmChoice));
    seen.push_back((ClickButton(RoomButtonKind::kMusicLeft), app.bgmChoice));
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, -2, -1, -2}));
    EXPECT_TRUE(lobby.Drain().empty());
}

TEST_F(RoomSceneTest, ComputerButtonFillsAnEmptySlotAndEmptiesAnOccupiedOne) {
    Enter(0);
    lobby.Drain();
    App& app = GetApp();
    // Created after the room is entered and right before the click whose draws are checked.
    testsupport::RandomDrawCounter draws;
    ClickButton(RoomButtonKind::kComputer, 6);
    // A reference, so the checks after the second click see the entry as it is then.
    const PlayerEntry& e = app.players[6];
    EXPECT_EQ(e.kind, kPlayerComputer);
    // A row of the opponent table, picked with one battle draw.
    EXPECT_EQ(std::string(e.name, 4), "(AI)");
    EXPECT_EQ(draws.Draws(), 1u);
    // Name, robot and team depend on the row that was drawn, so the expected message takes them
    // from the entry.
    MsgLoginInfo info = {kMsgLoginInfo, 6, {}, e.robot, e.team, kPlayerComputer};
    // The whole array is copied, including what follows the terminator, because the message is
    // compared byte by byte.
    std::memcpy(info.name, e.name, sizeof info.name);
    EXPECT_EQ(lobby.Next(), Whole(info));
    ClickButton(RoomButtonKind::kComputer, 6);
    EXPECT_EQ(e.kind, kPlayerEmpty);
    // Emptying the slot changes just the kind in the message; name, robot and team go out as they
    // were.
    info.kind = kPlayerEmpty;
    EXPECT_EQ(lobby.Next(), Whole(info));
}

TEST_F(RoomSceneTest, EnteringResetsTheBattleFieldsAndUploadsTheOwnFaceAndTexts) {
    const std::string face = pilot_test::Bmp(20, 15);
    PilotFile("mine", "face.png", face);
    // A text file counts up to its first line end: "second" must not appear in the upload.
    PilotFile("mine", "0.txt", "first line\r\nsecond\r\n");
    PilotFile("mine", "3.txt", std::string(120, 'x'));
    PilotFile("mine", "pilot.txt", "Mine\r\n");
    ListPilots();
    App& app = GetApp();
    Occupy(1, kPlayerComputer);
    Occupy(2, kPlayerHuman);
    for (int s : {1, 2}) {
        // Both slots get the same leftovers, but entering clears inBattle for the computer and
        // keeps it for the human, who may still be fighting while this player is back in the room.
        app.players[s].inBattle = 1;
        app.players[s].disconnectedAtFrame = 40;
        app.players[s].pendingPilotLine = 4;
        app.players[s].AddInputRecord(3, ControlInput{}, 0);
    }
    app.AddChatLine("old", 0xFFFFFFFF);
    // Marks slot 2's set as if a text had been received from that player.
    app.pilots.sets[2].texts[0][0] = 'k';
    Enter(4);
    EXPECT_EQ(app.players[1].inBattle, 0);
    EXPECT_EQ(app.players[2].inBattle, 1);
    for (int s : {1, 2}) {
        EXPECT_EQ(app.players[s].inputList.Count(), 0);
        EXPECT_EQ(app.players[s].disconnectedAtFrame, kNoFrameMark);
        EXPECT_EQ(app.players[s].pendingPilotLine, kNoPilotLine);
    }
    // Received pictures and texts stay; the own pilot is loaded into the own slot's set.
    EXPECT_EQ(app.pilots.sets[2].texts[0][0], 'k');
    EXPECT_EQ(app.players[4].pilot, 0);
    EXPECT_STREQ(app.pilots.sets[4].name, "Mine");
    EXPECT_EQ(app.chatLog.Count(), 0);
    EXPECT_EQ(app.messageHandler, &OnNetMessage);
    EXPECT_EQ(app.textInputHandler, &OnRoomChatKey);
    const auto sent = lobby.Drain();
    // The face goes under 100 and text file n under 200 + n, so 0.txt is 200 and 3.txt is 203. The
    // numbers without a file are skipped.
    EXPECT_EQ(UploadIds(sent), (std::vector<int>{100, 200, 203}));
    EXPECT_EQ(Upload(sent, 100), std::vector<uint8_t>(face.begin(), face.end()));
    // A text travels as a block of 100 bytes, and what the line does not fill must be zero.
    std::vector<uint8_t> block(100, 0);
    std::memcpy(block.data(), "first line", 10);
    EXPECT_EQ(Upload(sent, 200), block);
    const std::vector<uint8_t> cut = Upload(sent, 203);
    ASSERT_EQ(cut.size(), 100u);
    // Building the string from a char pointer stops at the first zero, so this also shows that the
    // 120 letters were cut to 98 and terminated inside the block.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data())), std::string(98, 'x'));
}

TEST_F(RoomSceneTest, ReadyUploadsAFixedPilotsVoicesAndFaceUnderTheirLimits) {
    PilotFile("fixed", "face.png", pilot_test::Bmp(8, 8));
    PilotFile("fixed", "0.ogg", std::string(100, 'a'));
    PilotFile("fixed", "8.ogg", std::string(49999, 'b')); // one below the limit
    PilotFile("fixed", "9.ogg", std::string(50000, 'c')); // at the limit
    PilotFile("fixed", "atk1.ogg", "d");
    PilotFile("fixed", "wake5.ogg", "e");
    ListPilots();
    Enter(0);
    // Entering has already uploaded the face once; draining it here means that the 100 found below
    // comes from F1.
    lobby.Drain();
    Press(SDL_SCANCODE_F1);
    const auto sent = lobby.Drain();
    // Numbered voices keep their number, atk1 goes under 10 and wake5 under 44, with the face
    // last. 9.ogg is missing because a voice must be smaller than 50000 bytes; 49999 still passes.
    EXPECT_EQ(UploadIds(sent), (std::vector<int>{0, 8, 10, 44, 100}));
    ASSERT_FALSE(sent.empty());
    // Readiness goes out after the uploads, so the files are on their way before the server hears
    // that this player is ready.
    EXPECT_EQ(sent.back(), (std::vector<uint8_t>{6, 1, 0, 0, 0}));
    // 2 means that readiness was sent and the server has not answered; its answer turns it into 1.
    EXPECT_EQ(GetApp().players[0].ready, 2);
}

TEST_F(RoomSceneTest, ScriptPilotPicturesOverOneHundredKilobytesShowTheMessageAndStayHome) {
    testsupport::MessageBoxRecorder boxes;
    // The two pilots differ in the size of their second picture, one keeping the total below the
    // limit and one going beyond it.
    for (size_t big : {size_t{60000}, size_t{120000}}) {
        const std::string folder = "script" + std::to_string(big);
        PilotFile(folder, "face.bmp", pilot_test::Bmp(4, 4));
        PilotFile(folder, "big.bmp", pilot_test::Bmp(4, 4, 0x123456, big));
        PilotFile(folder, "v.ogg", "voice");
        PilotFile(folder, "pilot.spt",
                  pilot_test::Script({"LoadPic(0, face.bmp)", "LoadPic(1, big.bmp)", "LoadOgg(3, v.ogg)",
                                      "Animation(2)", "#(5)", "ChangePic(1)", "#(7)"}));
    }
    ListPilots();
    for (int p = 0; p < 2; ++p) {
        App& app = GetApp();
        // The round is recognised by its folder name, so the test does not depend on the order in
        // which the scan lists the folders.
        const bool tooBig = std::string(app.pilots.folder[p]).find("120000") != std::string::npos;
        app.pilotIndex = p;
        // The F1 of the previous round left the own slot at 2, and in that state another F1 sends
        // nothing.
        for (PlayerEntry& e : app.players)
            e.ready = 0;
        Enter(0);
        EXPECT_EQ(UploadIds(lobby.Drain()), (std::vector<int>{100})) << p;
        // The recorder collects over both rounds, so the check compares with the count from before
        // the key press.
        const size_t shown = boxes.boxes().size();
        Press(SDL_SCANCODE_F1);
        const auto sent = lobby.Drain();
        if (tooBig) {
            // Over the limit both pictures are held back, not just the big one, while voice 3 and
            // animation 302 are still sent.
            EXPECT_EQ(UploadIds(sent), (std::vector<int>{3, 302}));
            ASSERT_EQ(boxes.boxes().size(), shown + 1);
            EXPECT_EQ(boxes.boxes().back().first,
                      Cp("パイロット画像の総容量が多きすぎます。合計で100Kバイト以内にしてください"));
            EXPECT_EQ(boxes.boxes().back().second, Cp("画像送信エラー"));
        } else {
            EXPECT_EQ(UploadIds(sent), (std::vector<int>{3, 302, 100, 101}));
            EXPECT_EQ(boxes.boxes().size(), shown);
        }
        EXPECT_EQ(Upload(sent, 302), (std::vector<uint8_t>{5, 0, 1, 255, 7, 0, 0, 255}));
        delete GetApp().scene;
        GetApp().scene = nullptr;
    }
}

TEST_F(RoomSceneTest, SpectatorsF1UploadsNothingButStillSaysReady) {
    PilotFile("fixed", "face.png", pilot_test::Bmp(8, 8));
    PilotFile("fixed", "0.ogg", "voice");
    ListPilots();
    // The pilot has a face and a voice on disk, so missing uploads are due to the team and not to
    // missing files.
    Occupy(2, kPlayerHuman, kSpectatorTeam);
    Enter(2);
    lobby.Drain();
    Press(SDL_SCANCODE_F1);
    EXPECT_EQ(lobby.Drain(), (std::vector<std::vector<uint8_t>>{{6, 1, 0, 0, 0}}));
}

TEST_F(RoomSceneTest, F1WhileAnotherSlotIsInARunningBattleDoesNothing) {
    Occupy(4, kPlayerHuman);
    // The flag survives entering because the slot is a human without an unmanned mark; with such a
    // mark the room would clear it, as the keep-alive test shows.
    GetApp().players[4].inBattle = 1;
    Enter(0);
    lobby.Drain();
    Press(SDL_SCANCODE_F1);
    EXPECT_TRUE(lobby.Drain().empty());
    EXPECT_EQ(GetApp().players[0].ready, 0);
    // Once that player is back in the room, F1 works.
    GetApp().players[4].inBattle = 0;
    Press(SDL_SCANCODE_F1);
    EXPECT_EQ(lobby.Drain(), (std::vector<std::vector<uint8_t>>{{6, 1, 0, 0, 0}}));
}

TEST_F(RoomSceneTest, ReadyCanBeCancelledOnceConfirmedAndTheStartPictureLeadsToTheBattleAfterSixtyFrames) {
    Occupy(1, kPlayerHuman);
    App& app = GetApp();
    // An unusual value, so that finding 12 in app.lobby after the switch shows it was taken over
    // from the setting.
    app.inputDelay = 12;
    Enter(0);
    lobby.Drain();
    Frame();
    Press(SDL_SCANCODE_F1);
    EXPECT_EQ(lobby.Drain(), (std::vector<std::vector<uint8_t>>{{6, 1, 0, 0, 0}}));
    // Not yet confirmed: F1 does not cancel.
    Press(SDL_SCANCODE_F1);
    EXPECT_TRUE(lobby.Drain().empty());
    // The server's player info ends with the ready value 1, which confirms the request and makes
    // cancelling possible.
    lobby.Send(Whole(MsgPlayerInfo{kMsgPlayerInfo, "P0", 0, 0, 0, 0, kPlayerHuman, 1}));
    // The message crosses a real socket and may need several frames to arrive, so the wait has a
    // frame limit instead of a fixed count.
    ASSERT_TRUE(FramesUntil([&] { return app.players[0].ready == 1; }, 200));
    Press(SDL_SCANCODE_F1);
    EXPECT_EQ(lobby.Drain(), (std::vector<std::vector<uint8_t>>{{6, 0, 0, 0, 0}}));
    Press(SDL_SCANCODE_F1);
    EXPECT_EQ(lobby.Drain(), (std::vector<std::vector<uint8_t>>{{6, 1, 0, 0, 0}}));

    app.players[1].ready = 1;
    lobby.Send(Whole(MsgBattleBegin{kMsgBattleBegin, 777}));
    // Good until the battle starts; after that the room scene is gone, so the loop below asks for
    // the current scene instead of using this pointer.
    NetRoomScene* scene = CurrentNetRoomScene();
    ASSERT_TRUE(FramesUntil([&] { return scene->tasks.Find(kMessageBoxKey) != nullptr; }, 100));
    // By the time the picture is up, the begin mark has been consumed and the seed from the
    // message stored.
    EXPECT_EQ(app.lobby.battleBegun, 0);
    EXPECT_EQ(app.battleSeed, 777u);
    int frames = 0;
    // The limit of 100 ends the loop with a failed comparison if the switch does not come.
    while (CurrentNetRoomScene() && frames < 100) {
        Frame();
        ++frames;
    }
    // The picture's first frame came before the count; the sixtieth after it switches.
    EXPECT_EQ(frames, kStartPictureFrames);
    EXPECT_TRUE(OnlineBattleSceneExists());
    EXPECT_EQ(app.gameMode, kGameModeOnline);
    EXPECT_EQ(app.demoPlay, 0);
    EXPECT_EQ(app.lobby.inputDelay, 12);
    // Both ready flags are cleared at the switch, so a later return to the room does not find them
    // still set.
    EXPECT_EQ(app.players[0].ready, 0);
    EXPECT_EQ(app.players[1].ready, 0);
}

TEST_F(RoomSceneTest, LostServerShowsItsBoxAndEnterGoesToTheTitle) {
    NetRoomScene* scene = Enter(0);
    plat::net::CloseSocket(lobby.socket);
    // The handle is closed, so the peer must not go on holding its number.
    lobby.socket = plat::net::kInvalidSocket;
    // The start picture uses the same task key, so finding a box is not enough and its text is
    // compared as well.
    ASSERT_TRUE(FramesUntil([&] {
        const Task* box = scene->tasks.Find(kMessageBoxKey);
        return box && std::string(static_cast<const LoginMessageBoxTask*>(box)->text) == Cp("サーバから切断されました");
    }));
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(CurrentNetRoomScene(), nullptr);
    EXPECT_TRUE(g_titleOpened);
    EXPECT_EQ(GetApp().game.stateBits, 0);
}

TEST_F(RoomSceneTest, EscLeavesToTheLoginAndWhileReadyToTheTitle) {
    Enter(0);
    KeyDownMessage(vk::kEscape);
    Frame();
    EXPECT_EQ(CurrentNetRoomScene(), nullptr);
    EXPECT_NE(CurrentNetLoginScene(), nullptr);
    // Leaving for the login closes the lobby connection, and the second half therefore needs new
    // peers.
    EXPECT_EQ(GetApp().lobby.stateBits, 0);
    delete GetApp().scene;
    GetApp().scene = nullptr;

    Peer lobby2, game2;
    ASSERT_TRUE(lobby2.Accept(GetApp().lobby));
    ASSERT_TRUE(game2.Accept(GetApp().game));
    Enter(0);
    Frame();
    // No answer from the server is played here, so a readiness that is sent but unconfirmed is
    // already enough for Esc to lead to the title.
    Press(SDL_SCANCODE_F1);
    KeyDownMessage(vk::kEscape);
    Frame();
    EXPECT_EQ(CurrentNetRoomScene(), nullptr);
    EXPECT_EQ(CurrentNetLoginScene(), nullptr);
    EXPECT_TRUE(g_titleOpened);
}

TEST_F(RoomSceneTest, ChatEnterSendsTheLineCutToSixtyBytesUnlessTheFilesAreBeingSent) {
    Enter(3);
    // 59 letters leave one byte free, too little for the multi-byte character. It must be refused
    // whole, since half of it would corrupt the line.
    Type(std::string(59, 'a') + Cp("あ"));
    EXPECT_EQ(GetApp().textInput.GetText(), std::string(59, 'a'));
    // The Up key comes before Return and must leave the typed line as it is.
    KeyDownMessage(vk::kUp);
    KeyDownMessage(vk::kReturn);
    // Zeroed first, so the unused rest of the text field is compared as zeros.
    MsgChat chat = {};
    chat.type = kMsgChat;
    chat.slot = 3;
    chat.length = 59;
    std::memset(chat.text, 'a', 59);
    EXPECT_EQ(game.Next(), Whole(chat));
    EXPECT_EQ(GetApp().textInput.GetText(), "");
    // The line is empty now, so this Return must send nothing; the drain further down would show
    // it.
    KeyDownMessage(vk::kReturn);
    // While the slot is at 2, Return neither sends the line nor loses it: "later" is still in the
    // input afterwards.
    GetApp().players[3].ready = 2;
    Type("later");
    KeyDownMessage(vk::kReturn);
    EXPECT_TRUE(game.Drain().empty());
    EXPECT_EQ(GetApp().textInput.GetText(), "later");
}

TEST_F(RoomSceneTest, KeepAlivePingsAtNinetyReportsAtOneEightyAndFreesPlayersWhoLeftTheBattle) {
    App& app = GetApp();
    Occupy(2, kPlayerHuman);
    app.players[2].inBattle = 1;
    // The mark tells that the player left the battle, so entering the room frees the slot for the
    // next one.
    app.players[2].unmannedAtFrame = 77;
    NetRoomScene* scene = Enter(0);
    EXPECT_EQ(app.players[2].inBattle, 0);
    EXPECT_EQ(app.players[2].unmannedAtFrame, kNoFrameMark);
    // Two different bytes show the order: 0x0123 goes out as 0x23, 0x01.
    app.players[0].roundTrip = 0x0123;
    // The scene's own counter is used, since Enter has already run a frame.
    while (scene->frameCounter < 180)
        Frame();
    const auto sent = game.Drain();
    std::vector<std::vector<uint8_t>> reports;
    for (const auto& m : sent) {
        // Other traffic on this connection is ignored; the ping of frame 90 and the report of
        // frame 180 must be there once each, in this order.
        if (m[0] == kMsgPing || m[0] == kMsgFps)
            reports.push_back(m);
    }
    EXPECT_EQ(reports, (std::vector<std::vector<uint8_t>>{{10, 0}, {9, 0, 0x23, 0x01}}));
}

TEST_F(RoomSceneTest, ScenePicturesLoadScrambledAsGeneratedOrPlainAndAnythingElseStaysEmpty) {
    std::string scrambled = pilot_test::Bmp(6, 5);
    ScrambleBytes(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), kDataFileKey);
    testsupport::WriteFile(dir / "s.bmp", scrambled);
    testsupport::WriteFile(dir / "p.bmp", pilot_test::Bmp(7, 5));
    testsupport::WriteFile(dir / "bad.bmp", "BM not a picture at all");
    struct Case {
        const char* file;
        bool loaded;
        uint32_t width;
    };
    // The scrambled and the plain picture have different widths, 6 and 7, so a mix-up would show.
    // bad.bmp begins like a bitmap but cannot be decoded, and none.bmp does not exist.
    const Case cases[] = {{"s.bmp", true, 6}, {"p.bmp", true, 7}, {"bad.bmp", false, 0}, {"none.bmp", false, 0}};
    for (const Case& c : cases) {
        // A new texture for each case, so a failed load cannot appear to have an image left from
        // the one before.
        Texture t;
        EXPECT_EQ(LoadScenePicture(&t, dir / c.file), c.loaded) << c.file;
        EXPECT_EQ(t.HasImage(), c.loaded) << c.file;
        if (c.loaded) {
            EXPECT_EQ(t.info.width, c.width) << c.file;
        }
    }
}

TEST_F(RoomSceneTest, RobotNamesComeFromTheNameLineOfEachFoldersScript) {
    // Stores the script scrambled with the data file key, the form in which the name reader gets
    // it here.
    auto write = [&](const std::string& folder, const std::string& text) {
        std::string bytes = text;
        ScrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), kDataFileKey);
        testsupport::WriteFile(dir / (folder + "/Script.spt"), bytes);
    };
    // The first Name is inside a comment and must be passed over. The second is indented, has a
    // space before its bracket and is the one wanted; the third shows that the search stops at the
    // first match.
    write("robo/A", "' a comment Name (Wrong)\r\n\r\n  HP(100)\r\n  Name (Zephyr Mk2)\r\nName (Later)\r\n");
    write("robo/B", "HP(5)\r\n");
    char name[kRobotNameSize];
    ReadRobotDisplayName("robo/A", name, sizeof name);
    EXPECT_STREQ(name, "Zephyr Mk2");
    // The buffer still holds "Zephyr Mk2", so an empty result shows that the reader clears it when
    // a script has no Name line, and below when there is no script.
    ReadRobotDisplayName("robo/B", name, sizeof name);
    EXPECT_STREQ(name, "");
    ReadRobotDisplayName("robo/missing", name, sizeof name);
    EXPECT_STREQ(name, "");
}

} // namespace
