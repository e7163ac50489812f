// The chat log: newest line first, capped at 100 lines.
#include "client/engine/text/chat_log.h"
#include "engine/engine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that a chat log puts each new line at the front, drops the oldest beyond 100 and returns
// the resulting line count, first on a bare list and then through the App. The fixture resets the
// list before each test, and Texts walks from First to the end mark, so its front is the newest
// line. The App test resets the global App before and after itself.
class ChatLogTest : public testing::Test {
protected:
    void SetUp() override { log.Reset(); }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (ChatLine* line = log.First(); !log.IsEnd(line); line = line->next)
            texts.push_back(line->text);
        return texts;
    }

    TaskList<ChatLine> log;
};

TEST_F(ChatLogTest, KeepsTheNewest100LinesNewestFirst) {
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(ChatLogAddLine(log, "line " + std::to_string(i), 0xFF000000u + i), i);
    // The 101st line leaves the count at 100, so the return value is the number of lines kept, not
    // the number ever added.
    EXPECT_EQ(ChatLogAddLine(log, "line 101", 0xFF00FF00u), 100);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 100u);
    EXPECT_EQ(texts.front(), "line 101");
    EXPECT_EQ(texts.back(), "line 2") << "the first line added is gone";
    EXPECT_EQ(log.First()->colour, 0xFF00FF00u);
    EXPECT_EQ(log.tail->prev->colour, 0xFF000002u);
    for (ChatLine* line = log.First(); !log.IsEnd(line); line = line->next)
        EXPECT_EQ(line->key, kChatLineKey);
}

TEST_F(ChatLogTest, MessageJoinsNameAndTextWithAFullWidthColon) {
    ChatLogAddLine(log, "older", 0xFFFFFFFFu);
    EXPECT_EQ(ChatLogAddMessage(log, "Pilot", "hello", 0xFFFF00FFu), 2);
    ASSERT_EQ(Texts().size(), 2u);
    // 0x81 0x46 is the full-width colon in CP932.
    EXPECT_EQ(log.First()->text, "Pilot\x81\x46hello");
    EXPECT_EQ(log.First()->colour, 0xFFFF00FFu);
}

TEST_F(ChatLogTest, NewLineIsOpaqueWhiteAndEmptyByDefault) {
    const ChatLine line;
    EXPECT_EQ(line.colour, 0xFFFFFFFFu);
    EXPECT_TRUE(line.text.empty());
}

// The App's own log: ready at construction, written through the App's operations.
TEST(AppChatLogTest, AppKeepsItsNewest100LinesAndJoinsMessages) {
    enginetest::ResetApp();
    App& app = GetApp();
    ASSERT_NE(app.chatLog.head, nullptr) << "the log is usable right after construction";
    EXPECT_EQ(app.chatLog.Count(), 0);
    EXPECT_EQ(app.AddChatMessage("\x96\xbc", "hi", 0xFFFF00FFu), 1);
    EXPECT_EQ(app.chatLog.First()->text, "\x96\xbc\x81\x46hi");
    EXPECT_EQ(app.chatLog.First()->colour, 0xFFFF00FFu);
    for (int i = 2; i <= 100; ++i)
        ASSERT_EQ(app.AddChatLine("line " + std::to_string(i), 0xFF000000u), i);
    EXPECT_EQ(app.AddChatLine("newest", 0xFF00FF00u), 100);
    EXPECT_EQ(app.chatLog.Count(), 100);
    EXPECT_EQ(app.chatLog.First()->text, "newest");
    EXPECT_EQ(app.chatLog.First()->colour, 0xFF00FF00u);
    EXPECT_EQ(app.chatLog.tail->prev->text, "line 2") << "the message, added first, was pushed out";
    enginetest::ResetApp();
    EXPECT_EQ(GetApp().chatLog.Count(), 0) << "a new App starts with an empty log";
}

} // namespace
