// Shared pieces of the battle-world tests: a fresh application object, a battle scene made without the set-up,
// small X meshes written by hand, and scrambled files in a temporary folder.
#pragma once

#include "client/engine/app/app.h"
#include "client/engine/files/scramble.h"
#include "client/world/battle_scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace worldtest {

// The application fields a battle reads, back to a fresh start (a whole new App would wait for its
// connections to close).
inline void ResetBattleApp() {
    App& app = GetApp();
    app.quitRequest = 0;
    app.exitRequested = 0;
    app.renderThisFrame = 0;
    app.maxFrameSkip = 0;
    app.width = 0;
    app.height = 0;
    app.far = 0;
    app.textureLevel = 0;
    app.stereo = 0;
    app.envCubeMap = nullptr;
    app.leftWindow = nullptr;
    app.rightWindow = nullptr;
    app.startDirectory[0] = '\0';
}

inline void WriteBytes(const std::string& path, std::string bytes, bool scramble) {
    if (scramble)
        ScrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), kDataFileKey);
    testsupport::WriteFile(path, bytes);
}

struct Box {
    float x0, y0, z0, x1, y1, z1;
};

// Text X of boxes (outward faces, clockwise from outside), one material each, optionally textured.
inline std::string BoxesX(const std::vector<Box>& boxes, const std::string& texture = "") {
    std::string v, f, n, uv, m;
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
        // Each quad listed clockwise as seen from outside (normal = (p1 - p0) x (p2 - p0) points out).
        const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
        const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        for (int q = 0; q < 6; ++q) {
            const int base = vertices;
            for (int k = 0; k < 4; ++k) {
                const float* c = p[quads[q][k]];
                v += num(c[0]) + ";" + num(c[1]) + ";" + num(c[2]) + ";,\n";
                n += num(normals[q][0]) + ";" + num(normals[q][1]) + ";" + num(normals[q][2]) + ";,\n";
                uv += std::string(k == 1 || k == 2 ? "1" : "0") + ";" + (k >= 2 ? "1" : "0") + ";,\n";
                ++vertices;
            }
            for (int t = 0; t < 2; ++t) {
                f += "3;" + std::to_string(base) + "," + std::to_string(base + 1 + t) + "," +
                     std::to_string(base + 2 + t) + ";,\n";
                m += std::to_string(bi) + ",\n";
                ++faces;
            }
        }
    }
    auto close = [](std::string s, const char* end) {
        s.resize(s.size() - 2);
        return s + end;
    };
    std::string mats;
    for (size_t bi = 0; bi < boxes.size(); ++bi) {
        mats += "Material { 1;1;1;1;; 10; 0;0;0;; 0;0;0;;";
        if (!texture.empty())
            mats += " TextureFilename { \"" + texture + "\"; }";
        mats += " }\n";
    }
    return "xof 0303txt 0032\nMesh {\n" + std::to_string(vertices) + ";\n" + close(v, ";\n") + std::to_string(faces) +
           ";\n" + close(f, ";\n") + "MeshNormals {\n" + std::to_string(vertices) + ";\n" + close(n, ";\n") +
           std::to_string(faces) + ";\n" + close(f, ";\n") + "}\nMeshTextureCoords {\n" + std::to_string(vertices) +
           ";\n" + close(uv, ";\n") + "}\nMeshMaterialList {\n" + std::to_string(boxes.size()) + ";\n" +
           std::to_string(faces) + ";\n" + close(m, ";\n") + mats + "}\n}\n";
}

// The battle scene of a test: made directly, so no set-up runs; deleted at the end.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBattleApp();
        std::snprintf(GetApp().startDirectory, kStartDirectorySize, "%s", dir_.path().c_str());
        scene = std::make_unique<BattleScene>();
    }
    void TearDown() override {
        scene.reset();
        ResetBattleApp();
    }

    testsupport::TempDir dir_;
    std::unique_ptr<BattleScene> scene;
};

} // namespace worldtest

#include "client/engine/render/graphics_manager.h"
#include "platform/window/window.h"

namespace worldtest {

constexpr int kDeviceWidth = 640;
constexpr int kDeviceHeight = 480;

// The process's graphics manager on a hidden window, made once for the tests that draw.
inline bool EnsureDevice() {
    static std::unique_ptr<plat::window::Window> window;
    static const bool up = [] {
        window = plat::window::Window::Create("world test", 0, 0, kDeviceWidth, kDeviceHeight, 0);
        return window && GetGraphicsManager().Init(window.get(), kDeviceWidth, kDeviceHeight, false) == 1;
    }();
    return up;
}

} // namespace worldtest

namespace worldtest {

// Loads boxes into a mesh as the stage loads collision meshes: no pictures, bounds and collision table built.
inline bool LoadBoxes(Mesh* mesh, const std::vector<Box>& boxes) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "m.x", BoxesX(boxes));
    mesh->Release();
    if (!mesh->LoadX((dir / "m.x").c_str(), -1, nullptr))
        return false;
    mesh->ComputeBounds();
    mesh->BuildCollisionTriangles();
    return true;
}

} // namespace worldtest
