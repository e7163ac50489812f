// The platform dialog: control messages, timers, and headless runs answered from the answers file.
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_view.h"
#include "platform/window/event_pump.h"
#include "tests/ui/dialog_fixture.h"

#include <stb_image.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using plat::ui::ControlKind;
using plat::ui::Dialog;

// Drives a small template dialog in three ways: by calling its methods directly, through DialogBox
// with scripted answers, and through RunDialogView on screen. RecordingProc logs each message into
// the Seen object passed as user data, and the tests compare that log with the dialog's result.
// Tests that construct a Dialog themselves send kMsgInitDialog by hand, because that message fills
// the combo box and starts the timer. The constants are the control ids, and the answers files use
// the same numbers.
constexpr int kOk = 1, kCancel = 2, kCheck = 10, kCombo = 11, kEdit = 12, kTrack = 13, kLabel = 14, kKeepOpen = 15;

const plat::ui::DialogTemplate& TestTemplate() {
    // Static storage keeps the template and its control list alive for any dialog built from the
    // returned reference. The captions are split after \x83 because a hex escape swallows every
    // hex digit that follows, and e, F and b are hex digits.
    static const plat::ui::DialogTemplate t{
        "TESTDLG",
        "\x83"
        "e\x83X\x83g", // テスト
        120,
        80,
        kOk,
        {
            {kOk, ControlKind::kButton, "OK", 5, 60, 40, 14},
            {kCancel, ControlKind::kButton, "Cancel", 50, 60, 40, 14},
            {kCheck, ControlKind::kCheckBox,
             "\x83"
             "`\x83"
             "F\x83"
             "b\x83N",
             5, 5, 60, 12}, // チェック
            {kCombo, ControlKind::kComboBox, nullptr, 5, 20, 60, 12},
            {kEdit, ControlKind::kNumberEdit, "", 70, 20, 40, 12},
            {kTrack, ControlKind::kTrackbar, nullptr, 5, 38, 100, 12},
            {kLabel, ControlKind::kLabel, "hidden", 70, 5, 40, 12, true},
            {kKeepOpen, ControlKind::kButton, "stay", 95, 60, 20, 14},
        },
    };
    return t;
}

// What the procedure saw, and how it ends: OK 0, Cancel 7, the close box 3 unless told to ignore it.
struct Seen {
    // Message and wParam of each call, in order of arrival.
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    // Runs parallel to messages: the same index belongs to the same call.
    std::vector<intptr_t> lParams;
    bool ignoreClose = false;
};

intptr_t RecordingProc(Dialog* d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Seen* seen = static_cast<Seen*>(d->UserData());
    // Logged before acting, so the message that ends the dialog is in the log too.
    seen->messages.emplace_back(message, wParam);
    seen->lParams.push_back(lParam);
    if (message == plat::ui::kMsgInitDialog) {
        d->ComboAddString(kCombo, "a");
        d->ComboAddString(kCombo, "b");
        // Timer 1 with a period of 30 ms, on which the times in the timer test are based.
        d->SetTimer(1, 30);
    } else if (message == plat::ui::kMsgCommand && wParam == kOk) {
        d->EndDialog(0);
    } else if (message == plat::ui::kMsgCommand && wParam == kCancel) {
        d->EndDialog(7);
    } else if (message == plat::ui::kMsgClose && !seen->ignoreClose) {
        d->EndDialog(3);
    }
    return 1;
}

class DialogTest : public DialogFixture {
protected:
    // The log is not cleared here, so counts add up over several runs unless the test replaces
    // seen.
    int Run() { return plat::ui::DialogBox(TestTemplate(), nullptr, RecordingProc, &seen); }
    size_t Count(uint32_t message) const {
        size_t n = 0;
        for (const auto& m : seen.messages)
            n += m.first == message;
        return n;
    }
    Seen seen;
};

TEST_F(DialogTest, TrackbarMessagesPackTheRangeAndKeepTheThumbInside) {
    Dialog d(TestTemplate(), nullptr, RecordingProc, &seen);
    // The shift binds tighter than the or, so the low word holds the minimum 10 and the high word
    // the maximum 60. The next position read gives 10 although no position was set.
    d.SendItemMessage(kTrack, plat::ui::kTrackSetRange, 1, 10 | 60 << 16);
    EXPECT_EQ(d.TrackbarMin(kTrack), 10);
    EXPECT_EQ(d.TrackbarMax(kTrack), 60);
    EXPECT_EQ(d.SendItemMessage(kTrack, plat::ui::kTrackGetPos, 0, 0), 10);
    // 99 lies above the maximum and is held at 60.
    d.SendItemMessage(kTrack, plat::ui::kTrackSetPos, 1, 99);
    EXPECT_EQ(d.SendItemMessage(kTrack, plat::ui::kTrackGetPos, 0, 0), 60);
    d.SendItemMessage(kTrack, plat::ui::kTrackSetPos, 1, 25);
    EXPECT_EQ(d.SendItemMessage(kTrack, plat::ui::kTrackGetPos, 0, 0), 25);
    // The result is 1 while the line size becomes 5, so the return value is not the new size.
    EXPECT_EQ(d.SendItemMessage(kTrack, plat::ui::kTrackSetLineSize, 0, 5), 1);
    EXPECT_EQ(d.TrackbarLineSize(kTrack), 5);
    // Not a trackbar, or no such control.
    EXPECT_EQ(d.SendItemMessage(kCombo, plat::ui::kTrackGetPos, 0, 0), 0);
    EXPECT_EQ(d.SendItemMessage(999, plat::ui::kTrackGetPos, 0, 0), 0);
}

TEST_F(DialogTest, UserActionsNotifyTheProcedureLikeControlsDo) {
    Dialog d(TestTemplate(), nullptr, RecordingProc, &seen);
    d.SendMessage(plat::ui::kMsgInitDialog, 0, 0);
    d.UserClick(kCheck);
    EXPECT_TRUE(d.IsButtonChecked(kCheck));
    EXPECT_EQ(seen.messages.back(), std::make_pair(plat::ui::kMsgCommand, uintptr_t{kCheck}));
    d.UserSelectCombo(kCombo, 1);
    EXPECT_EQ(d.ComboGetCurSel(kCombo), 1);
    // The notification code sits in the high word and the control id in the low word; a plain
    // click has only the id.
    EXPECT_EQ(seen.messages.back().second, uintptr_t{plat::ui::kComboSelChange} << 16 | kCombo);
    const size_t before = seen.messages.size();
    // Two entries make 0 and 1 the valid choices. Refused actions must leave no message in the
    // log.
    d.UserSelectCombo(kCombo, 2); // no such entry
    d.UserClick(kLabel);          // hidden, and not a button
    EXPECT_EQ(seen.messages.size(), before);
    // No range was set here, and 150 stops at 100. The message carries that position in its high
    // word, the scroll code in its low word and the control id as lParam.
    d.UserMoveTrackbar(kTrack, 150, plat::ui::kTrackThumbTrack);
    EXPECT_EQ(seen.messages.back(), std::make_pair(plat::ui::kMsgHScroll, uintptr_t{100} << 16 | 5));
    EXPECT_EQ(seen.lParams.back(), kTrack);
    d.UserSetText(kEdit, "-42");
    bool ok = false;
    EXPECT_EQ(d.GetItemInt(kEdit, &ok), -42);
    EXPECT_TRUE(ok);
    // The whole text has to be a number: 4x gives 0 with the flag cleared, not 4. The flag is what
    // tells this from a typed 0.
    d.UserSetText(kEdit, "4x");
    EXPECT_EQ(d.GetItemInt(kEdit, &ok), 0);
    EXPECT_FALSE(ok);
    // Setting an index beyond the list from code clears the selection.
    d.ComboSetCurSel(kCombo, 5);
    EXPECT_EQ(d.ComboGetCurSel(kCombo), plat::ui::kNoSelection);
}

TEST_F(DialogTest, TimersFireWhenTheirPeriodHasPassed) {
    Dialog d(TestTemplate(), nullptr, RecordingProc, &seen);
    d.SendMessage(plat::ui::kMsgInitDialog, 0, 0);
    d.RunDueTimers(29);
    EXPECT_EQ(Count(plat::ui::kMsgTimer), 0u);
    d.RunDueTimers(30);
    EXPECT_EQ(Count(plat::ui::kMsgTimer), 1u);
    d.RunDueTimers(45);
    EXPECT_EQ(Count(plat::ui::kMsgTimer), 1u);
    // The last tick was at 30, so 45 is 15 ms on and too early, while 61 is past the period.
    d.RunDueTimers(61);
    EXPECT_EQ(Count(plat::ui::kMsgTimer), 2u);
    // A clock started later keeps the time the timer had left.
    d.StartClock(5000);
    // The tick at 61 started a full new period, so 30 ms were left when the clock moved to 5000.
    // The next tick is therefore due at 5030, not at 5029.
    d.RunDueTimers(5029);
    EXPECT_EQ(Count(plat::ui::kMsgTimer), 2u);
    d.RunDueTimers(5030);
    EXPECT_EQ(Count(plat::ui::kMsgTimer), 3u);
    d.KillTimer(1);
    d.RunDueTimers(9000);
    // A killed timer stays silent both for a late clock and for the call that ignores due times.
    d.RunAllTimers();
    EXPECT_EQ(Count(plat::ui::kMsgTimer), 3u);
}

TEST_F(DialogTest, HeadlessRunsTakeTheAnswerOrTheDefaultButton) {
    const struct {
        const char* answers;
        int result;
        size_t ticks;
    } cases[] = {
        {"", 0, 0},                  // no file: the default button
        {"OTHERDLG cancel\n", 0, 0}, // no line for this dialog
        {"TESTDLG cancel\n", 7, 0},
        {"TESTDLG close tick=3\n", 3, 3},
        {"TESTDLG 2\n", 7, 0},
        {"TESTDLG default bogus click=x tick=1\n", 0, 1}, // unreadable words are skipped
    };
    for (const auto& c : cases) {
        // Each case needs an empty log, as the tick count and the first message are checked per
        // run.
        seen = Seen{};
        // The case without a file must stay first: SetUp has unset the variable, and once Answer
        // was called an answers file stays in place for the cases after it.
        if (c.answers[0])
            Answer(c.answers);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), c.result) << c.answers;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(plat::ui::kMsgTimer), c.ticks) << c.answers;
        EXPECT_EQ(seen.messages.front().first, plat::ui::kMsgInitDialog) << c.answers;
    }
}

TEST_F(DialogTest, AnswersAreTakenInOrderPerDialog) {
    Answer("TESTDLG cancel\nTESTDLG ok check=10:1\n");
    EXPECT_EQ(Run(), 7);
    EXPECT_EQ(Run(), 0);
    // The log spans both runs so far. This is checked before the third run, which would add
    // another command.
    EXPECT_EQ(Count(plat::ui::kMsgCommand), 3u); // cancel, the check box, OK
    EXPECT_EQ(Run(), 0);                         // answers used up: the default button
}

TEST_F(DialogTest, HeadlessDialogThatStaysOpenNeverBlocks) {
    // Button 15 only sends a command that RecordingProc does not act on, and with this flag the
    // close message is ignored as well. The run then has to give up by itself after one close.
    seen.ignoreClose = true;
    Answer("TESTDLG 15\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), plat::ui::kDialogFailed);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("still open"), std::string::npos);
    EXPECT_EQ(Count(plat::ui::kMsgClose), 1u);
}

TEST_F(DialogTest, ScreenshotShowsTheControls) {
    const std::string path = (dir / "testdlg.png").string();
    plat::ui::SetDialogScreenshot("TESTDLG", path);
    Answer("TESTDLG ok check=10:1 slide=13:50\n");
    EXPECT_EQ(Run(), 0);
    plat::ui::SetDialogScreenshot("TESTDLG", "");
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << "no screenshot at " << path;
    // The template measures 120 by 80 units, drawn at two pixels per unit.
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 160);
    // Dark pixels (text, the check mark) inside the check box's row, none in an empty corner.
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += pixels[(y * w + x) * 4] < 100;
        return dark;
    };
    // The check box at 5,5 with size 60 by 12 units covers pixels 10 to 130 across and 10 to 34
    // down.
    EXPECT_GT(darkIn(10, 10, 130, 34), 20);
    EXPECT_EQ(darkIn(225, 0, 240, 8), 0);
    stbi_image_free(pixels);
}

// A dialog on screen: the window opens, frames are drawn, timers run on the clock, and a procedure ends it.
intptr_t EndOnThirdTickProc(Dialog* d, uint32_t message, uintptr_t, intptr_t) {
    int* ticks = static_cast<int*>(d->UserData());
    // The counter moves on timer messages alone, since the right side of the and is not evaluated
    // for others.
    if (message == plat::ui::kMsgInitDialog)
        d->SetTimer(1, 5);
    else if (message == plat::ui::kMsgTimer && ++*ticks == 3)
        d->EndDialog(42);
    return 1;
}

TEST_F(DialogTest, OnScreenLoopRunsTimersUntilTheProcedureEndsIt) {
    int ticks = 0;
    Dialog d(TestTemplate(), nullptr, EndOnThirdTickProc, &ticks);
    d.SendMessage(plat::ui::kMsgInitDialog, 0, 0);
    ASSERT_TRUE(plat::ui::RunDialogView(d));
    EXPECT_EQ(d.Result(), 42);
    // Exactly 3 shows that no tick was delivered after EndDialog.
    EXPECT_EQ(ticks, 3);
}

// A dialog opened from another on screen; its first timer tick brings a termination signal.
std::vector<std::string> g_signalLog;

intptr_t SignalledInnerProc(Dialog* d, uint32_t message, uintptr_t, intptr_t) {
    static int ticks = 0;
    if (message == plat::ui::kMsgInitDialog) {
        // The counter is static and would otherwise carry over into a later opening.
        ticks = 0;
        d->SetTimer(1, 5);
    } else if (message == plat::ui::kMsgTimer && ++ticks == 1) {
        // raise returns after the signal handler has run, so the dialog is still open here and has
        // to be ended by the close message that follows.
        std::raise(SIGTERM);
    } else if (message == plat::ui::kMsgTimer && ticks > 1000) {
        d->EndDialog(-3); // the signal was not seen: do not wait for ever
    } else if (message == plat::ui::kMsgClose) {
        g_signalLog.push_back("inner close");
        d->EndDialog(5);
    }
    return 1;
}

// Opens the inner dialog on its first tick and stays open on a close, as a procedure that forgets it might.
intptr_t SignalledOuterProc(Dialog* d, uint32_t message, uintptr_t, intptr_t) {
    int* ticks = static_cast<int*>(d->UserData());
    if (message == plat::ui::kMsgInitDialog) {
        d->SetTimer(1, 5);
    } else if (message == plat::ui::kMsgTimer && ++*ticks == 1) {
        // DialogBox runs its own loop and returns when the inner dialog has ended, so this outer
        // timer message stays unfinished until then. The counter is already past 0, so a further
        // outer tick cannot open a second one.
        const int inner = plat::ui::DialogBox(TestTemplate(), d, SignalledInnerProc, nullptr);
        g_signalLog.push_back("inner ended " + std::to_string(inner));
    } else if (message == plat::ui::kMsgTimer && *ticks > 1000) {
        d->EndDialog(-2); // the signal never arrived: do not wait for ever
    } else if (message == plat::ui::kMsgClose) {
        // Without an EndDialog here, the loop itself has to end the dialog, which gives
        // kDialogFailed.
        g_signalLog.push_back("outer close");
    }
    return 1;
}

TEST_F(DialogTest, CloseSignalClosesEveryDialogOnScreenAndNeverLeavesOneWaiting) {
    // Must come before the first tick, because the default action of SIGTERM would end the test
    // program.
    plat::window::InstallCloseSignals();
    g_signalLog.clear();
    int ticks = 0;
    Dialog d(TestTemplate(), nullptr, SignalledOuterProc, &ticks);
    d.SendMessage(plat::ui::kMsgInitDialog, 0, 0);
    ASSERT_TRUE(plat::ui::RunDialogView(d));
    // Signal handlers and the event pump belong to the process, so both are put back before the
    // checks and before other tests run.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    plat::window::ResetEventPump();
    EXPECT_EQ(d.Result(), plat::ui::kDialogFailed);
    // The inner dialog closes with its own result 5 before the outer one is told to close.
    EXPECT_EQ(g_signalLog, (std::vector<std::string>{"inner close", "inner ended 5", "outer close"}));
}

} // namespace
