// The battleship seen through its own chase camera, under way with two robots standing on its deck and its
// turrets turned toward a target off its bow, drawn headless (build/battleship_deck.png). The robots are drawn
// by their models directly: the robot's own drawing is not what this shows.
#include "ship_world.h"

#include "client/engine/render/graphics_manager.h"
#include "platform/gfx/image_save.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace shiptest {
namespace {

// Sails a ship for 160 frames, draws a single picture through the view its own camera computes,
// saves it and tests its pixels. A pixel that differs from the sky colour counts as drawn. The
// view and projection used for drawing also turn world points into pixel positions, so both uses
// must keep the same matrices.
constexpr uint32_t kSky = 0xFF50607Cu;
// In radians, for the projection; the frustum below takes the same angle as 60 degrees, so the two
// change together.
constexpr float kFov = 1.0471976f; // 60 degrees

TEST_F(ShipWorld, TheShipCameraShowsTheShipUnderWayWithItsCrewStandingOnTheDeck) {
    scene->LoadRobotType(0);
    scene->LoadRobotType(7);
    Battleship* ship = Ship({1500, 18, 1500}, 0);
    // On the after deck, between the funnel and the missile cells and beside the stern's mount.
    Robot* crew = RobotAt({1498.5f, 20.5f, 1488.5f}, 0, 0);
    Robot* guest = RobotAt({1502.5f, 20.5f, 1480.5f}, 0, 7);
    // Multiplied from the left, the rotation acts in the robot's own space, so it turns on the
    // spot instead of circling the world's origin.
    crew->lowerModel.world = plat::math::MatrixRotationY(0.6f) * crew->lowerModel.world;
    Marker enemy({1540, 40, 1640});
    scene->units[0] = ship;
    // The robots start at 20.5, half a unit above the deck at 18 + 2, and get ten frames to settle
    // before the ship moves.
    Frames(10);
    ship->speed = 0.08f;
    Controls(ship, 6, {kShipAccelerate});
    for (int f = 0; f < 150; ++f) {
        // Set again before each frame, so the turrets keep their target whatever an update does to
        // the lock.
        ship->lockTarget = &enemy;
        Frame();
    }
    ASSERT_EQ(crew->groundState, 0);
    ASSERT_EQ(guest->groundState, 0);

    // Called after the last frame, so the view fits the ship's final place.
    ship->UpdateCamera();
    const Mat4 view = scene->camera.view;
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* d = gm.device.get();
    const int w = worldtest::kDeviceWidth, h = worldtest::kDeviceHeight;
    const Mat4 projection = plat::math::MatrixPerspectiveFovLH(kFov, float(w) / float(h), 0.1f, 2000);
    scene->frustum.Build(60, float(w) / float(h), 0.1f, 2000, scene->camera.world);
    d->SetTransform(plat::gfx::TransformType::kView, view);
    d->SetTransform(plat::gfx::TransformType::kProjection, projection);
    // Comes before the states below, which it could otherwise overwrite.
    gm.SetDefaultStates();
    d->SetRenderState(plat::gfx::RenderState::kLighting, 1);
    d->SetRenderState(plat::gfx::RenderState::kAlphaBlendEnable, 0);
    gm.SetDirectionalLight(0, plat::math::Normalize(Vec3{0.35f, -0.7f, 0.6f}), {0.9f, 0.9f, 0.9f, 1},
                           {0.45f, 0.45f, 0.5f, 1}, {0.6f, 0.6f, 0.6f, 1});
    d->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kSky, 1, 0);
    ASSERT_TRUE(d->BeginScene());
    ship->Draw();
    crew->lowerModel.Draw();
    guest->lowerModel.Draw();
    d->EndScene();
    const std::vector<uint32_t> pixels = d->ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t(w * h));
    const char* dir = std::getenv("BUILD_DIR");
    EXPECT_TRUE(
        plat::gfx::SavePng((std::string(dir ? dir : ".") + "/battleship_deck.png").c_str(), w, h, pixels.data()));

    // Maps a world point from the range -1 to 1 onto pixels, with y turned over: (0, 1) lands in
    // the middle of row 0. The bounds are tested before the pixel is read, and the alpha byte is
    // ignored.
    auto drawnAt = [&](const Vec3& world, int* x, int* y) {
        const Vec3 c = plat::math::TransformCoord(plat::math::TransformCoord(world, view), projection);
        *x = int((c.x + 1) / 2 * float(w));
        *y = int((1 - c.y) / 2 * float(h));
        return *x >= 0 && *x < w && *y >= 0 && *y < h && (pixels[size_t(*y * w + *x)] & 0xFFFFFF) != (kSky & 0xFFFFFF);
    };
    int drawn = 0;
    for (uint32_t p : pixels)
        drawn += (p & 0xFFFFFF) != (kSky & 0xFFFFFF);
    EXPECT_GT(drawn, w * h / 8) << "the hull fills a good part of the picture";
    int x = 0, y = 0;
    EXPECT_TRUE(drawnAt(plat::math::RowVec3(crew->lowerBodyNode->world, 3), &x, &y)) << "the crew at " << x << "," << y;
    EXPECT_TRUE(drawnAt(plat::math::RowVec3(guest->lowerBodyNode->world, 3), &x, &y))
        << "the guest at " << x << "," << y;
    const Vec3 bow = plat::math::TransformCoord({0, 2, 20}, ship->model.world);
    EXPECT_TRUE(drawnAt(bow, &x, &y)) << "the bow ahead of the camera";
    // Row 2 is the ship's forward axis. It started with x at 0, and 0.2 means a turn of about 11.5
    // degrees.
    EXPECT_GT(plat::math::RowVec3(ship->model.world, 2).x, 0.2f) << "the ship has turned to starboard";
    // The marker is a local and dies before the scene does, so the ship must not keep its address.
    ship->lockTarget = nullptr;
}

} // namespace
} // namespace shiptest
