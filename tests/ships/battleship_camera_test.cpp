// The camera on a viewed battleship: the far chase shot, its own free camera while the game is paused, the shake
// that runs even then, and the title demo's close chase and its turn to the orbit shots and to another unit.
#include "ship_world.h"

#include "platform/window/key_map.h"

namespace shiptest {
namespace {

class ShipCamera : public ShipWorld {
protected:
    void SetUp() override {
        ShipWorld::SetUp();
        ship = Ship({1500, 18, 1500});
        scene->units[0] = ship;
        scene->viewedUnit = 0;
    }
    Vec3 CameraAt() const { return plat::math::RowVec3(scene->camera.world, 3); }
    Vec3 CameraForward() const { return plat::math::RowVec3(scene->camera.world, 2); }
    Battleship* ship = nullptr;
};

TEST_F(ShipCamera, InPlayTheCameraSits30UnitsBackAlongTheTiltedLineToTheTargetAnd5Point8Up) {
    // No target: the line runs 20 ahead, tilted down by 0.25 x 20 + 1.
    const Vec3 d = plat::math::Normalize(Vec3{0, -6, 20});
    ship->UpdateCamera();
    const Vec3 expected = ship->BodyPosition() - d * 30.0f + Vec3{0, 5.8f, 0};
    EXPECT_LT(plat::math::Length(CameraAt() - expected), 1e-3f);
    EXPECT_LT(plat::math::Length(CameraForward() - d), 1e-5f);
    EXPECT_NEAR(plat::math::RowVec3(scene->camera.world, 1).y, std::sqrt(1 - d.y * d.y), 1e-5f) << "upright";
}

TEST_F(ShipCamera, WhilePausedItsOwnFreeCameraCirclesTheBodyWithoutShiftDoublingAndTheShakeRunsOn) {
    scene->paused = 1;
    scene->keys[uint8_t('R')] = 0x80;
    ship->UpdateCamera();
    scene->keys[uint8_t('R')] = 0;
    EXPECT_LT(plat::math::Length(CameraAt() - (ship->BodyPosition() + Vec3{0, 0, -5})), 1e-3f);
    scene->keys[uint8_t('A')] = 0x80;
    scene->keys[plat::window::vk::kShift] = 0x80;
    ship->UpdateCamera();
    EXPECT_NEAR(CameraAt().x, ship->BodyPosition().x - 0.03f, 1e-4f) << "one step, Shift or not";
    scene->keys[uint8_t('A')] = 0;
    scene->keys[plat::window::vk::kShift] = 0;
    scene->cameraShake = 3;
    const float y = ship->BodyPosition().y;
    ship->UpdateCamera();
    EXPECT_EQ(scene->cameraShake, 2) << "the ship's shake runs while paused";
    EXPECT_NEAR(std::fabs(CameraAt().y - y), 3 * 0.005f, 1e-4f);
    scene->keys[uint8_t('R')] = 0x80;
    ship->UpdateCamera();
    scene->keys[uint8_t('R')] = 0;
    scene->paused = 0;
}

TEST_F(ShipCamera, TheDemoChaseIsCloseAndTurnsToTheWideOrbitOneTimeIn800) {
    scene->cameraMode = 2;
    RandomSeed(SeedForDraw(1, [](uint32_t d) { return d % 800 != 0; }));
    ship->UpdateCamera();
    EXPECT_EQ(scene->cameraMode, 2);
    const Vec3 d = plat::math::Normalize(Vec3{0, -6, 20});
    EXPECT_LT(plat::math::Length(CameraAt() - (ship->Position() - d * 5.0f + Vec3{0, 1.8f, 0})), 1e-3f);
    RandomSeed(SeedForDraw(1, [](uint32_t d) { return d % 800 == 0; }));
    ship->UpdateCamera();
    EXPECT_EQ(scene->cameraMode, 3) << "a ship's demo camera goes to the wide orbit";
    ship->UpdateCamera();
    EXPECT_NEAR(plat::math::Length(CameraAt() - ship->Position()), 20, 1e-3f);
    // From the low orbit back to the chase of another of the first four units. The generator steps its low two bits
    // by one a draw, so a first draw divisible by 200 is always followed by one that picks entry 1.
    Battleship* other = Ship({1600, 18, 1500}, 1);
    scene->units[1] = other;
    scene->cameraMode = 4;
    RandomSeed(SeedForDraw(1, [](uint32_t d) { return d % 200 == 0; }));
    ship->UpdateCamera();
    EXPECT_EQ(scene->cameraMode, 2);
    EXPECT_EQ(scene->viewedUnit, 1);
    // An empty entry leaves the view where it was.
    scene->units[1] = nullptr;
    scene->viewedUnit = 0;
    scene->cameraMode = 4;
    RandomSeed(SeedForDraw(1, [](uint32_t d) { return d % 200 == 0; }));
    ship->UpdateCamera();
    EXPECT_EQ(scene->cameraMode, 2);
    EXPECT_EQ(scene->viewedUnit, 0);
}

} // namespace
} // namespace shiptest
