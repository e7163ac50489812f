// Whole frames of a generated battle drawn by the twenty passes: pictures saved in the build folder.
#include "tests/support/battle_view.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/robot.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/gfx/image_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <set>
#include <utility>
#include <vector>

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

TEST(BattleFrame, AGeneratedBattleLooksLikeAGame) {
    ASSERT_TRUE(testsupport::EnsureBattleDevice());
    {
        BattleView v;
        v.StageStreetBattle();
        const std::vector<uint32_t>& frame = v.Draw();
        ASSERT_EQ(frame.size(), size_t(testsupport::kBattleViewWidth) * testsupport::kBattleViewHeight);
        Save("battle_frame.png", frame);
    }
    {
        BattleViewOptions plain;
        plain.shadowSize = 0;
        plain.hdr = 0;
        BattleView v(plain);
        v.StageStreetBattle();
        Save("battle_frame_plain.png", v.Draw());
    }
}

} // namespace

namespace {

using plat::math::operator+;
using plat::math::operator-;
using plat::math::operator*;
using testsupport::MeanBrightness;

// Where a world point lands on the screen of the last drawn frame.
plat::math::Vec3 ScreenOf(const BattleScene& s, const plat::math::Vec3& p) {
    GraphicsManager& gm = GetGraphicsManager();
    plat::math::Vec3 out;
    gm.WorldToScreen(&out, plat::math::MatrixTranslation(p.x, p.y, p.z), s.camera.view, gm.projection);
    return out;
}

double BoxBrightness(const std::vector<uint32_t>& f, const plat::math::Vec3& at, int half) {
    return MeanBrightness(f, int(at.x) - half, int(at.y) - half, int(at.x) + half + 1, int(at.y) + half + 1);
}

// A robot of the colour set standing in the park, seen from across the direction its shadow falls.
class RobotInThePark : public ::testing::Test {
protected:
    void Make(const BattleViewOptions& o, int32_t colourSet) {
        ASSERT_TRUE(testsupport::EnsureBattleDevice());
        view = std::make_unique<BattleView>(o);
        robot = view->AddRobot(0, 1530, 1530, 30, colourSet);
        view->Update(150);
        const plat::math::Vec3 feet = robot->Position();
        const plat::math::Vec3 across{0.857f, 0, -0.514f};
        view->LookAt(feet + across * 9.0f + plat::math::Vec3{0, 4, 0}, feet + plat::math::Vec3{0.8f, 1.0f, 1.3f});
    }
    // The frame with the robot, and the same frame with it gone (a wreck is not drawn).
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> WithAndWithout() {
        std::vector<uint32_t> with = view->Draw();
        robot->lifeState = kLifeWreck;
        std::vector<uint32_t> without = view->Draw();
        robot->lifeState = kLifeAlive;
        return {with, without};
    }

    std::unique_ptr<BattleView> view;
    Robot* robot = nullptr;
};

TEST_F(RobotInThePark, TheRobotIsDrawnInItsColours) {
    Make({}, 1);
    // Without its shadow, every pixel that changes is the robot's own.
    view->Scene().shadowsOn = 0;
    const auto [with, without] = WithAndWithout();
    Save("battle_robot.png", with);
    int changed = 0;
    double red = 0, blue = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        if (with[i] == without[i])
            continue;
        ++changed;
        red += double((with[i] >> 16) & 0xFF);
        blue += double(with[i] & 0xFF);
    }
    // A good part of the screen at 9 units, and red: colour set 1 is the red team's.
    EXPECT_GT(changed, 3000);
    EXPECT_GT(red / changed, blue / changed + 30);
    const plat::math::Vec3 body = ScreenOf(view->Scene(), plat::math::RowVec3(robot->lowerBodyNode->world, 3));
    EXPECT_NE(BattleView::Pixel(with, int(body.x), int(body.y)), BattleView::Pixel(without, int(body.x), int(body.y)));
}

TEST_F(RobotInThePark, ShadowsDarkenTheGroundUnderTheRobotOnlyWhenOn) {
    Make({}, 0);
    // The lower body's shadow: along the light from the hip down to the ground.
    const plat::math::Vec3 feet = robot->Position();
    const plat::math::Vec3 hip = plat::math::RowVec3(robot->lowerBodyNode->world, 3);
    const plat::math::Vec3 light = plat::math::Normalize({0.3f, -0.7f, 0.5f});
    const plat::math::Vec3 ground = hip + light * ((hip.y - feet.y) / -light.y);
    for (int32_t on : {1, 0}) {
        SCOPED_TRACE(on);
        view->Scene().shadowsOn = on;
        const auto [with, without] = WithAndWithout();
        if (on)
            Save("battle_shadow.png", with);
        const plat::math::Vec3 at = ScreenOf(view->Scene(), ground);
        const double lit = BoxBrightness(without, at, 4), shaded = BoxBrightness(with, at, 4);
        if (on)
            EXPECT_LT(shaded, lit * 0.8);
        else
            EXPECT_NEAR(shaded, lit, 1.0);
    }
}

TEST_F(RobotInThePark, BloomBrightensAroundWhatGlows) {
    // Colour set 8 is lacquered: drawn through the reflection technique, its whole body glows.
    Make({}, 8);
    view->Scene().shadowsOn = 0;
    GetApp().hdr = 0;
    const auto [plain, empty] = WithAndWithout();
    GetApp().hdr = 1;
    const std::vector<uint32_t> bloom = view->Draw();
    Save("battle_bloom.png", bloom);
    // The ring of pixels just outside the robot's outline, and the pixels far from it.
    const int w = testsupport::kBattleViewWidth, h = testsupport::kBattleViewHeight;
    std::vector<int> distance(plain.size(), 1 << 20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (plain[size_t(y) * w + x] != empty[size_t(y) * w + x])
                distance[size_t(y) * w + x] = 0;
    // Two sweeps of a city-block distance transform.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& d = distance[size_t(y) * w + x];
            if (x > 0)
                d = std::min(d, distance[size_t(y) * w + x - 1] + 1);
            if (y > 0)
                d = std::min(d, distance[size_t(y - 1) * w + x] + 1);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& d = distance[size_t(y) * w + x];
            if (x < w - 1)
                d = std::min(d, distance[size_t(y) * w + x + 1] + 1);
            if (y < h - 1)
                d = std::min(d, distance[size_t(y + 1) * w + x] + 1);
        }
    auto brightness = [](uint32_t p) { return double(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0; };
    double ringGain = 0, farGain = 0;
    int ring = 0, far = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const double gain = brightness(bloom[i]) - brightness(plain[i]);
        if (distance[i] >= 1 && distance[i] <= 8) {
            ringGain += gain;
            ++ring;
        } else if (distance[i] > 120) {
            farGain += gain;
            ++far;
        }
    }
    ASSERT_GT(ring, 500);
    ASSERT_GT(far, 100000);
    EXPECT_GT(ringGain / ring, 4.0);
    EXPECT_LT(farGain / far, 0.5);
}

TEST_F(RobotInThePark, WithShadersOffTheFixedFunctionPathDraws) {
    BattleViewOptions o;
    o.disableShader = 1;
    o.shadowSize = 0;
    o.hdr = 0;
    Make(o, 8);
    EXPECT_EQ(robot->technique, 0);
    const auto [with, without] = WithAndWithout();
    int changed = 0;
    for (size_t i = 0; i < with.size(); ++i)
        changed += with[i] != without[i] ? 1 : 0;
    EXPECT_GT(changed, 3000);
    GetApp().disableShader = 0;
}

} // namespace

namespace {

TEST(BattleFrame, AMissingViewDistanceStillShowsTheStage) {
    ASSERT_TRUE(testsupport::EnsureBattleDevice());
    for (int32_t far : {0, -4}) {
        SCOPED_TRACE(far);
        BattleViewOptions o;
        o.far = far;
        BattleView v(o);
        v.StageStreetBattle();
        const uint64_t before = GetGraphicsManager().device->PrimitiveCount();
        const std::vector<uint32_t>& frame = v.Draw();
        // As with a distance of 1: 30 units of view, the cells around the camera and the robots in them.
        EXPECT_FLOAT_EQ(v.Scene().frustum.farDistance, 30.0f);
        EXPECT_GT(GetGraphicsManager().device->PrimitiveCount() - before, 20000u);
        // The street below the horizon is drawn in its colours, not fogged away.
        std::set<uint32_t> colours(frame.begin() + frame.size() / 2, frame.end());
        EXPECT_GT(colours.size(), 1000u);
    }
}

} // namespace
