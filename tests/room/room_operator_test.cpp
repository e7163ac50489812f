// The operator's commands and chat, the member view and the room log file.
#include "fake_room.h"
#include "platform/os/temp_file.h"
#include "platform/os/text.h"
#include "server/room_log.h"
#include "server/room_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using namespace roomtest;

// Japanese expectations are typed as UTF-8 and pass through here because the room's texts, chat
// and log are compared as CP932 bytes. Plain ASCII such as "second" is the same in both encodings
// and is compared directly.
std::string Cp(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

TEST(RoomOperator, RoomMessageTakesOnlyTheFirstWord) {
    FakeRoom r;
    r.room.OperatorCommand("/roommsg open today only");
    EXPECT_STREQ(r.app->roomMessage, "open");
    EXPECT_TRUE(r.output.Logged(Cp("ルームメッセージを変更しました\r\n")));
}

TEST(RoomOperator, MalformedCommandsChangeNothingAndAreAnswered) {
    // The lines cover a missing number, no digits, digits with a tail ("3x" must not pass as 3), a
    // number too large for 32 bits, a missing message, an unknown command and a bare slash.
    const char* const lines[] = {"/kick", "/kick abc", "/kick 3x", "/kick 99999999999", "/roommsg", "/foo 1", "/"};
    for (const char* line : lines) {
        FakeRoom r;
        ASSERT_EQ(r.Join(0, "a"), 0);
        // A known message is set first, so that a bare "/roommsg" which blanked it would be
        // noticed.
        std::snprintf(r.app->roomMessage, sizeof r.app->roomMessage, "keep");
        // Joining already produced traffic and log lines; without this the exact log comparison
        // and the empty send list below could not hold.
        r.Clear();
        r.room.OperatorCommand(line);
        EXPECT_EQ(r.output.log, std::vector<std::string>{Cp("不正なコマンドです\r\n")}) << line;
        EXPECT_STREQ(r.app->roomMessage, "keep") << line;
        EXPECT_EQ(r.room.OccupiedCount(), 1) << line;
        EXPECT_TRUE(r.lobby.sent.empty()) << line;
    }
}

TEST(RoomOperator, KickEmptiesAComputerSlotForEveryClient) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "host"), 0);
    ASSERT_EQ(r.Join(1, "guest"), 1);
    // A computer has no connection of its own: connection 0 sends the login info that puts it in
    // slot 3.
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(3, "cpu", 1, 3, kSlotComputer));
    r.Clear();
    r.room.OperatorCommand("/kick 3");
    EXPECT_EQ(r.room.slots[3].state, kSlotEmpty);
    for (int e = 0; e < 2; ++e) {
        const auto info = r.lobby.To(e, kMsgPlayerInfo);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(ByValue(As<MsgPlayerInfo>(info[0]).slot), 3);
        EXPECT_EQ(ByValue(As<MsgPlayerInfo>(info[0]).state), kSlotEmpty);
    }
    EXPECT_TRUE(r.output.Logged(Cp("3番をキックしました\r\n")));
    // ShowMembers is not called here, so the view has to be refreshed by the room itself.
    EXPECT_NE(r.output.members.find(Cp("3:--- 空席 ---")), std::string::npos);
}

// 12 is a well-formed number, so it is not answered as a malformed command, although the seats
// only run from 0 to 9.
TEST(RoomOperator, KickOutsideTheRoomKicksNobodyButConfirms) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.room.OperatorCommand("/kick 12");
    EXPECT_EQ(r.room.OccupiedCount(), 1);
    EXPECT_TRUE(r.output.Logged(Cp("12番をキックしました\r\n")));
}

// Kicking a human is announced as kMsgPlayerLeft, where a kicked computer is announced as a
// kMsgPlayerInfo with an empty state. A socket of -1 marks the entry as closed, in the lobby and
// the game table alike.
TEST(RoomOperator, KickAHumanClosesBothConnectionsAndTellsTheOthers) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    ASSERT_EQ(r.Join(1, "b"), 1);
    r.room.OperatorCommand("/kick 1");
    EXPECT_EQ(r.lobby.entries[1].socket, -1);
    EXPECT_EQ(r.game.entries[1].socket, -1);
    EXPECT_EQ(r.lobby.To(0, kMsgPlayerLeft).size(), 1u);
}

TEST(RoomOperator, KickAllEmptiesTheRoomAndAnnouncesTheComputer) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(1, "cpu", 1, 1, kSlotComputer));
    // The computer holds slot 1, so connection 1 gets slot 2. From here on slot and connection
    // numbers differ: To(1, ...) below reads what the player in slot 2 received.
    ASSERT_EQ(r.Join(1, "b"), 2);
    r.Clear();
    r.room.OperatorCommand("/kickall");
    EXPECT_EQ(r.room.OccupiedCount(), 0);
    // Slot 2 was still online when the computer went.
    const auto info = r.lobby.To(1, kMsgPlayerInfo);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(ByValue(As<MsgPlayerInfo>(info[0]).slot), 1);
    EXPECT_TRUE(r.output.Logged(Cp("全員キックしました\r\n")));
    // Three slots were emptied but only two connections closed, since the computer had none.
    EXPECT_EQ(r.lobby.closed.size(), 2u);
}

TEST(RoomOperator, PlainLineIsOperatorChatOnEveryGameConnection) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    ASSERT_EQ(r.Join(1, "b"), 1);
    r.Clear();
    r.room.OperatorCommand(Cp("こんにちは").c_str());
    const std::string said = Cp("*管理者*「こんにちは」");
    for (int e = 0; e < 2; ++e) {
        const auto chat = r.game.To(e, kMsgChatRelay);
        ASSERT_EQ(chat.size(), 1u);
        const auto relay = As<MsgChatRelay>(chat[0]);
        // 0xFFFF lies outside the slots 0 to 9, so the line belongs to no member.
        EXPECT_EQ(ByValue(relay.slot), 0xFFFF);
        EXPECT_EQ(relay.kind, 10);
        // The length counts CP932 bytes without the terminator: 10 for the name and opening
        // bracket, 10 for the five characters and 2 for the closing bracket, 22 in all.
        EXPECT_EQ(relay.length, said.size());
        EXPECT_EQ(std::string(relay.text), said);
    }
    EXPECT_TRUE(r.output.Logged(Cp("チャット：*管理者*「こんにちは」\r\n")));
}

TEST(RoomOperator, LongOperatorChatIsCutWholeCharacters) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.Clear();
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += Cp("あ");
    r.room.OperatorCommand(text.c_str());
    // The 60 characters make 120 bytes. A 45th would end at byte 100, past the limit of 99, so the
    // text stops at 10 + 88 = 98 instead of keeping half a character.
    const auto relay = As<MsgChatRelay>(r.game.To(0, kMsgChatRelay).at(0));
    // "*管理者*「" is 10 bytes; 44 two-byte characters follow within 99 bytes.
    EXPECT_EQ(relay.length, 98);
    EXPECT_EQ(relay.text[98], 0);
}

TEST(RoomMembers, EmptyRoomShowsTenEmptySeats) {
    FakeRoom r;
    r.room.ShowMembers();
    std::string expected = Cp("☆現在のメンバ☆(Player0人 CPU0人)") + "\r\n";
    for (int k = 0; k < 10; ++k)
        expected += std::to_string(k) + Cp(":--- 空席 ---") + "\r\n";
    EXPECT_EQ(r.output.members, expected);
}

TEST(RoomMembers, CountsHumansAndComputers) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(4, "cpu", 1, 1, kSlotComputer));
    // Position 0 is required, so the counts and seat 0 must open the view; the computer's line may
    // stand anywhere after them.
    EXPECT_EQ(r.output.members.find(Cp("☆現在のメンバ☆(Player1人 CPU1人)\r\n0:a\r\n")), 0u);
    EXPECT_NE(r.output.members.find("4:cpu\r\n"), std::string::npos);
}

// The first two texts are checked against bytes written out by hand, not through Cp, so a wrong
// conversion cannot cancel itself out on both sides.
TEST(RoomTexts, AreExactCp932) {
    // "不正なコマンドです" and "全員キックしました" as their CP932 bytes.
    EXPECT_STREQ(RoomText(kTextBadCommand), "\x95\x73\x90\xB3\x82\xC8\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC5\x82\xB7");
    EXPECT_STREQ(RoomText(kTextKickedAll), "\x91\x53\x88\xF5\x83\x4C\x83\x62\x83\x4E\x82\xB5\x82\xDC\x82\xB5\x82\xBD");
    EXPECT_STREQ(RoomText(kTextNonMemberLeft),
                 std::string("\\\\\\ " + Cp("クライアントが切断[非メンバー] ID=%d") + " \\\\\\ ").c_str());
}

TEST(RoomLogFile, AppendsDatedLinesInTextMode) {
    // The temporary file only serves to find a writable folder, which is the part of its path
    // before the last slash.
    const std::string probe = plat::os::CreateTempFile("roomlog");
    ASSERT_FALSE(probe.empty());
    const std::string dir = probe.substr(0, probe.rfind('/'));
    const std::string path = RoomLogPath(dir, 37);
    // The log is appended to, so a file left by an earlier run would add its lines to the entries
    // counted below.
    std::remove(path.c_str());
    EXPECT_EQ(WriteRoomLog(dir, 37, Cp("不正なキャラID Chat")), 1);
    EXPECT_EQ(WriteRoomLog(dir, 37, "second"), 1);
    // Binary mode keeps the carriage returns as they are on disk; the pattern below demands "\r\n"
    // after each entry.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    // Month, day and time may have one or two digits. The only group captures the message after
    // the bracket, which is what gets collected.
    const std::regex line("\\[\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{1,2}:\\d{1,2}\\]([^\r\n]*)\r\n");
    const std::string text = all.str();
    std::vector<std::string> entries;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        entries.push_back((*it)[1]);
    EXPECT_EQ(entries, (std::vector<std::string>{Cp("不正なキャラID Chat"), "second"}));
    // "Room37_log.txt" is 14 characters long, so this compares the file name without the folder.
    EXPECT_EQ(path.substr(path.size() - 14), "Room37_log.txt");
    // A folder that does not exist makes the write return 0, where a written line returns 1.
    EXPECT_EQ(WriteRoomLog(dir + "/missing-folder", 37, "x"), 0);
    std::remove(path.c_str());
    plat::os::RemoveFile(probe.c_str());
}

} // namespace
