// Shared pieces of the selection scene's tests: a start folder that borrows the generated pictures, sounds, stages
// and pilots and holds small robot folders of its own (a HOD model of coloured boxes, a ring picture, a record),
// a fake millisecond clock for the key repeats, and frames driven by scripted keys.
#pragma once

#include "client/engine/app/app.h"
#include "client/engine/app/ms_clock.h"
#include "client/engine/assets/model_hod_writer.h"
#include "client/engine/files/scramble.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/render/graphics_manager.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/select/chara_select_tasks.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/image_save.h"
#include "platform/math/matrix.h"
#include "platform/window/event_pump.h"
#include "platform/window/window.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace selecttest {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kLeft = 37;
constexpr uint8_t kRight = 39;
constexpr uint8_t kF4 = 115;
constexpr int kFadeFrames = 43;

inline std::string GameDir() {
    const char* dir = std::getenv("GAME_DIR");
    return dir ? dir : ".";
}

inline std::string BuildDir() {
    const char* dir = std::getenv("BUILD_DIR");
    return dir ? dir : ".";
}

// The key-repeat clock: 16 ms a frame, never going back between tests (the repeat table is process-wide).
inline uint32_t& FakeNow() {
    static uint32_t now = 1000000;
    return now;
}
inline uint32_t FakeClock() {
    return FakeNow();
}

struct Box {
    float x0, y0, z0, x1, y1, z1;
    float r, g, b;  // diffuse
    float specular; // grey specular colour (power 4: broad highlights on flat faces)
};

// Text X of boxes (outward faces), one material each.
inline std::string BoxesX(const std::vector<Box>& boxes) {
    std::string v, f, n, m, mats;
    int vertices = 0, faces = 0;
    auto num = [](float x) {
        char b[32];
        std::snprintf(b, sizeof b, "%.4f", double(x));
        return std::string(b);
    };
    for (size_t bi = 0; bi < boxes.size(); ++bi) {
        const Box& b = boxes[bi];
        const float p[8][3] = {{b.x0, b.y0, b.z0}, {b.x1, b.y0, b.z0}, {b.x1, b.y1, b.z0}, {b.x0, b.y1, b.z0},
                               {b.x0, b.y0, b.z1}, {b.x1, b.y0, b.z1}, {b.x1, b.y1, b.z1}, {b.x0, b.y1, b.z1}};
        const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
        const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        for (int q = 0; q < 6; ++q) {
            const int base = vertices;
            for (int k = 0; k < 4; ++k) {
                const float* c = p[quads[q][k]];
                v += num(c[0]) + ";" + num(c[1]) + ";" + num(c[2]) + ";,\n";
                n += num(normals[q][0]) + ";" + num(normals[q][1]) + ";" + num(normals[q][2]) + ";,\n";
                ++vertices;
            }
            for (int t = 0; t < 2; ++t) {
                f += "3;" + std::to_string(base) + "," + std::to_string(base + 1 + t) + "," +
                     std::to_string(base + 2 + t) + ";,\n";
                m += std::to_string(bi) + ",\n";
                ++faces;
            }
        }
        mats += "Material { " + num(b.r) + ";" + num(b.g) + ";" + num(b.b) + ";1;; 4; " + num(b.specular) + ";" +
                num(b.specular) + ";" + num(b.specular) + ";; 0;0;0;; }\n";
    }
    auto close = [](std::string s, const char* end) {
        s.resize(s.size() - 2);
        return s + end;
    };
    return "xof 0303txt 0032\nMesh {\n" + std::to_string(vertices) + ";\n" + close(v, ";\n") + std::to_string(faces) +
           ";\n" + close(f, ";\n") + "MeshNormals {\n" + std::to_string(vertices) + ";\n" + close(n, ";\n") +
           std::to_string(faces) + ";\n" + close(f, ";\n") + "}\nMeshMaterialList {\n" + std::to_string(boxes.size()) +
           ";\n" + std::to_string(faces) + ";\n" + close(m, ";\n") + mats + "}\n}\n";
}

// A small standing robot of boxes in one colour, with shiny armour.
inline std::vector<Box> RobotBoxes(float r, float g, float b, float specular) {
    const float dr = r * 0.5f, dg = g * 0.5f, db = b * 0.5f;
    std::vector<Box> boxes = {
        {-0.30f, -0.10f, -0.18f, 0.30f, 0.55f, 0.18f, r, g, b, specular},            // chest
        {-0.14f, 0.55f, -0.14f, 0.14f, 0.80f, 0.14f, 0.85f, 0.85f, 0.9f, specular},  // head
        {-0.10f, 0.62f, -0.16f, 0.10f, 0.68f, -0.13f, 1.0f, 0.2f, 0.1f, specular},   // eye band
        {-0.52f, 0.00f, -0.12f, -0.32f, 0.55f, 0.12f, dr, dg, db, specular},         // left arm
        {0.32f, 0.00f, -0.12f, 0.52f, 0.55f, 0.12f, dr, dg, db, specular},           // right arm
        {-0.26f, -0.25f, -0.16f, 0.26f, -0.10f, 0.16f, 0.3f, 0.3f, 0.35f, specular}, // waist
        {-0.26f, -0.95f, -0.14f, -0.04f, -0.25f, 0.14f, dr, dg, db, specular},       // left leg
        {0.04f, -0.95f, -0.14f, 0.26f, -0.25f, 0.14f, dr, dg, db, specular},         // right leg
        {0.52f, 0.10f, -0.45f, 0.62f, 0.20f, 0.20f, 0.25f, 0.25f, 0.3f, specular},   // rifle
        {-0.28f, 0.60f, 0.14f, -0.18f, 0.95f, 0.24f, 0.9f, 0.9f, 0.2f, specular},    // antenna
    };
    // Feet on the ground at the origin, as the preview camera expects a robot to stand, about 1.5 tall.
    for (Box& box : boxes) {
        box = {box.x0 * 0.8f,
               (box.y0 + 0.95f) * 0.8f,
               box.z0 * 0.8f,
               box.x1 * 0.8f,
               (box.y1 + 0.95f) * 0.8f,
               box.z1 * 0.8f,
               box.r,
               box.g,
               box.b,
               box.specular};
    }
    return boxes;
}

inline void WriteScrambled(const std::string& path, std::string bytes) {
    ScrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), kDataFileKey);
    testsupport::WriteFile(path, bytes);
}

// A ring picture: the robot's colour fading down, a white frame and a bar per robot number.
inline void WriteSelectPicture(const std::string& path, uint32_t rgb, int number) {
    constexpr int w = 320, h = 240;
    std::vector<uint32_t> px(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float shade = 1.0f - 0.6f * float(y) / h;
            const uint32_t r = uint32_t(float((rgb >> 16) & 0xFF) * shade);
            const uint32_t g = uint32_t(float((rgb >> 8) & 0xFF) * shade);
            const uint32_t b = uint32_t(float(rgb & 0xFF) * shade);
            const bool frame = x < 6 || y < 6 || x >= w - 6 || y >= h - 6;
            const bool bar = y >= 190 && y < 215 && x >= 20 && x < 20 + 40 * (number + 1) && (x - 20) % 40 < 30;
            px[size_t(y * w + x)] = frame || bar ? 0xFFFFFFFFu : 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    const std::string plain = path + ".plain.png";
    ASSERT_TRUE(plat::gfx::SavePng(plain.c_str(), w, h, px.data()));
    const std::string bytes = testsupport::ReadFile(plain);
    std::filesystem::remove(plain);
    WriteScrambled(path, bytes);
}

struct FixtureRobot {
    std::string folder; // under the start folder, e.g. "robo/R0"
    std::vector<Box> boxes;
    std::string record;  // charaselect.sdt; empty: no file
    bool picture = true; // select.png
    bool model = true;   // robo.hod
    uint32_t colour = 0xFF3060C0;
};

inline std::string SelectRecordText(const char* name, std::initializer_list<const char*> weapons, const char* tail) {
    std::string text = std::string(name) + "\r\n";
    for (const char* w : weapons)
        text += std::string(w) + "\r\n";
    return text + tail;
}

// Writes a robot folder: the HOD names its mesh by full path (the loader reads names as given).
inline void WriteRobot(const std::string& start, const FixtureRobot& robot, int number) {
    const std::string dir = start + "/" + robot.folder;
    std::filesystem::create_directories(dir);
    if (robot.model) {
        WriteScrambled(dir + "/body.x", BoxesX(robot.boxes));
        HodNodeDesc root;
        root.meshName = dir + "/body.x";
        root.local = plat::math::MatrixIdentity();
        std::vector<uint8_t> hod;
        AppendHodModel(&hod, root);
        testsupport::WriteFile(dir + "/robo.hod", std::string(hod.begin(), hod.end()));
    }
    if (robot.picture)
        WriteSelectPicture(dir + "/select.png", robot.colour, number);
    if (!robot.record.empty())
        testsupport::WriteFile(dir + "/charaselect.sdt", robot.record);
}

inline void ResetApp() {
    App& app = GetApp();
    app.~App();
    new (&app) App();
}

inline Scene* TitleMarker();

// A scene that stands for the title.
class TitleMarkerScene : public Scene {
public:
    ~TitleMarkerScene() override { tasks.Clear(); }
    int FrameStep() override { return 0; }
};

inline Scene* TitleMarker() {
    return new TitleMarkerScene();
}

// The selection scene over a start folder with three robots (the middle one without a record) and the
// generated stages and pilots.
class SelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetApp();
        previousClock_ = SetMsClock(FakeClock);
        // Every key's repeat re-armed, whatever an earlier test held.
        const uint8_t up[256] = {};
        for (int k = 0; k < 256; ++k)
            KeyPressed(up, uint8_t(k), 0);
        const std::string game = GameDir();
        for (const char* linked : {"Texture", "Sound", "map", "pilot", "data"})
            std::filesystem::create_directory_symlink(game + "/" + linked, dir_ / linked);
        App& app = GetApp();
        std::snprintf(app.startDirectory, sizeof app.startDirectory, "%s", dir_.path().c_str());
        app.services.titleScene = TitleMarker;
        app.width = 640;
        app.height = 480;
        app.scaleX = 640.0f / 1024;
        app.scaleY = 480.0f / 768;
        app.gameMode = kGameModeSurvival;
        const char* stages[] = {"map/City", "map/In", "map/City2"};
        app.stageFolders.Fill(stages, 3, 3);
        app.pilots.ScanFolders(app.startDirectory);
        WriteRobots(Robots());
    }
    void TearDown() override {
        App& app = GetApp();
        delete app.scene;
        app.scene = nullptr;
        SetMsClock(previousClock_);
        ResetApp();
    }

    virtual std::vector<FixtureRobot> Robots() const {
        std::vector<FixtureRobot> robots(3);
        robots[0] = {
            "robo/R0",
            RobotBoxes(0.2f, 0.4f, 0.9f, 0.9f),
            SelectRecordText("Blue Knight", {"Beam Rifle", "Saber", "Vulcan", "Shield", "Missiles"}, "0,0\r\n"),
            true,
            true,
            0xFF3060C0};
        robots[1] = {"robo/R1", RobotBoxes(0.9f, 0.3f, 0.2f, 0.9f), "", true, true, 0xFFC04030};
        robots[2] = {"robo/R2",
                     RobotBoxes(0.8f, 0.8f, 0.85f, 0.6f),
                     SelectRecordText("Mirror", {"Reflector", "", "", "", ""}, "1,0.6\r\n"),
                     true,
                     true,
                     0xFF909098};
        return robots;
    }
    void WriteRobots(const std::vector<FixtureRobot>& robots) {
        App& app = GetApp();
        for (size_t i = 0; i < robots.size(); ++i) {
            WriteRobot(dir_.path(), robots[i], int(i));
            app.robotFolders.Set(int(i), robots[i].folder.c_str());
        }
        app.robotFolders.count = int32_t(robots.size());
    }

    // The scene made through its accessor and made the App's current scene.
    CharaSelectScene* Open() {
        scene = GetCharaSelectScene();
        GetApp().scene = scene;
        return scene;
    }
    // One update pass with exactly these keys down; -1 when the scene was switched (scene is then null).
    int Frame(std::initializer_list<uint8_t> down = {}) {
        FakeNow() += 16;
        std::memset(scene->keys, 0, sizeof scene->keys);
        for (uint8_t k : down)
            scene->keys[k] = 0x80;
        const int r = UpdateTasks(scene->tasks);
        if (GetApp().scene != scene)
            scene = nullptr;
        return r;
    }
    // A key pressed for one frame and let go in the next.
    int Press(uint8_t key) {
        const int r = Frame({key});
        return scene ? Frame() : r;
    }
    void PassFadeIn() {
        for (int i = 0; i < kFadeFrames; ++i)
            Frame();
        ASSERT_EQ(scene->state, kSelectRobotRing);
    }
    // Frames until the robot ring rests at its index (and the preview is there again).
    void SettleRing() {
        for (int i = 0; i < 400 && scene && !scene->previewModel.root; ++i)
            Frame();
    }
    int NamedPilot() const {
        for (int i = 0; i < 100; ++i)
            if (GetApp().pilots.sets[i].name[0])
                return i;
        return -1;
    }

    testsupport::TempDir dir_;
    CharaSelectScene* scene = nullptr;
    MsClockFn previousClock_ = nullptr;
};

} // namespace selecttest
