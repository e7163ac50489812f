// The battle view of the render tests and benchmarks.
#include "tests/support/battle_view.h"

#include "client/battle/render/render_passes.h"
#include "client/engine/app/app.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/robot.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {
namespace {

// Puts one battle on a hidden window, moves it and draws it through the scene's own frame step.
// EnsureBattleDevice has to succeed first, since BattleView works on the shared graphics manager;
// the constructor then fills the global App, makes the targets, loads the stage and creates the
// pass tasks. Draw runs the step, in which FrameCapture copies the back buffer into the vector
// that frame_ points at. Game files are sought under GAME_DIR, or under the current directory when
// it is unset.
std::string GameDir() {
    const char* game = std::getenv("GAME_DIR");
    return game ? game : ".";
}

// Keeps the drawn frame: runs after the twenty passes (key 2), before the 2D step.
class FrameCapture : public Task {
public:
    // Finish runs with capture off too, so a benchmark skips only the read-back.
    void Draw3D() override {
        plat::gfx::Device* d = GetGraphicsManager().device.get();
        d->Finish();
        if (on)
            frame = d->ReadBackBuffer();
    }
    std::vector<uint32_t> frame;
    bool on = true;
};

} // namespace

bool EnsureBattleDevice() {
    static std::unique_ptr<plat::window::Window> window;
    // Runs once per process and keeps its result, so after a failure later calls return false
    // without trying again.
    static const bool up = [] {
        window = plat::window::Window::Create("battle view", 0, 0, kBattleViewWidth, kBattleViewHeight, 0);
        // Registered after the static window exists, so at exit it runs before the window is
        // destroyed.
        std::atexit([] { GetGraphicsManager().Release(); });
        GraphicsManager& gm = GetGraphicsManager();
        if (!window || gm.Init(window.get(), kBattleViewWidth, kBattleViewHeight, false) != 1)
            return false;
        gm.SetDefaultStates();
        return gm.LoadEffect((GameDir() + "/data/HLSL.fx").c_str()) == 1;
    }();
    return up;
}

BattleView::BattleView(const BattleViewOptions& options) {
    App& app = GetApp();
    const std::string game = GameDir();
    std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game.c_str());
    app.FillFolderLists();
    app.width = kBattleViewWidth;
    app.height = kBattleViewHeight;
    app.far = options.far;
    app.hdr = options.hdr;
    app.disableShader = options.disableShader;
    app.shadow = uint8_t(options.shadowSize > 0 ? 2 : 0);
    app.renderThisFrame = 1;
    GraphicsManager& gm = GetGraphicsManager();
    gm.SetDefaultStates();

    scene_ = std::make_unique<BattleScene>();
    BattleScene& s = *scene_;
    s.shadowSize = options.shadowSize;
    s.shadowsOn = options.shadowSize > 0 ? 1 : 0;
    // The targets as the set-up makes them (the scene is the current battle, which the device callback fills).
    BattleScene::OnDeviceReset();
    // Half plus half a texel: 0.5 + 0.5 / 1024 = 0.50048828125 for a shadow size of 1024; size 0
    // skips the division and gives 0.5.
    const float o = 0.5f + (s.shadowSize > 0 ? 0.5f / float(s.shadowSize) : 0.0f);
    s.lightViewProjBias = plat::math::Matrix();
    // Maps clip space to texture space with y flipped: x from -1 to 1 becomes 0 to 1, y = 1
    // becomes 0 and y = -1 becomes 1, each plus the half texel.
    s.lightViewProjBias.m[0][0] = 0.5f;
    s.lightViewProjBias.m[1][1] = -0.5f;
    s.lightViewProjBias.m[2][2] = 0;
    s.lightViewProjBias.m[3][0] = o;
    s.lightViewProjBias.m[3][1] = o;
    s.lightViewProjBias.m[3][3] = 1;

    const std::string cube = game + "/Texture/CubeMap.dds";
    if (Texture* t = gm.textureManager.Create(cube.c_str())) {
        t->LoadFile(cube.c_str(), kTextureDefault, kTextureDefault, kTextureDefault, 0,
                    plat::gfx::PixelFormat::kUnknown, kPoolManaged, 0, 0, 0, nullptr);
        app.envCubeMap = t;
    }

    s.stage.Reset();
    if (options.stageFolder)
        s.stage.LoadMapScript((game + "/" + options.stageFolder + "/Script.spt").c_str(), kDataFileKey);
    BuildMapGrid(s);
    s.sky.mesh = &s.stage.skyMesh;

    CreateRenderPassTasks(s);
    FrameCapture* capture = s.tasks.CreateOf<FrameCapture>(2);
    capture->on = options.capture;
    frame_ = &capture->frame;
}

BattleView::~BattleView() {
    scene_.reset();
    GetApp().envCubeMap = nullptr;
}

Robot* BattleView::AddRobot(int32_t type, float x, float z, float yawDegrees, int32_t colourSet, uint8_t direction) {
    BattleScene& s = *scene_;
    Robot* r = s.CreateRobot(type, x, 20, z, 1.0f, 0, kControlNetwork, colourSet, yawDegrees);
    r->active = 1;
    r->netInput = ControlInput{};
    r->netInput.direction = direction;
    // Takes the first free unit slot; with all of them filled the robot is still returned but
    // stands in no slot.
    for (int i = 0; i < kBattleUnits; ++i) {
        if (!s.units[i]) {
            s.units[i] = r;
            break;
        }
    }
    return r;
}

void BattleView::Update(int frames) {
    BattleScene& s = *scene_;
    for (int i = 0; i < frames; ++i) {
        s.UpdateWorldObjects();
        s.CollideWorldObjects();
        const plat::math::Vec3 eye = s.camera.Position();
        s.sky.world = plat::math::MatrixScaling(350, 350, 350) * plat::math::MatrixTranslation(eye.x, -20, eye.z);
        for (int k = 0; k < 2; ++k) {
            s.scroll[k] += 0.0005f;
            if (s.scroll[k] >= 1)
                s.scroll[k] = 0;
        }
        s.scroll[2] += 0.01f;
        if (s.scroll[2] > 1)
            s.scroll[2] = 0;
    }
}

void BattleView::LookAt(const plat::math::Vec3& eye, const plat::math::Vec3& target) {
    BattleScene& s = *scene_;
    s.camera.world = plat::math::MatrixTranslation(eye.x, eye.y, eye.z);
    s.camera.LookAt(target, {0, 1, 0});
    s.camera.SetView();
    s.sky.world = plat::math::MatrixScaling(350, 350, 350) * plat::math::MatrixTranslation(eye.x, -20, eye.z);
}

// Dropping y from the facing keeps the camera level. With back 9 and up 3, the eye sits 9 behind
// and 1.5 + 3 = 4.5 above the robot's position, aimed 20 ahead at a height of 1.5.
void BattleView::Chase(Robot& robot, float back, float up) {
    using plat::math::operator*;
    using plat::math::operator+;
    using plat::math::operator-;
    const plat::math::Vec3 at = robot.Position() + plat::math::Vec3{0, 1.5f, 0};
    const plat::math::Vec3 facing = plat::math::Normalize({robot.facing.x, 0, robot.facing.z});
    LookAt(at - facing * back + plat::math::Vec3{0, up, 0}, at + facing * 20.0f);
}

const std::vector<uint32_t>& BattleView::Draw() {
    // Cleared first so that with capture off the result is empty, not an old picture. The
    // reference returned is to this same vector, so copy it to compare two frames.
    frame_->clear();
    GetApp().renderThisFrame = 1;
    scene_->Step();
    return *frame_;
}

void BattleView::StageStreetBattle() {
    Robot* own = AddRobot(0, 1618, 1585, 45, 0);
    AddRobot(3, 1621.5f, 1594.2f, 225, 1);
    Robot* walkers[] = {AddRobot(5, 1629.3f, 1590.7f, 200, 1), AddRobot(7, 1627.9f, 1597.7f, 160, 1),
                        AddRobot(11, 1622.2f, 1600.6f, 250, 1)};
    AddRobot(9, 1636.4f, 1594.9f, 225, 1);
    // Landed first, then a few steps into their walk.
    Update(100);
    const uint8_t directions[] = {8, 6, 2};
    for (int i = 0; i < 3; ++i)
        walkers[i]->netInput.direction = directions[i];
    Update(24);
    Chase(*own, 9, 3);
    Update(1);
}

// The right and bottom edges are excluded, and an empty rectangle gives 0. Coordinates must lie
// inside a frame kBattleViewWidth wide. A pixel of 0xFF306090 counts as (48 + 96 + 144) / 3 = 96.
double MeanBrightness(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = frame[size_t(y) * kBattleViewWidth + size_t(x)];
            sum += double(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
            ++n;
        }
    }
    return n ? sum / n : 0;
}

} // namespace testsupport
