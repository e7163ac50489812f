// The main loop's order, the update pass, the scene switch, menu pacing and the close request's lifetime.
#include "engine_fixture.h"

#include "platform/os/clock.h"

#include <SDL2/SDL_events.h>

#include <cstring>
#include <functional>

namespace enginetest {
namespace {

using std::string;
using Strings = std::vector<string>;

// Drives scene frames, App::Run and the paced frame steps with scripted tasks and scenes that
// append what they do to the shared Log(), so a test proves an order by comparing log lines.
// LogTask logs its updates, draws and destruction, and TestScene logs its end and lets a test
// replace its frame step. Some tests call a frame directly; others let Run loop until a callback
// sets exitRequested, without which the loop would go on. The pacing tests swap in a fake clock,
// so waits are recorded rather than spent.
class LogTask : public Task {
public:
    LogTask() = default;
    ~LogTask() override { Log().push_back("~" + name); }
    int Update() override {
        // Logged before the callback, because a callback may delete the scene and this task with
        // it. Nothing of the task is read after the callback returns.
        Log().push_back("U:" + name);
        return onUpdate ? onUpdate() : result;
    }
    void Draw3D() override { Log().push_back("3D:" + name); }
    void Draw2D() override { Log().push_back("2D:" + name); }

    string name;
    int result = kTaskKeep;
    std::function<int()> onUpdate;
};

class TestScene : public Scene {
public:
    explicit TestScene(string n) : name(std::move(n)) {}
    ~TestScene() override {
        // Members of the base class outlive this body, so the tasks are cleared by hand to get
        // their lines into the log ahead of the scene's own.
        tasks.Clear();
        Log().push_back("~scene:" + name);
    }
    int FrameStep() override { return step ? step(*this) : Frame(); }
    int Frame() { return RunFrame(keys, &frames, false); }
    template <class F> int Paced(F&& f) { return PacedFrameStep(std::forward<F>(f)); }
    template <class F> int DuePaced(uint32_t* due, F&& f) { return DuePacedFrameStep(due, std::forward<F>(f)); }
    LogTask* Add(const string& taskName, uint32_t key, int result = kTaskKeep) {
        LogTask* t = tasks.CreateOf<LogTask>(key);
        t->name = taskName;
        t->result = result;
        return t;
    }

    string name;
    uint8_t keys[kKeyStateSize] = {};
    int32_t frames = 0;
    std::function<int(TestScene&)> step;
};

// Callers open a window first and feed the event before Run, which turns it into quitRequest when
// it handles window messages.
void FeedClose() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    plat::window::FeedEvent(e);
}

// Only this test's own lines (the tear-down's service calls are left out).
Strings Without(const Strings& log, const Strings& drop) {
    Strings out;
    for (const string& s : log) {
        if (std::find(drop.begin(), drop.end(), s) == drop.end())
            out.push_back(s);
    }
    return out;
}
const Strings kTearDownLines = {"sound-release", "input-release", "ime-release"};

TEST_F(EngineTest, TaskReturningOneIsDeletedBeforeItWouldDraw) {
    OpenDevice();
    auto* scene = new TestScene("s");
    GetApp().scene = scene;
    scene->Add("A", 5);
    scene->Add("B", 5, kTaskRemove);
    scene->Add("C", 7);
    Log().clear();
    EXPECT_EQ(scene->Frame(), 0);
    // A and B share key 5 and so keep their creation order. B is deleted straight after its own
    // update, before C's, and drawing starts only when every update is done: first the whole 3D
    // pass, then the 2D pass.
    EXPECT_EQ(Log(), (Strings{"U:A", "U:B", "~B", "U:C", "3D:A", "3D:C", "2D:A", "2D:C"}));
    EXPECT_EQ(scene->tasks.Count(), 2);
}

TEST_F(EngineTest, SelfEndingTaskIsRemovedOnceDone) {
    struct Fade : SelfEndingTask {
        ~Fade() override { Log().push_back("~fade"); }
    };
    auto* scene = new TestScene("s");
    GetApp().scene = scene;
    Fade* fade = scene->tasks.CreateOf<Fade>(10000);
    Log().clear();
    scene->Frame();
    EXPECT_TRUE(Log().empty());
    // Until done is set the task stays in the list from frame to frame; the first frame that finds
    // it set deletes it.
    fade->done = 1;
    scene->Frame();
    EXPECT_EQ(Log(), (Strings{"~fade"}));
    EXPECT_EQ(scene->tasks.Count(), 0);
}

TEST_F(EngineTest, SwitchingTaskStopsTheFrameWithoutDrawing) {
    OpenDevice();
    auto* scene = new TestScene("old");
    GetApp().scene = scene;
    scene->Add("A", 1);
    LogTask* s = scene->Add("S", 2);
    scene->Add("C", 3);
    // Deleting the scene also deletes the list being walked, this task included. The return value
    // is what tells the frame to stop at once without touching the list or the scene again.
    s->onUpdate = [] {
        delete GetApp().scene;
        GetApp().scene = new TestScene("new");
        return kTaskSceneSwitched;
    };
    Log().clear();
    EXPECT_EQ(scene->Frame(), kTaskSceneSwitched);
    // C is destroyed without having been updated, and no 3D or 2D line appears although a device
    // is open.
    EXPECT_EQ(Log(), (Strings{"U:A", "U:S", "~A", "~S", "~C", "~scene:old"}));
}

TEST_F(EngineTest, NewSceneRunsFromTheNextFrameStepAndTearDownDeletesIt) {
    auto* first = new TestScene("first");
    GetApp().scene = first;
    first->Add("switch", 1)->onUpdate = [] {
        delete GetApp().scene;
        auto* next = new TestScene("second");
        next->step = [](TestScene&) {
            Log().push_back("second-step");
            GetApp().exitRequested = 1;
            return 0;
        };
        GetApp().scene = next;
        return kTaskSceneSwitched;
    };
    first->Add("later", 2);
    EXPECT_EQ(GetApp().Run(), 0);
    // The new scene's step comes from the next turn of the loop, not from the frame that made the
    // switch, and "later" is deleted without an update. Run then deletes the current scene and
    // clears the pointer, so the fixture has nothing left to delete.
    EXPECT_EQ(Without(Log(), kTearDownLines),
              (Strings{"U:switch", "~switch", "~later", "~scene:first", "second-step", "~scene:second"}));
    EXPECT_EQ(GetApp().scene, nullptr);
}

TEST_F(EngineTest, NetworkMessagesComeBeforeWindowMessagesAndFrames) {
    OpenWindow();
    App& app = GetApp();
    app.messageHandler = [](uint8_t type, const uint8_t* bytes, int32_t n) {
        Log().push_back("msg:" + std::to_string(type) + ":" + std::to_string(bytes[0]) + ":" + std::to_string(n));
        return 0;
    };
    // The first byte is the type and is not passed on as payload: {9, 90} reaches the handler as
    // type 9 with one byte, 90.
    const uint8_t gameMsg[] = {9, 90}, lobbyMsg[] = {7, 70}, lobbyMsg2[] = {8, 80};
    PushReceived(app.game, gameMsg, 2);
    PushReceived(app.lobby, lobbyMsg, 2);
    PushReceived(app.lobby, lobbyMsg2, 2);
    FeedClose();
    auto* scene = new TestScene("s");
    scene->step = [](TestScene&) {
        Log().push_back("frame quit=" + std::to_string(GetApp().quitRequest));
        GetApp().exitRequested = 1;
        return 0;
    };
    app.scene = scene;
    app.Run();
    // The game message was queued first, yet the lobby goes first, and the connections then take
    // turns: 7, 9, 8. The frame waits until both queues are empty and already sees the close
    // request.
    EXPECT_EQ(Without(Log(), kTearDownLines),
              (Strings{"msg:7:70:1", "msg:9:90:1", "msg:8:80:1", "frame quit=1", "~scene:s"}));
}

TEST_F(EngineTest, MessageWithoutHandlerIsDeletedUnread) {
    App& app = GetApp();
    const uint8_t msg[] = {3, 30};
    PushReceived(app.lobby, msg, 2);
    auto* scene = new TestScene("s");
    scene->step = [](TestScene& s) {
        // From the second frame on a handler is installed: the dropped message must not reach it.
        GetApp().messageHandler = [](uint8_t type, const uint8_t*, int32_t) {
            Log().push_back("late:" + std::to_string(type));
            return 0;
        };
        // No step here runs a real frame, so the counter is free to count steps. The two steps
        // after the first give a message that was wrongly kept the chance to reach the new
        // handler.
        if (++s.frames == 3)
            GetApp().exitRequested = 1;
        return 0;
    };
    app.scene = scene;
    app.Run();
    EXPECT_EQ(Without(Log(), kTearDownLines), (Strings{"~scene:s"}));
    EXPECT_EQ(app.lobby.PopMessage(), nullptr);
}

TEST_F(EngineTest, GameMessageTakenInTheSameTurnSurvivesALobbyHandlerThatDisconnectsTheGame) {
    App& app = GetApp();
    app.messageHandler = [](uint8_t type, const uint8_t*, int32_t) {
        Log().push_back("msg:" + std::to_string(type));
        // Like a lobby message that ends the battle: the game connection goes down at once.
        if (type == 7)
            GetApp().game.Disconnect();
        return 0;
    };
    const uint8_t lobbyMsg[] = {7, 70}, gameMsg[] = {9, 90};
    PushReceived(app.lobby, lobbyMsg, 2);
    PushReceived(app.game, gameMsg, 2);
    auto* scene = new TestScene("s");
    scene->step = [](TestScene&) {
        GetApp().exitRequested = 1;
        return 0;
    };
    app.scene = scene;
    app.Run();
    // The handler for 7 takes the game connection down before 9 is handled. 9 still arrives
    // because it was already off its queue by then; it must not depend on the connection staying
    // up.
    EXPECT_EQ(Without(Log(), kTearDownLines), (Strings{"msg:7", "msg:9", "~scene:s"}));
}

TEST_F(EngineTest, CloseDuringAStepWithoutFrameWaitsForTheNextFrame) {
    OpenWindow();
    auto* scene = new TestScene("room");
    int steps = 0;
    scene->step = [&steps](TestScene& s) {
        // Like a paced scene that is not due yet: the first step runs no frame.
        if (++steps == 1)
            return 0;
        return s.Frame();
    };
    scene->Add("quit-watch", 1)->onUpdate = [] {
        Log().push_back("task sees quit=" + std::to_string(GetApp().quitRequest));
        if (GetApp().quitRequest)
            GetApp().exitRequested = 1;
        return kTaskKeep;
    };
    GetApp().scene = scene;
    FeedClose();
    GetApp().Run();
    // The first step walked no tasks, so clearing the request after it would have lost the close.
    // The second step is the first in which a task can see it, and that task ends the loop.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(Log().front(), "U:quit-watch");
    EXPECT_EQ(Log()[1], "task sees quit=1");
}

TEST_F(EngineTest, CloseRequestLastsOneWalkedFrame) {
    OpenWindow();
    auto* scene = new TestScene("s");
    int frames = 0;
    // The request is dropped once a frame has walked the tasks: the first frame reads 1, the
    // second 0. A task that wants to react has to do so in that one frame.
    scene->Add("watch", 1)->onUpdate = [&frames] {
        Log().push_back("quit=" + std::to_string(GetApp().quitRequest));
        if (++frames == 2)
            GetApp().exitRequested = 1;
        return kTaskKeep;
    };
    GetApp().scene = scene;
    FeedClose();
    GetApp().Run();
    EXPECT_EQ(Without(Log(), kTearDownLines),
              (Strings{"U:watch", "quit=1", "U:watch", "quit=0", "~watch", "~scene:s"}));
}

// A fake clock: frames advance it, sleeps are recorded and advance it too.
struct FakeClock {
    // The hooks are plain function pointers without a context argument, so the state is static. It
    // carries over between tests, which is why SetUp clears the sleeps and the timed tests set the
    // time themselves.
    static inline uint32_t now = 0;
    static inline std::vector<uint32_t> sleeps;
    static uint32_t Now() { return now; }
    static void Sleep(uint32_t ms) {
        sleeps.push_back(ms);
        now += ms;
    }
};
const plat::os::ClockHooks kFakeClock{&FakeClock::Now, &FakeClock::Sleep};

class PacingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FakeClock::sleeps.clear();
        plat::os::SetClockHooks(&kFakeClock);
    }
    void TearDown() override {
        // The hooks go in after the base set-up and come out before the base tear-down, so the
        // fixture's own work does not run on the fake clock.
        plat::os::SetClockHooks(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(PacingTest, MenuFramesArePaddedToSixteenMilliseconds) {
    struct Case {
        uint32_t start;
        uint32_t frameMs;
        std::vector<uint32_t> sleeps;
    };
    // The sleep is 16 less the frame's time, and none at all from 16 ms up. In the wrap case the
    // clock goes from 0xFFFFFFFC to 1, and the unsigned difference is still 5, which leaves 11.
    const Case cases[] = {
        {1000, 20, {}},        {1000, 5, {11}},        {1000, 16, {}},
        {1000, 0, {16}},       {0xFFFFFFFCu, 5, {11}}, // the clock wraps during the frame
        {0xFFFFFFF0u, 40, {}},
    };
    for (const Case& c : cases) {
        FakeClock::now = c.start;
        FakeClock::sleeps.clear();
        // This scene lives on the stack and must not be stored in GetApp().scene, because the
        // fixture's tear-down deletes that pointer.
        TestScene scene("menu");
        scene.Paced([&] {
            FakeClock::now += c.frameMs;
            return 0;
        });
        EXPECT_EQ(FakeClock::sleeps, c.sleeps) << "start " << c.start << ", frame " << c.frameMs << " ms";
    }
}

TEST_F(PacingTest, DuePacedStepWaitsWithoutBlockingAndSurvivesTheClockWrap) {
    TestScene scene("room");
    int frames = 0;
    auto frame = [&] {
        ++frames;
        FakeClock::now += 5;
        return 0;
    };
    // Due just before the wrap, the clock already past it: the frame runs (an unsigned compare would wait
    // for 49 days).
    uint32_t due = 0xFFFFFFF8u;
    FakeClock::now = 3;
    scene.DuePaced(&due, frame);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(FakeClock::sleeps.empty());
    // The next due time counts from the clock at the frame's start, 3, not from its end, 8, nor
    // from the old due time, which would give 8 as well.
    EXPECT_EQ(due, 3u + 16u);
    // Not due yet: one millisecond's sleep and no frame; due again once the clock gets there.
    scene.DuePaced(&due, frame);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(FakeClock::sleeps, (std::vector<uint32_t>{1}));
    FakeClock::now = due;
    scene.DuePaced(&due, frame);
    EXPECT_EQ(frames, 2);
    // A frame longer than 16 ms makes the next one due at once.
    auto slow = [&] {
        ++frames;
        FakeClock::now += 30;
        return 0;
    };
    FakeClock::now = 0xFFFFFFF0u;
    due = FakeClock::now;
    scene.DuePaced(&due, slow);
    // The frame starts at 0xFFFFFFF0 and ends 30 ms later at 14, while start + 16 wraps to 0. The
    // due time is moved up to 14, so lost time is not made up with a burst of frames.
    EXPECT_EQ(due, FakeClock::now);
}

TEST_F(PacingTest, QuitRequestEndsTheProgramWithoutAFrame) {
    GetApp().quitRequest = 1;
    TestScene scene("menu");
    bool ran = false;
    scene.Paced([&] {
        ran = true;
        return 0;
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(GetApp().exitRequested, 1);
    EXPECT_TRUE(FakeClock::sleeps.empty());
}

TEST_F(PacingTest, SwitchedSceneIsNotPadded) {
    TestScene scene("menu");
    // The callback takes no time on the fake clock, so an ordinary result would be padded with 16
    // ms. After a switch the step must return without sleeping.
    scene.Paced([] { return kTaskSceneSwitched; });
    EXPECT_TRUE(FakeClock::sleeps.empty());
}

} // namespace
} // namespace enginetest
