// A golden trace of the computer pilot: two robots (levels 10 and 5) think for 300 frames from a fixed seed while
// a scripted fight changes around them (no target, then a robot, then a battleship; distances, incoming shots,
// gauges, wall contact and the target's state on their own cycles). Each frame's controls, AI memory and draw
// count must match the file in golden/: any change in the pilot's draws or decisions shows here.
//
// A deliberate change of the pilot's behaviour changes the trace. Regenerate the file with
//     UPDATE_GOLDEN=1 build/tests/test_ai --gtest_filter='ThinkAITrace.*'
// and review the difference (git diff tests/ai/golden) before committing it.
#include "ai_fixture.h"

#include "support/random_draws.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 300;
constexpr int kWanderUntil = 30;
constexpr int kShipFrom = 240;
constexpr uint32_t kSeed = 20240611;

std::filesystem::path GoldenPath() {
    return std::filesystem::path(__FILE__).parent_path() / "golden" / "think_ai_trace.txt";
}

int Triangle(int x, int period, int height) {
    const int t = x % period;
    const int half = period / 2;
    return (t < half ? t : period - t) * height / half;
}

class ThinkAITrace : public aitest::ThinkTest {
protected:
    // The fight as the robot with this phase sees it in frame f.
    void Script(Robot& r, int f, int phase) {
        static const uint8_t kEnemyCodes[6] = {0, 2, 3, 5, 8, 9};
        static const uint8_t kOwnCodes[5] = {0, 1, 7, 9, 10};
        const int p = f + phase;
        r.toTarget = {0, 0, float(3 + Triangle(p * 3, 200, 100))};
        r.nearestThreat[0] = p % 9 == 0 ? float((p * 7) % 60) : 0;
        r.nearestThreat[1] = r.nearestThreat[2] = 0;
        r.stateCode = kOwnCodes[(p / 13) % 5];
        r.boost = Triangle(p * 11, 2000, 1000);
        if (p % 45 == 0)
            r.wallContact = 1;
        r.energy = 100 + ((p / 31) % 3) * 50;
        r.meleeValues[1] = (p / 29) % 2;
        r.attackMode = (p / 41) % 3 == 1 ? 1 : 0;
        r.facing = (p / 19) % 4 == 3 ? plat::math::Vec3{0, 0, -1} : plat::math::Vec3{0, 0, 1};
        enemy.attackMode = (p / 37) % 3 == 2 ? 1 : 0;
        enemy.stateCode = kEnemyCodes[(p / 17) % 6];
        enemy.invulnerableFrames = (p / 50) % 4 == 3 ? 5 : 0;
        enemy.lockTarget = (p / 23) % 2 ? &r : nullptr;
        r.lockTarget = f < kWanderUntil ? nullptr : f < kShipFrom ? static_cast<Combatant*>(&enemy) : &ship;
    }

    static std::string State(const Robot& r, uint64_t draws) {
        char line[160];
        std::snprintf(line, sizeof line, "%u %s  %u %d %d %d %d %u %u %u %d %llu", r.input.direction,
                      aitest::Buttons(r.input).c_str(), r.aiDirection, r.aiMoveTimer, r.aiGuardTimer, r.aiJumpTimer,
                      r.aiDashCounter, r.aiSide, r.aiApproach, r.wallContact, r.commandState[4].recognised,
                      static_cast<unsigned long long>(draws));
        return line;
    }

    std::vector<std::string> Run() {
        // Rows that overlap so that every kind of press happens; row 4 costs more energy than the robots hold.
        Row(0, 0, 80, 80, 0);
        Row(1, 0, 10, 60, 0);
        Row(2, 10, 60, 30, 50);
        Row(3, 20, 100, 40, 0);
        Row(4, 0, 30, 50, 200);
        type.aiKind = 40;
        type.aiValue = 35;
        second.type = &type;
        second.lifeState = kLifeAlive;
        self.level = 10;
        second.level = 5;
        self.aiMoveTimer = 0;
        ship.lifeState = kLifeAlive;
        RandomSeed(kSeed);
        std::vector<std::string> lines;
        lines.push_back("# frame | level 10: direction buttons  aiDirection move guard jump dash side approach wall "
                        "dash-request draws | level 5: the same");
        for (int f = 0; f < kFrames; ++f) {
            std::string line = std::to_string(f);
            for (Robot* r : {&self, &second}) {
                Script(*r, f, r == &self ? 0 : 57);
                r->ClearControls();
                testsupport::RandomDrawCounter draws;
                r->ThinkAI();
                line += " | " + State(*r, draws.Draws());
            }
            lines.push_back(line);
        }
        return lines;
    }

    Robot second;
    aitest::ShipTarget ship;
};

TEST_F(ThinkAITrace, DecisionsMatchTheGoldenTrace) {
    const std::vector<std::string> lines = Run();
    const std::filesystem::path path = GoldenPath();
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        for (const std::string& l : lines)
            out << l << "\n";
        ASSERT_TRUE(out.good()) << path;
        GTEST_SKIP() << "wrote " << path << "; review the difference before committing it";
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path
                           << "; write it with UPDATE_GOLDEN=1 build/tests/test_ai --gtest_filter='ThinkAITrace.*'";
    std::vector<std::string> golden;
    for (std::string l; std::getline(in, l);)
        golden.push_back(l);
    ASSERT_EQ(golden.size(), lines.size()) << path;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], golden[i]) << "first difference at line " << i + 1 << " of " << path
                                       << ". If the pilot was changed on purpose, regenerate the file with "
                                          "UPDATE_GOLDEN=1 build/tests/test_ai --gtest_filter='ThinkAITrace.*'";
    }
}

} // namespace
