// The title: a turning earth with its clouds against the galaxy, the logo and a pulsing prompt, then the menu of the
// five game modes; left alone (or on F1, F2, F3) it starts a demo battle.
#pragma once

#include "client/engine/app/scene.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/texture.h"
#include "client/engine/render/camera.h"
#include "client/engine/render/mesh_instance.h"

#include <cstdint>

constexpr int kTitleTextures = 100;
constexpr int kTitleMeshes = 100;
constexpr int kTitlePictures = 10;
constexpr int kTitleLogoTexture = 0;
constexpr int kTitleDotTexture = 2;
constexpr int kTitleEarthMesh = 0;
constexpr int kTitleCloudMesh = 1;
constexpr int kTitleGalaxyMesh = 2;
constexpr int kTitleDecideSound = 1;
constexpr int kTitleMoveSound = 2;
constexpr int kTitleMusicSound = 99;
// Frames without a menu move after which a survival demo starts.
constexpr int32_t kTitleIdleDemoFrames = 1500;

class TitleScene : public Scene {
public:
    TitleScene();
    ~TitleScene() override;

    void Init();
    int FrameStep() override;
    // Keys, the task updates and the drawing of one frame; -1 when a task switched scenes (this scene is gone).
    int RunFrame();
    void Release();

    Texture textures[kTitleTextures];
    Texture spareTextures[kTitleTextures];
    Mesh meshes[kTitleMeshes];
    Texture pictures[kTitlePictures]; // the mode cards, loaded and not drawn
    MeshInstance earth;
    MeshInstance galaxy;
    MeshInstance clouds;
    uint8_t keys[kKeyStateSize] = {};
    int32_t idleFrames = 0;
    Camera camera;

private:
    void LoadPictures();
    void LoadMeshes();
    void StartSounds();
    void DrawFrame();
};

// The scene, made and initialised on the first call.
Scene* GetTitleScene();
// The scene while it exists, else null.
TitleScene* CurrentTitleScene();
