// One hidden window and device shared by the drawing tests, with pixel helpers and the matrices they need.
#pragma once

#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace gfxtest {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Shared {
    std::unique_ptr<plat::window::Window> window;
    std::unique_ptr<plat::gfx::Device> device;
};

Shared& GetShared();

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Shared& s = GetShared();
        ASSERT_TRUE(s.device) << "no OpenGL 4.5 device";
        device = s.device.get();
        ASSERT_EQ(device->Reset(), plat::gfx::ResetResult::kOk);
        device->SetRenderState(plat::gfx::RenderState::kLighting, 0);
        // The game's default: alpha from texture x diffuse.
        device->SetTextureStageState(0, plat::gfx::StageState::kAlphaOp, plat::gfx::kOpModulate);
        device->SetTextureStageState(0, plat::gfx::StageState::kAlphaArg2, plat::gfx::kArgDiffuse);
    }
    uint32_t Pixel(int x, int y) const { return device->ReadBackBuffer()[static_cast<size_t>(y) * kWidth + x]; }

    plat::gfx::Device* device = nullptr;
};

inline int Channel(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Short names for the matrices the drawing tests set up most.
inline plat::math::Matrix PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    return plat::math::MatrixPerspectiveFovLH(fovY, aspect, zn, zf);
}

inline plat::math::Matrix Translation(float x, float y, float z) {
    return plat::math::MatrixTranslation(x, y, z);
}

} // namespace gfxtest

#define EXPECT_CHANNEL_NEAR(argb, shift, expected, tol) EXPECT_NEAR(gfxtest::Channel(argb, shift), expected, tol)
