// The login scene driven by keys and typed text: the form's fields, the probe of the rooms, the connect and the
// room's answers, and the address and name kept in Config.ini.
#include "client/frontend/online/login_tasks.h"
#include "client/frontend/message_box_task.h"
#include "client/frontend/online/net_texts.h"
#include "e2e/own_network.h"
#include "platform/window/key_map.h"
#include "protocol/server_messages.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace onlinetest;

using LoginSceneTest = SceneTest;

// Opens the login scene with a prepared Config.ini, presses keys and types text, then reads the
// outcome from the scene and the global App. A text field has two copies that must agree: the
// shared text input, which takes the typing, and the address or name in the lobby connection. The
// connecting tests run frames until a field or message box changes, while FixedPeer objects on
// fixed ports play the server. BoxText gives an empty string when there is no scene or no box, so
// it can be polled at any time.
std::string BoxText(NetLoginScene* scene) {
    return scene && scene->messageBox ? scene->messageBox->text : "";
}

TEST_F(LoginSceneTest, FieldsCycleAndTypedTextEditsOnlyTheAddressAndName) {
    WriteConfig("10.0.0.1", "Old");
    NetLoginScene* scene = OpenLogin();
    App& app = GetApp();
    EXPECT_STREQ(app.lobby.serverIp, "10.0.0.1");
    EXPECT_STREQ(app.lobby.playerName, "Old");
    EXPECT_EQ(scene->field, kFieldAddress);
    Type("5");
    EXPECT_STREQ(app.lobby.serverIp, "10.0.0.15");
    // Up and Down belong to the form, not to the text: they move the field without editing it.
    KeyDownMessage(plat::window::vk::kUp);
    Press(SDL_SCANCODE_DOWN);
    // One Down from the address gives the name, so the Up key message before it did not move the
    // field; the pressed key did.
    EXPECT_EQ(scene->field, kFieldName);
    EXPECT_EQ(app.textInput.GetText(), "Old");
    // Types e and r, then a backspace removes the r: Old becomes Olde.
    Type("er\x08");
    EXPECT_STREQ(app.lobby.playerName, "Olde");
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(scene->field, kFieldRobot);
    // The robot field holds no text, so typing there must reach neither of the two strings.
    Type("x");
    EXPECT_STREQ(app.lobby.playerName, "Olde");
    EXPECT_STREQ(app.lobby.serverIp, "10.0.0.15");
    // Going up from the robot passes name, address and connect and then reaches the pilot, so the
    // two Downs that follow lead back to the address.
    const int expected[] = {kFieldName, kFieldAddress, kFieldConnect, kFieldPilot};
    for (int field : expected) {
        Press(SDL_SCANCODE_UP);
        EXPECT_EQ(scene->field, field);
    }
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(scene->field, kFieldAddress);
    // Returning to a text field loads its stored value into the shared text input.
    EXPECT_EQ(app.textInput.GetText(), "10.0.0.15");
}

TEST_F(LoginSceneTest, RobotFieldStepsThroughTheListWithRandomBetweenTheEnds) {
    struct Case {
        int32_t robot;
        int step;
        int32_t next;
    };
    // With 14 robots the valid indexes are 0 to 13, and 999 means random. It sits between the
    // ends: right from 13 gives 999 and right again gives 0, and left runs the same way back.
    const Case cases[] = {{0, -1, 999}, {999, -1, 13}, {13, 1, 999}, {999, 1, 0}, {12, 1, 13}, {5, -1, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(StepLoginRobot(c.robot, c.step, 14), c.next) << c.robot << " " << c.step;
    // With an empty list the step can only give random.
    EXPECT_EQ(StepLoginRobot(3, 1, 0), 999);

    NetLoginScene* scene = OpenLogin();
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    ASSERT_EQ(scene->field, kFieldRobot);
    std::vector<int32_t> seen;
    for (SDL_Scancode key : {SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT}) {
        Press(key);
        seen.push_back(GetApp().loginRobot);
    }
    // Starting at robot 0, two steps left and two right pass random in both directions.
    EXPECT_EQ(seen, (std::vector<int32_t>{999, 13, 999, 0}));
}

TEST_F(LoginSceneTest, PilotFieldCyclesThePilotsAndWithNoneLeftAndRightDoNothing) {
    NetLoginScene* scene = OpenLogin();
    scene->field = kFieldPilot;
    GetApp().pilotIndex = 0;
    Press(SDL_SCANCODE_LEFT);
    Press(SDL_SCANCODE_RIGHT);
    // With no pilots there is nothing to step to, and the index must stay at 0.
    EXPECT_EQ(GetApp().pilotIndex, 0);
    delete GetApp().scene;
    AddPilot("a", "A");
    AddPilot("b", "B");
    scene = OpenLogin();
    scene->field = kFieldPilot;
    std::vector<int32_t> seen;
    // Each comma expression presses the key before it reads the index. With two pilots, left from
    // 0 wraps to 1, the next left gives 0, and right gives 1.
    for (SDL_Scancode key : {SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT})
        seen.push_back((Press(key), GetApp().pilotIndex));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 0, 1}));
}

TEST_F(LoginSceneTest, AddressAndNameAreCutOnACharacterBoundary) {
    // The name field holds 23 bytes. After 22 letters the last character needs at least two more,
    // so it is dropped whole instead of being split.
    WriteConfig(std::string(300, '1'), std::string(22, 'n') + Cp("あ"));
    NetLoginScene* scene = OpenLogin();
    App& app = GetApp();
    EXPECT_EQ(std::string(app.lobby.serverIp), std::string(254, '1'));
    EXPECT_EQ(std::string(app.lobby.playerName), std::string(22, 'n'));
    scene->field = kFieldName;
    app.textInput.SetText("");
    Type(std::string(23, 'a'));
    EXPECT_EQ(std::string(app.lobby.playerName), std::string(23, 'a'));
    Type("b");
    EXPECT_EQ(std::string(app.lobby.playerName), std::string(23, 'a'));
    // The refused letter must not stay in the text input either, or the two copies would differ.
    EXPECT_EQ(app.textInput.GetLength(), 23);
    app.textInput.SetText("");
    Type(std::string(22, 'c') + Cp("い"));
    EXPECT_EQ(std::string(app.lobby.playerName), std::string(22, 'c'));
    scene->field = kFieldAddress;
    // The field was set directly, without a key press, so the text input still holds the name and
    // has to be loaded by hand.
    app.textInput.SetText(app.lobby.serverIp);
    Type("99");
    EXPECT_EQ(std::string(app.lobby.serverIp), std::string(254, '1'));
}

TEST_F(LoginSceneTest, LeavingWritesAddressAndNameToConfigAndTheNextLoginReadsThem) {
    WriteConfig("old.example", "Old");
    NetLoginScene* scene = OpenLogin();
    App& app = GetApp();
    // Both copies are emptied, the text input here and the App's field below, so the old address
    // cannot mix with the typed one.
    app.textInput.SetText("");
    std::memset(app.lobby.serverIp, 0, sizeof app.lobby.serverIp);
    Type("192.168.0.7");
    Press(SDL_SCANCODE_DOWN);
    app.textInput.SetText("");
    std::memset(app.lobby.playerName, 0, sizeof app.lobby.playerName);
    Type(Cp("ミナ"));
    ASSERT_EQ(scene->field, kFieldName);
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(CurrentNetLoginScene(), nullptr);
    // The handler has to go with the scene, or later typing would reach a deleted object.
    EXPECT_EQ(app.textInputHandler, nullptr);
    const std::string config = ConfigText();
    EXPECT_NE(config.find("DefaultIP=192.168.0.7"), std::string::npos) << config;
    EXPECT_NE(config.find("DefaultName=" + Cp("ミナ")), std::string::npos) << config;
    // Cleared again, so the values found after reopening can have come only from the file.
    std::memset(app.lobby.serverIp, 0, sizeof app.lobby.serverIp);
    std::memset(app.lobby.playerName, 0, sizeof app.lobby.playerName);
    OpenLogin();
    EXPECT_STREQ(app.lobby.serverIp, "192.168.0.7");
    EXPECT_EQ(std::string(app.lobby.playerName), Cp("ミナ"));
}

TEST_F(LoginSceneTest, EmptyNameLogsInWithTheChosenPilotsName) {
    AddPilot("p0", "Aoi");
    AddPilot("p1", "Ren");
    OpenLogin();
    App& app = GetApp();
    std::memset(app.lobby.playerName, 0, sizeof app.lobby.playerName);
    app.pilotIndex = 1;
    // An empty name falls back to the pilot at pilotIndex; a typed name wins over it.
    EXPECT_STREQ(LoginName(), app.pilots.sets[1].name);
    std::snprintf(app.lobby.playerName, sizeof app.lobby.playerName, "Typed");
    EXPECT_STREQ(LoginName(), "Typed");
}

TEST_F(LoginSceneTest, ProbeWithEveryRoomDownListsFiveUnreachableRooms) {
    RUN_IN_OWN_NETWORK();
    WriteConfig("127.0.0.1", "P");
    NetLoginScene* scene = OpenLogin();
    scene->field = kFieldConnect;
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return scene->field == kFieldRoomList; }, 10));
    char status[64];
    for (int room = 0; room < kProbedRooms; ++room) {
        EXPECT_EQ(GetApp().roomProbeState[room], kProbeNotAnswered) << room;
        EXPECT_EQ(std::string(RoomStatusText(room, status, sizeof status)), Cp("(接続不可)")) << room;
    }
    // The probe leaves no state behind on the game connection.
    EXPECT_EQ(GetApp().game.stateBits, 0);
    // Esc goes back to the connect field.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(scene->field, kFieldConnect);
}

TEST_F(LoginSceneTest, ProbeAsksEachRoomAndListsTheOneThatAnswers) {
    RUN_IN_OWN_NETWORK();
    WriteConfig("127.0.0.1", "P");
    // Each room has its own port, counted up from 3123, so room 2 listens on 3125.
    FixedPeer room2(3123 + 2);
    ASSERT_TRUE(room2.Listening());
    // Written by the server thread and read after join, so it needs no lock.
    std::vector<uint8_t> asked;
    std::thread server([&] {
        // If no client comes, the thread ends by itself and the join below still returns.
        if (!room2.Take())
            return;
        asked = room2.Next();
        MsgRoomInfo info = {};
        info.type = kMsgRoomInfo;
        info.roomNumber = 2;
        info.gameMode = 1;
        info.humans = 3;
        std::snprintf(info.names[0], sizeof info.names[0], "Kai");
        std::snprintf(info.message, sizeof info.message, "welcome");
        const auto* p = reinterpret_cast<const uint8_t*>(&info);
        room2.Send(std::vector<uint8_t>(p, p + sizeof info));
    });
    NetLoginScene* scene = OpenLogin();
    scene->field = kFieldConnect;
    Press(SDL_SCANCODE_RETURN);
    // The result is kept and checked after the join. A failed assertion here would return while
    // the thread is still joinable, and destroying such a std::thread ends the program.
    const bool listed = FramesUntil([&] { return scene->field == kFieldRoomList; }, 10);
    server.join();
    ASSERT_TRUE(listed);
    EXPECT_EQ(asked, (std::vector<uint8_t>{11, 0}));
    char status[64];
    // Game mode 1 gives the first part of the text and humans = 3 gives the 3 of 3/10.
    EXPECT_EQ(std::string(RoomStatusText(2, status, sizeof status)), Cp("タイムサバイバル(人数=3/10)"));
    EXPECT_EQ(std::string(RoomStatusText(1, status, sizeof status)), Cp("(接続不可)"));
    EXPECT_STREQ(GetApp().roomList[2].names[0], "Kai");
    EXPECT_STREQ(GetApp().roomList[2].message, "welcome");
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_UP);
    // Three Downs and one Up move the cursor from row 0 to row 2.
    EXPECT_EQ(scene->roomCursor, 2);
}

TEST_F(LoginSceneTest, F1JoinsRoomZeroAndEachAnswerOfTheRoomIsShown) {
    RUN_IN_OWN_NETWORK();
    struct Case {
        int32_t reason; // -1: welcome
        const char* boxUtf8;
    };
    const Case cases[] = {
        {-1, nullptr},
        {0, "すでに満員です"},
        {1, "すでにゲームが開始されています"},
        {2, "クライアントのバージョンが違います"},
    };
    WriteConfig("127.0.0.1", "Taro");
    for (const Case& c : cases) {
        // Both listeners live for one pass of the loop, so their ports are free again for the next
        // case.
        FixedPeer lobby(2123), game(3123);
        ASSERT_TRUE(lobby.Listening() && game.Listening());
        NetLoginScene* scene = OpenLogin();
        GetApp().loginRobot = 999;
        // A frame with F1 up first, as a player never presses it on the form's first frame.
        Frame();
        Press(SDL_SCANCODE_F1);
        EXPECT_EQ(GetApp().roomProbeState[0], kProbeNotAnswered);
        // Joining opens two connections, lobby on 2123 and game on 3123, and the login message
        // travels on the lobby one.
        ASSERT_TRUE(lobby.Take(5000) && game.Take(5000)) << c.reason;
        ASSERT_TRUE(FramesUntil([&] { return BoxText(scene) == Cp("入室中・・・"); }));
        MsgLogin login = {};
        const std::vector<uint8_t> sent = lobby.Next();
        // The size is checked first because the copy below reads a whole MsgLogin.
        ASSERT_EQ(sent.size(), sizeof login);
        std::memcpy(&login, sent.data(), sizeof login);
        EXPECT_EQ(login.type, kMsgLogin);
        // The length is bounded by the field, so a name without a terminator is not read past its
        // end.
        EXPECT_EQ(std::string(login.name, strnlen(login.name, sizeof login.name)), "Taro");
        EXPECT_EQ(int32_t{login.robot}, 999);
        EXPECT_EQ(int32_t{login.version}, 1028);
        if (c.reason < 0) {
            lobby.Send(Whole(MsgWelcome{kMsgWelcome, "Taro", 0, 1}));
            ASSERT_TRUE(FramesUntil([] { return CurrentNetRoomScene() != nullptr; }));
            EXPECT_EQ(CurrentNetLoginScene(), nullptr);
            EXPECT_EQ(GetApp().lobby.ownSlot, 0);
            // The welcome gave slot 0, so the greeting on the game connection is type 16 followed
            // by the slot in two bytes.
            EXPECT_EQ(game.Next(), (std::vector<uint8_t>{16, 0, 0}));
        } else {
            lobby.Send(Whole(MsgLoginRefused{kMsgLoginRefused, 0, c.reason}));
            ASSERT_TRUE(FramesUntil([&] { return BoxText(scene) == Cp(c.boxUtf8); })) << c.reason;
            // A refusal puts the join result back to waiting and closes both connections while the
            // box is still open.
            EXPECT_EQ(GetApp().lobby.joinResult, kJoinWaiting);
            EXPECT_EQ(GetApp().lobby.stateBits, 0);
            EXPECT_EQ(GetApp().game.stateBits, 0);
            Press(SDL_SCANCODE_RETURN);
            EXPECT_EQ(BoxText(scene), "");
            EXPECT_EQ(scene->field, kFieldAddress);
        }
        // After a welcome this is the room scene, after a refusal the login scene. It and both
        // connections go, so the next case starts afresh.
        delete GetApp().scene;
        GetApp().scene = nullptr;
        Close(GetApp().lobby);
        Close(GetApp().game);
    }
}

TEST_F(LoginSceneTest, ConnectFailureIsShownAndEnterBringsTheFormBack) {
    RUN_IN_OWN_NETWORK();
    WriteConfig("127.0.0.1", "P");
    NetLoginScene* scene = OpenLogin();
    // Starting on another field shows that Return really moves back to the address.
    scene->field = kFieldRobot;
    Press(SDL_SCANCODE_F1);
    // Nothing listens in this test, so the connect itself fails.
    ASSERT_TRUE(FramesUntil([&] { return BoxText(scene) == Cp("接続が失敗しました。"); }));
    EXPECT_EQ(GetApp().lobby.stateBits, 0);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(BoxText(scene), "");
    EXPECT_EQ(scene->field, kFieldAddress);
    // The form is back: it takes keys again.
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(scene->field, kFieldName);
}

} // namespace
