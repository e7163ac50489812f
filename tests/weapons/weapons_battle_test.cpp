// The fourteen generated robots armed: each stands on the generated tactical map facing a robot of the other team
// and works through the same script of button presses (shots, sub weapons, the saber, charged releases, boost
// dashes with their sub weapons), driven as the network drives a robot. Every procedure but 17 must fire through
// them, and the battle must fold the same state digest every frame in two processes, one with its heap shifted.
#include "weapons_fixture.h"

#include "client/battle/battle_digest.h"
#include "client/engine/files/scramble.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <set>
#include <unistd.h>

namespace weaponstest {
namespace {

constexpr char kChildVariable[] = "WEAPONS_BATTLE_CHILD";
constexpr uint32_t kSeed = 20240612;
constexpr int kSettleFrames = 30;
constexpr float kTargetAhead = 24.0f;

// One held button (0: none) and stick direction from a frame on, for a number of frames.
struct Press {
    int from;
    int frames;
    int button;
    uint8_t direction;
};

// The script every shooter follows: taps of each weapon, the saber (which draws a sword where there is one) and
// the shot after it, charged releases of one and two levels, and boost dashes (jump, then jump again in the air)
// with a sub weapon fired from each.
const Press kScript[] = {
    {30, 2, kButtonShot, 5},    {150, 2, kButtonSub1, 5},    {300, 2, kButtonSub2, 5},   {450, 2, kButtonSub3, 5},
    {600, 2, kButtonSaber, 5},  {750, 2, kButtonShot, 5},    {900, 2, kButtonSaber, 8},  {1050, 75, kButtonShot, 5},
    {1200, 75, kButtonSub1, 5}, {1350, 130, kButtonSub2, 5}, {1550, 75, kButtonSub3, 5}, {1700, 2, kButtonJump, 5},
    {1712, 3, kButtonJump, 8},  {1724, 2, kButtonSub1, 8},   {1850, 2, kButtonJump, 5},  {1862, 3, kButtonJump, 8},
    {1874, 2, kButtonSub2, 8},  {2000, 2, kButtonSaber, 2},  {2150, 2, kButtonGuard, 5},
};
constexpr int kFrames = 2300;

const char* const kFolders[] = {"KD-05", "KD-06",   "KD-04",   "KD-03",   "KD-06_2", "KD-07",   "KD-05_2",
                                "KD-08", "KD-07_2", "KD-06_0", "KD-08_2", "KD-08_3", "KD-04_2", "KD-05_3"};

// Objects made by each procedure number, over the whole battle.
uint32_t g_made[kProcedureCount] = {};
void CountMade(Robot&, int32_t number, uint32_t objectsMade) {
    if (number >= 0 && number < kProcedureCount && objectsMade > 0)
        ++g_made[number];
}

class WeaponsBattle : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        scene.reset();
        scene = std::make_unique<BattleScene>();
        scene->stage.Reset();
        scene->stage.LoadMapScript((std::string(std::getenv("GAME_DIR")) + "/map/City_tac/Script.spt").c_str(),
                                   kDataFileKey);
        BuildMapGrid(*scene);
    }
    void TearDown() override {
        SetProcedureObserver(nullptr);
        WeaponTest::TearDown();
    }

    float Ground(float x, float z) {
        float t = 0;
        if (!scene->RayQuery({x, 200, z}, {x, -200, z}, &t, nullptr))
            return -1000;
        return 200 - t;
    }
    bool OpenCell(int column, int row) {
        return column >= 0 && row >= 0 && column < kMapCells && row < kMapCells &&
               scene->cells[row * kMapCells + column].buildings.Count() == 0;
    }
    // Spots with open cells about the shooter and its target ahead of it, four cells apart.
    std::vector<Vec3> Spots(size_t n) {
        std::vector<Vec3> out;
        for (int row = 10; row < kMapCells - 10 && out.size() < n; row += 4) {
            for (int column = 10; column < kMapCells - 10 && out.size() < n; column += 4) {
                bool open = true;
                for (int dz = -1; dz <= 2 && open; ++dz)
                    for (int dx = -1; dx <= 1 && open; ++dx)
                        open = OpenCell(column + dx, row + dz);
                const float x = (float(column) + 0.5f) * kCellSize, z = (float(row) + 0.5f) * kCellSize;
                const float ground = Ground(x, z), ahead = Ground(x, z + kTargetAhead);
                if (open && ground > -1000 && ahead > -1000 && std::abs(ground - ahead) < 1)
                    out.push_back({x, ground, z});
            }
        }
        return out;
    }
    Robot* Make(const char* folder, const Vec3& at, int32_t team, int32_t slot) {
        const int32_t type = TypeOf(folder);
        EXPECT_GE(type, 0) << folder;
        Robot* r = scene->CreateRobot(type, at.x, at.y, at.z, 50.0f, team, kControlNetwork, 0, team == 1 ? 0 : 180);
        r->active = 1;
        if (slot >= 0)
            scene->units[slot] = r;
        return r;
    }
    void Arm() {
        const std::vector<Vec3> spots = Spots(std::size(kFolders));
        ASSERT_EQ(spots.size(), std::size(kFolders)) << "open ground on the tactical map";
        for (size_t i = 0; i < spots.size(); ++i) {
            shooters.push_back(Make(kFolders[i], spots[i], 1, int32_t(i)));
            targets.push_back(
                Make(kFolders[(i + 3) % std::size(kFolders)], spots[i] + Vec3{0, 0, kTargetAhead}, 2, -1));
        }
        for (size_t i = 0; i < shooters.size(); ++i)
            shooters[i]->lockTarget = targets[i];
    }
    void Drive(int frame) {
        for (Robot* r : shooters) {
            if (r->lifeState != kLifeAlive)
                continue;
            r->netInput = ControlInput{};
            r->netInput.direction = 5;
            for (const Press& p : kScript) {
                if (frame >= p.from && frame < p.from + p.frames) {
                    r->netInput.direction = p.direction;
                    r->netInput.buttons[p.button - 1] = 1;
                }
            }
            // Weapons are what is tried here, not the gauges.
            r->energy = r->energyMax;
            r->specialGauge = 8000;
        }
        for (Robot* t : targets)
            t->netInput = ControlInput{};
    }
    void BattleFrame(int frame) {
        Drive(frame);
        ++scene->frameCounter;
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
    }

    std::vector<Robot*> shooters;
    std::vector<Robot*> targets;
};

// Run as a child of the test below: prints the digest of every frame and what each procedure made.
TEST_F(WeaponsBattle, PrintsTheDigestOfEveryFrameAndTheProceduresFired) {
    const char* mode = std::getenv(kChildVariable);
    if (!mode)
        GTEST_SKIP() << "run by EveryProcedureButSeventeenFiresThroughTheRobotsAlikeInTwoProcesses";
    // The second process shifts its heap, so that any decision taken on addresses shows.
    std::vector<std::unique_ptr<char[]>> ballast;
    if (std::string(mode) == "shift")
        for (int i = 1; i < 300; ++i)
            ballast.emplace_back(new char[size_t(i * 53)]);
    RandomSeed(kSeed);
    ::testing::internal::CaptureStderr();
    Arm();
    std::fill(std::begin(g_made), std::end(g_made), 0u);
    SetProcedureObserver(CountMade);
    for (int frame = 0; frame < kSettleFrames + kFrames; ++frame) {
        BattleFrame(frame - kSettleFrames);
        std::printf("digest %s\n", BattleDigestLine(*scene).c_str());
    }
    SetProcedureObserver(nullptr);
    ::testing::internal::GetCapturedStderr();
    std::printf("fired");
    for (int n = 0; n < kProcedureCount; ++n)
        if (g_made[n])
            std::printf(" %d:%u", n, g_made[n]);
    std::printf("\n");
    ClearWorld();
}

std::vector<std::string> ChildLines(const char* mode) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    const std::string command =
        std::string(kChildVariable) + "=" + mode + " '" + std::string(self, size_t(n)) +
        "' --gtest_filter=WeaponsBattle.PrintsTheDigestOfEveryFrameAndTheProceduresFired 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        if (std::string(line).rfind("digest ", 0) == 0 || std::string(line).rfind("fired", 0) == 0)
            lines.emplace_back(line);
    pclose(pipe);
    return lines;
}

TEST(WeaponsBattleProcesses, EveryProcedureButSeventeenFiresThroughTheRobotsAlikeInTwoProcesses) {
    std::vector<std::string> first = ChildLines("plain");
    std::vector<std::string> second = ChildLines("shift");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), size_t(kSettleFrames + kFrames + 1));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i + 1 < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "frame " << i;
    EXPECT_NE(first.front(), first[first.size() - 2]);
    ASSERT_EQ(first.back(), second.back());
    std::map<int, unsigned> made;
    std::istringstream in(first.back().substr(5));
    for (std::string item; in >> item;)
        made[std::stoi(item.substr(0, item.find(':')))] = unsigned(std::stoul(item.substr(item.find(':') + 1)));
    std::set<int> missing;
    for (int n = 1; n <= 58; ++n) {
        const bool weapon = (n >= 1 && n <= 29 && n != 17) || (n >= 53 && n <= 58);
        if (weapon && made[n] == 0)
            missing.insert(n);
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s = "never fired:";
        for (int n : missing)
            s += " " + std::to_string(n);
        return s + "; " + first.back();
    }();
}

} // namespace
} // namespace weaponstest
