// A battle for the 2D display tests: the robot fixture's world on a window of 512 x 576 (layout units scale by
// 0.5 across and 0.75 down), blank HUD pictures of the generated pictures' sizes, a recording sprite whose text
// measures are 10 pixels a byte, and pilot faces for the first pilots.
#pragma once

#include "robots/robot_world.h"
#include "support/sprite_recorder.h"

#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/world/hud_draw.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hudtest {

using testsupport::RecordedPicture;
using testsupport::RecordedText;
using testsupport::SpriteRecorder;

constexpr int kWindowWidth = 512;
constexpr int kWindowHeight = 576;
constexpr float kScaleX = 0.5f;
constexpr float kScaleY = 0.75f;
constexpr int kPilotsWithFaces = 3;

struct HudPictureSize {
    int slot;
    uint32_t width, height;
};

inline const std::vector<HudPictureSize>& HudPictureSizes() {
    static const std::vector<HudPictureSize> sizes = {
        {kHudLockRing, 64, 64},      {kHudBoostFill, 28, 600},     {kHudGaugeFrame, 32, 622},
        {kHudPanel, 313, 129},       {kHudReticle, 64, 64},        {kHudDot, 1, 1},
        {kHudRadar, 256, 256},       {kHudArrowLeft, 64, 256},     {kHudArrowFront, 256, 64},
        {kHudArrowRight, 64, 256},   {kHudArrowRear, 256, 64},     {kHudEnergyFill, 28, 600},
        {kHudDigits, 512, 64},       {kHudScorePanel, 256, 90},    {kHudFont, 512, 256},
        {kHudRankCursor, 64, 64},    {kHudLives, 32, 32},          {kHudSpecialFill, 416, 24},
        {kHudSpecialFrame, 416, 24}, {kHudSpecialCharge, 416, 24},
    };
    return sizes;
}

inline bool Blank(Texture* t, uint32_t w, uint32_t h) {
    return t->CreateBlank(w, h, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, kPoolManaged) != 0;
}

class HudTest : public robottest::RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        App& app = GetApp();
        app.width = kWindowWidth;
        app.height = kWindowHeight;
        app.scaleX = kScaleX;
        app.scaleY = kScaleY;
        for (const HudPictureSize& s : HudPictureSizes())
            ASSERT_TRUE(Blank(&scene->hudTextures[s.slot], s.width, s.height));
        ASSERT_TRUE(Blank(&scene->effectTextures[kHudDot], 1, 1));
        for (int i = 0; i < kPilotsWithFaces; ++i)
            ASSERT_TRUE(Blank(&app.pilots.sets[i].pictures[0], 200, 150));
        recorder.glyphWidth = 10;
        ReleaseAllKeys();
        Load();
    }
    void TearDown() override {
        App& app = GetApp();
        for (int i = 0; i < kPilotsWithFaces; ++i)
            app.pilots.sets[i].Reset();
        app.chatLog.Reset();
        app.textInput.SetText("");
        RobotWorld::TearDown();
    }

    Texture* Hud(int slot) { return &scene->hudTextures[slot]; }
    std::vector<RecordedPicture> Of(int slot) const { return recorder.Of(&scene->hudTextures[slot]); }
    // A robot of the fixture's type with its body (the lower-body node) at the point, as the spawn leaves it
    // otherwise: facing +z, right +x.
    Robot* Unit(const plat::math::Vec3& at, int32_t team = 0) {
        Robot* r = Spawn(at.x, at.y, at.z, kControlComputer, team);
        PlaceBody(r, at);
        r->lifeState = kLifeAlive;
        r->radarColour = team;
        return r;
    }
    static void PlaceBody(Robot* r, const plat::math::Vec3& at) {
        plat::math::SetRowVec3(r->lowerBodyNode->world, 3, at);
    }
    static void OnScreen(Combatant* c, float x, float y, float depth = 0.5f) {
        c->screenPosition[0] = x;
        c->screenPosition[1] = y;
        c->screenPosition[2] = depth;
    }
    // Texts drawn with this exact content.
    std::vector<RecordedText> Texts(const std::string& text) const {
        std::vector<RecordedText> found;
        for (const RecordedText& t : recorder.texts) {
            if (t.text == text)
                found.push_back(t);
        }
        return found;
    }
    void Draw2D() {
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
            t->Draw2D();
    }
    // One update pass with these keys held, then one with none (a press and its release; the release re-arms
    // the keys even when no task looks at them any more).
    int Press(std::initializer_list<uint8_t> keys) {
        for (uint8_t k : keys)
            scene->keys[k] = 0x80;
        const int r = UpdateTasks(scene->tasks);
        if (r == kTaskSceneSwitched)
            return r;
        for (uint8_t k : keys) {
            scene->keys[k] = 0;
            KeyPressed(scene->keys, k, 0);
        }
        return UpdateTasks(scene->tasks);
    }
    // The shared repeat table forgets every key that earlier tests left down.
    static void ReleaseAllKeys() {
        const uint8_t up[kKeyRepeatKeys] = {};
        for (int k = 0; k < kKeyRepeatKeys; ++k)
            KeyPressed(up, uint8_t(k), 0);
    }

    SpriteRecorder recorder;
};

} // namespace hudtest
