// Whole frames of a generated battle drawn by the twenty passes: pictures saved in the build folder.
#include "tests/support/battle_view.h"

#include "client/engine/app/app.h"
#include "client/robots/robot.h"
#include "platform/gfx/image_save.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testsupport::BattleView;
using testsupport::BattleViewOptions;

std::string BuildPath(const char* name) {
    const char* build = std::getenv("BUILD_DIR");
    return std::string(build ? build : ".") + "/" + name;
}

void Save(const char* name, const std::vector<uint32_t>& frame) {
    EXPECT_TRUE(plat::gfx::SavePng(BuildPath(name).c_str(), testsupport::kBattleViewWidth,
                                   testsupport::kBattleViewHeight, frame.data()));
}

// A park in the city: the viewed robot walking away from the camera, others standing and walking around it.
void StageBattle(BattleView& v) {
    Robot* own = v.AddRobot(0, 1618, 1585, 45, 0, 8);
    v.AddRobot(3, 1632, 1604, 225, 1);
    v.AddRobot(5, 1641, 1598, 200, 1, 8);
    v.AddRobot(7, 1628, 1614, 160, 1, 6);
    v.AddRobot(9, 1646, 1616, 225, 1);
    v.Update(90);
    v.Chase(*own, 9, 3);
    v.Update(1);
}

TEST(BattleFrame, AGeneratedBattleLooksLikeAGame) {
    ASSERT_TRUE(testsupport::EnsureBattleDevice());
    {
        BattleView v;
        StageBattle(v);
        const std::vector<uint32_t>& frame = v.Draw();
        ASSERT_EQ(frame.size(), size_t(testsupport::kBattleViewWidth) * testsupport::kBattleViewHeight);
        Save("battle_frame.png", frame);
    }
    {
        BattleViewOptions plain;
        plain.shadowSize = 0;
        plain.hdr = 0;
        BattleView v(plain);
        StageBattle(v);
        Save("battle_frame_plain.png", v.Draw());
    }
}

} // namespace
