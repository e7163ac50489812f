// The views' line bookkeeping: the log keeps at most 300 lines before each append.
#include "server/text_view.h"

#include <gtest/gtest.h>

namespace {

TEST(TextView, LogDropsOldestLineBeyondThreeHundred) {
    TextView view;
    for (int i = 0; i < 1000; ++i) {
        view.AppendLog("line " + std::to_string(i) + "\r\n");
        EXPECT_LE(view.LineCount(), kLogViewLineLimit + 1);
    }
    const std::vector<std::string> last = view.LastLines(kLogViewLineLimit + 1);
    ASSERT_EQ(last.size(), 301u);
    EXPECT_EQ(last.front(), "line 700");
    EXPECT_EQ(last[299], "line 999");
    EXPECT_EQ(last.back(), "");
}

TEST(TextView, AppendTextContinuesTheLastLineAndSetTextReplacesAll) {
    TextView view;
    view.AppendText("ab");
    view.AppendText("c\r\nd");
    EXPECT_EQ(view.LineCount(), 2);
    // Asking for five lines when there are two returns just those two.
    EXPECT_EQ(view.LastLines(5), (std::vector<std::string>{"abc", "d"}));
    view.SetText("x");
    EXPECT_EQ(view.Text(), "x");
    EXPECT_EQ(view.LineCount(), 1);
}

} // namespace
