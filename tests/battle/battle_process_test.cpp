// The real robot program headless on the generated data, its clock advanced by its own frames and its seed fixed:
// the title runs into its idle demo, the demo battle is photographed with PrintScreen, and its per-frame state
// digest is the same over 3,000 frames in two processes, drawn or not, at two window sizes and in a -O0 build; the
// TeamBattle demo of the title's F2 key gives the same digest in two processes; and each demo plays to its own end
// and back to the title alike in two processes.
#include "support/test_support.h"

#include "platform/gfx/image_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace battletest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Far past what a run takes on a busy machine, and inside the test time-out of 900 s.
constexpr auto kRunTimeout = std::chrono::seconds(850);
constexpr size_t kDigestFrames = 3000;
constexpr const char kSeed[] = "20240601";
// The game's folders the runs share; each run has its own start folder around them (its own Config.ini and
// ScreenShot folder).
constexpr const char* kDataFolders[] = {"Sound", "Texture", "X", "data", "map", "pilot", "robo"};

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

size_t LineCount(const std::string& path) {
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

// The lines of the first battle in a digest file: up to the line where the frames start again from 1 (the next
// battle); empty while that next battle has not begun.
std::vector<std::string> FirstBattle(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!lines.empty() && line.rfind("1 ", 0) == 0)
            return lines;
        lines.push_back(line);
    }
    return {};
}

// The combatant count of a digest line (its fourth field).
int Combatants(const std::string& line) {
    unsigned frame = 0, state = 0;
    unsigned long long hash = 0;
    int combatants = -1;
    return std::sscanf(line.c_str(), "%u %x %llx %d", &frame, &state, &hash, &combatants) == 4 ? combatants : -1;
}

std::vector<std::string> FirstLines(const std::string& path, size_t n) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; out.size() < n && std::getline(in, line);)
        out.push_back(line);
    return out;
}

// One headless run of a robot binary in a start folder of its own.
class RobotRun {
public:
    RobotRun(const std::string& exe, std::vector<std::string> env) : exe_(exe), env_(std::move(env)) {
        const std::string game = Env("GAME_DIR");
        for (const char* f : kDataFolders)
            fs::create_directory_symlink(game + "/" + f, dir_ / f);
        fs::copy_file(game + "/Config.ini", dir_ / "Config.ini");
        env_.push_back("XDG_CONFIG_HOME=" + (dir_ / "config"));
        env_.push_back("ROBOT_DIGEST=" + digest());
    }
    ~RobotRun() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string digest() const { return dir_ / "digest.txt"; }
    std::string shot() const { return dir_ / "ScreenShot/Shot000.png"; }
    std::string stderrText() const { return testsupport::ReadFile(dir_ / "stderr.txt"); }
    std::string path(const std::string& rel) const { return dir_ / rel; }

    void Start() {
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "ROBOT_FAST_CLOCK=1",
                                        std::string("ROBOT_SEED=") + kSeed};
        env.insert(env.end(), env_.begin(), env_.end());
        const std::string err = dir_ / "stderr.txt";
        pid_ = fork();
        if (pid_ == 0) {
            for (const char* v : {"ROBOT_REPLAY", "ROBOT_DIALOG_ANSWERS", "ROBOT_NO_DRAW", "ROBOT_START_SCENE"})
                unsetenv(v);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
                dup2(fd, 2);
            if (chdir(dir_.path().c_str()) != 0)
                _exit(126);
            execl(exe_.c_str(), exe_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // True once done() holds; the program still runs.
    template <class Done> bool WaitFor(Done done, Clock::time_point end) {
        while (Clock::now() < end) {
            if (done())
                return true;
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                reaped_ = true;
                return done();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Closes it as a signal closes the window; its exit code, -1 when it did not end in time or ended by a signal.
    int Stop() {
        if (!reaped_) {
            kill(pid_, SIGTERM);
            const auto end = Clock::now() + std::chrono::seconds(60);
            while (!reaped_ && Clock::now() < end) {
                if (waitpid(pid_, &status_, WNOHANG) == pid_)
                    reaped_ = true;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (!reaped_)
            return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    testsupport::TempDir dir_;
    std::string exe_;
    std::vector<std::string> env_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
};

std::string ReleaseRobot() {
    return Env("BUILD_DIR") + "/bin/robot";
}

class BattleProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env("BUILD_DIR").empty());
        ASSERT_FALSE(Env("GAME_DIR").empty());
    }
};

TEST_F(BattleProcessTest, IdleTitleRunsIntoTheDemoWhosePrintScreenPictureShowsMoreThanTheClearColour) {
    // The title idles 1,500 frames; the battle then steps about every 17 turns: turn 4,000 is in its banner.
    testsupport::TempDir files;
    const std::string replay = files / "replay";
    testsupport::WriteFile(replay, "4000 down PrintScreen\n4300 up PrintScreen\n");
    RobotRun shot(ReleaseRobot(), {"ROBOT_REPLAY=" + replay});
    shot.Start();
    const auto end = Clock::now() + kRunTimeout;
    ASSERT_TRUE(shot.WaitFor([&] { return fs::exists(shot.shot()) && LineCount(shot.digest()) > 400; }, end))
        << shot.stderrText();
    EXPECT_EQ(shot.Stop(), 0) << shot.stderrText();
    EXPECT_FALSE(fs::exists(shot.path("ScreenShot/Shot001.png"))) << "one press, one picture";

    const std::string bytes = testsupport::ReadFile(shot.shot());
    plat::gfx::DecodedImage image;
    std::string error;
    ASSERT_TRUE(plat::gfx::DecodeImage(bytes.data(), bytes.size(), {}, &image, &error)) << error;
    ASSERT_EQ(image.levels[0].width, 1024u);
    ASSERT_EQ(image.levels[0].height, 768u);
    fs::copy_file(shot.shot(), Env("BUILD_DIR") + "/battle_demo_1024x768.png", fs::copy_options::overwrite_existing);
    std::map<uint32_t, size_t> colours;
    for (uint32_t p : image.levels[0].pixels)
        ++colours[p & 0xFFFFFFu];
    size_t most = 0;
    for (const auto& [c, n] : colours)
        most = std::max(most, n);
    const size_t total = image.levels[0].pixels.size();
    EXPECT_LT(most, total * 95 / 100) << "not one flat clear colour";
    EXPECT_GT(colours.size(), 100u);
}

TEST_F(BattleProcessTest, DemoBattleDigestIsTheSameInEveryRunDrawnOrNotAtEitherSizeAndAtO0) {
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "a sanitized robot drawing every frame takes minutes; the other whole-program runs stay";
    const std::string answers640 = Env("BUILD_DIR") + "/battle_digest_640x480.answers";
    testsupport::WriteFile(answers640, "SETTINGDIALOG ok select=1001:1\n");
    const std::string o0 = Env("SOURCE_DIR") + "/build-o0/bin/robot";
    const bool haveO0 = fs::exists(o0);
    struct Variant {
        const char* name;
        std::string exe;
        std::vector<std::string> env;
    };
    // Drawing every frame on the software renderer is what costs: one run draws them all, at the small size, and
    // the others, at 1024x768, only compute. Each pair differs in one thing or two, never in none.
    std::vector<Variant> variants = {
        {"never drawn at 1024x768", ReleaseRobot(), {"ROBOT_NO_DRAW=1"}},
        {"second process", ReleaseRobot(), {"ROBOT_NO_DRAW=1"}},
        {"every frame drawn at 640x480", ReleaseRobot(), {"ROBOT_DIALOG_ANSWERS=" + answers640}},
    };
    if (haveO0)
        variants.push_back({"-O0 build", o0, {"ROBOT_NO_DRAW=1"}});
    std::vector<std::unique_ptr<RobotRun>> runs;
    for (const Variant& v : variants) {
        runs.push_back(std::make_unique<RobotRun>(v.exe, v.env));
        runs.back()->Start();
    }
    const auto end = Clock::now() + kRunTimeout;
    for (size_t i = 0; i < runs.size(); ++i) {
        RobotRun& r = *runs[i];
        EXPECT_TRUE(r.WaitFor([&] { return LineCount(r.digest()) >= kDigestFrames; }, end)) << variants[i].name << "\n"
                                                                                            << r.stderrText();
        EXPECT_EQ(r.Stop(), 0) << variants[i].name;
    }
    const std::vector<std::string> reference = FirstLines(runs[0]->digest(), kDigestFrames);
    ASSERT_EQ(reference.size(), kDigestFrames);
    EXPECT_EQ(reference.front().rfind("1 ", 0), 0u) << "the first line is the battle's first frame";
    for (size_t i = 1; i < runs.size(); ++i) {
        const std::vector<std::string> lines = FirstLines(runs[i]->digest(), kDigestFrames);
        ASSERT_EQ(lines.size(), kDigestFrames) << variants[i].name;
        for (size_t k = 0; k < kDigestFrames; ++k)
            ASSERT_EQ(lines[k], reference[k]) << variants[i].name << " differs at line " << k + 1;
    }
    if (!haveO0)
        GTEST_SKIP() << "no -O0 build at " << o0 << " (scripts/test builds it): the other runs agree";
}

// F3 on the title starts a blitz tactics demo: the player and the enemy commander among four battleships on the
// tactical map, the escorts leaving the ships every 1,300 frames, until a flagship is wrecked (with the fixed seed
// near frame 20,000). Two undrawn processes play it to that end and write the same digest; a drawn one agrees with
// them past the first wave (drawing is slow on the software renderer, so it covers a shorter stretch).
TEST_F(BattleProcessTest, BlitzTacticsDemoWithItsBattleshipsGivesTheSameDigestInTwoProcesses) {
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "a sanitized robot plays these frames several times slower";
    constexpr size_t kDrawnFrames = 1400;
    testsupport::TempDir files;
    const std::string replay = files / "replay";
    testsupport::WriteFile(replay, "100 down F3\n110 up F3\n");
    RobotRun drawn(ReleaseRobot(), {"ROBOT_REPLAY=" + replay});
    RobotRun first(ReleaseRobot(), {"ROBOT_REPLAY=" + replay, "ROBOT_NO_DRAW=1"});
    RobotRun second(ReleaseRobot(), {"ROBOT_REPLAY=" + replay, "ROBOT_NO_DRAW=1"});
    drawn.Start();
    first.Start();
    second.Start();
    // The rule notes its end, then the last frame's line comes; the paused battle writes no more.
    auto ended = [](const RobotRun& r) {
        const std::vector<std::string> lines = FirstLines(r.digest(), SIZE_MAX);
        return lines.size() >= 2 && lines[lines.size() - 2] == "battle-end";
    };
    const auto end = Clock::now() + kRunTimeout;
    for (RobotRun* r : {&first, &second}) {
        EXPECT_TRUE(r->WaitFor([&] { return ended(*r); }, end))
            << "no flagship wrecked by frame " << LineCount(r->digest()) << "\n"
            << r->stderrText();
        EXPECT_EQ(r->Stop(), 0);
    }
    EXPECT_TRUE(drawn.WaitFor([&] { return LineCount(drawn.digest()) >= kDrawnFrames; }, end)) << drawn.stderrText();
    EXPECT_EQ(drawn.Stop(), 0);
    const std::vector<std::string> a = FirstLines(first.digest(), SIZE_MAX);
    const std::vector<std::string> b = FirstLines(second.digest(), SIZE_MAX);
    const std::vector<std::string> c = FirstLines(drawn.digest(), kDrawnFrames);
    ASSERT_GE(a.size(), 1302u);
    ASSERT_EQ(a.size(), b.size()) << "the two processes ended at different frames";
    ASSERT_EQ(c.size(), kDrawnFrames);
    for (size_t k = 0; k < a.size(); ++k)
        ASSERT_EQ(a[k], b[k]) << "the runs differ at line " << k + 1;
    for (size_t k = 0; k < kDrawnFrames; ++k)
        ASSERT_EQ(a[k], c[k]) << "the drawn run differs at line " << k + 1;
    EXPECT_EQ(std::count(a.begin(), a.end(), "battle-end"), 1) << "the rule fired once, on the last frame";
    // Line fields: frame, random state, hash, combatants, attack objects, effects, field objects.
    struct Counts {
        int units = 0, attacks = 0;
    };
    auto counts = [&a](size_t line) {
        std::istringstream in(a[line - 1]);
        std::string frame, state, hash;
        Counts n;
        in >> frame >> state >> hash >> n.units >> n.attacks;
        return n;
    };
    EXPECT_EQ(counts(1).units, 6) << "the player, the commander and four battleships";
    EXPECT_EQ(counts(1299).units, 6);
    EXPECT_EQ(counts(1301).units, 10) << "each ship has launched an escort";
    int shots = 0, most = 0;
    for (size_t line = 1; line < a.size() - 1; ++line) {
        shots = std::max(shots, counts(line).attacks);
        most = std::max(most, counts(line).units);
    }
    EXPECT_GT(shots, 20) << "the fleets come to blows";
    EXPECT_GT(most, 10) << "later waves join the first";
}

// The title's F2 starts the TeamBattle demo: the player and 19 a side.
constexpr const char kTeamBattleDemoReplay[] = "100 down F2\n105 up F2\n";
constexpr int kTeamBattleCombatants = 39;

TEST_F(BattleProcessTest, TeamBattleDemoOfTheTitlesF2KeyGivesTheSameDigestInTwoProcesses) {
    testsupport::TempDir files;
    const std::string replay = files / "replay";
    testsupport::WriteFile(replay, kTeamBattleDemoReplay);
    std::vector<std::unique_ptr<RobotRun>> runs;
    for (int i = 0; i < 2; ++i) {
        runs.push_back(std::make_unique<RobotRun>(
            ReleaseRobot(), std::vector<std::string>{"ROBOT_REPLAY=" + replay, "ROBOT_NO_DRAW=1"}));
        runs.back()->Start();
    }
    const auto end = Clock::now() + kRunTimeout;
    for (auto& r : runs) {
        EXPECT_TRUE(r->WaitFor([&] { return LineCount(r->digest()) >= kDigestFrames; }, end)) << r->stderrText();
        EXPECT_EQ(r->Stop(), 0);
    }
    const std::vector<std::string> a = FirstLines(runs[0]->digest(), kDigestFrames);
    const std::vector<std::string> b = FirstLines(runs[1]->digest(), kDigestFrames);
    ASSERT_EQ(a.size(), kDigestFrames);
    ASSERT_EQ(b.size(), kDigestFrames);
    EXPECT_EQ(Combatants(a.front()), kTeamBattleCombatants);
    for (size_t k = 0; k < kDigestFrames; ++k)
        ASSERT_EQ(a[k], b[k]) << "differs at line " << k + 1;
}

// Each title demo in two processes until it has ended by its rule (Survival: the player's last life; TeamBattle: a
// team wiped out), faded to the title and the title's idle demo has begun: both first battles agree frame for frame.
// With the fixed seed the Survival demo ends near frame 62,000 and the TeamBattle demo near 22,000.
constexpr auto kDemoEndTimeout = std::chrono::seconds(850);

void ExpectDemoEndsAlikeInTwoProcesses(const std::vector<std::string>& env, int combatants) {
    std::vector<std::unique_ptr<RobotRun>> runs;
    for (int i = 0; i < 2; ++i) {
        runs.push_back(std::make_unique<RobotRun>(ReleaseRobot(), env));
        runs.back()->Start();
    }
    const auto end = Clock::now() + kDemoEndTimeout;
    for (auto& r : runs) {
        EXPECT_TRUE(r->WaitFor([&] { return !FirstBattle(r->digest()).empty(); }, end))
            << "the demo did not end: " << LineCount(r->digest()) << " frames\n"
            << r->stderrText();
        EXPECT_EQ(r->Stop(), 0);
    }
    const std::vector<std::string> a = FirstBattle(runs[0]->digest());
    const std::vector<std::string> b = FirstBattle(runs[1]->digest());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(Combatants(a.front()), combatants);
    ASSERT_EQ(a.size(), b.size()) << "the two processes ended at different frames";
    for (size_t k = 0; k < a.size(); ++k)
        ASSERT_EQ(a[k], b[k]) << "differs at line " << k + 1;
}

TEST_F(BattleProcessTest, SurvivalDemoPlaysToItsEndAndBackToTheTitleAlikeInTwoProcesses) {
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "a sanitized robot plays these frames several times slower";
    ExpectDemoEndsAlikeInTwoProcesses({"ROBOT_NO_DRAW=1"}, 4);
}

TEST_F(BattleProcessTest, TeamBattleDemoPlaysToItsEndAndBackToTheTitleAlikeInTwoProcesses) {
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "a sanitized robot plays these frames several times slower";
    testsupport::TempDir files;
    const std::string replay = files / "replay";
    testsupport::WriteFile(replay, kTeamBattleDemoReplay);
    ExpectDemoEndsAlikeInTwoProcesses({"ROBOT_REPLAY=" + replay, "ROBOT_NO_DRAW=1"}, kTeamBattleCombatants);
}

} // namespace
} // namespace battletest
