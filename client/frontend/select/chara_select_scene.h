// The selection scene between the title and every offline battle: a ring of robot pictures with the chosen
// robot turning in 3D behind it (with an optional glow), a ring of pilot faces, then in Survival and Practice a
// stage; a fade to black writes the battle's parameters into the App and starts the battle.
#pragma once

#include "client/engine/app/scene.h"
#include "client/engine/assets/model.h"
#include "client/engine/assets/texture.h"
#include "client/engine/render/camera.h"
#include "client/frontend/select/robot_select_record.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstdint>
#include <vector>

constexpr int kSelectTextures = 100;
constexpr int kSelectPictures = 50;
constexpr int kSelectGlowMaterials = 100;
constexpr int kSelectTargets = 5;
constexpr int kSelectPathBytes = 256;
// Texture slots: the one-pixel picture and the shown stage's picture.
constexpr int kSelectDotTexture = 2;
constexpr int kSelectStageTexture = 4;
// Sounds: the ring's turn, the decision, the music.
constexpr int32_t kSelectTurnSound = 0;
constexpr int32_t kSelectDecideSound = 1;
constexpr int32_t kSelectMusic = 100;
constexpr float kSelectSpinStart = 90.0f;

// States of the scene.
enum CharaSelectState : int32_t {
    kSelectRobotRing = 0,
    kSelectPilotRing = 1,
    kSelectStage = 2,
    kSelectFadeIn = 3,
    kSelectStarting = 4,
    kSelectLeaving = 5,
};

class CharaSelectScene : public Scene {
public:
    CharaSelectScene();
    ~CharaSelectScene() override;

    int FrameStep() override;
    void Init();
    void Release();
    // One frame; -1 when a task switched the scene or ended the frame.
    int32_t Render();
    // Slot 0 of the graphics manager's device-lost and device-reset tables while the scene lives.
    static void OnDeviceLost();
    static void OnDeviceReset();

    // The robot and stage lists the scene works on (at most their capacities).
    int32_t RobotCount() const;
    int32_t StageCount() const;
    // "<start directory>/<folder>/<file>" into pathBuffer; null when it does not fit.
    const char* JoinPath(const char* folder, const char* file);
    // The same for a robot or stage folder; null also when the index is not in the list.
    const char* RobotFile(int32_t robot, const char* file);
    const char* StageFile(int32_t stage, const char* file);
    // The preview model of the robot from its "robo.hod"; the spin starts again.
    void LoadPreview(int32_t robot);
    // Texture 4 from the stage's "SelectImage.png" (the previous picture released first).
    void LoadStagePicture(int32_t stage);
    // A start fade of the kind for the game mode (nothing for another mode); sound 1 plays.
    void StartBattleFade(int32_t gameMode);
    void CreateTargets();
    void ReleaseTargets();

    Texture textures[kSelectTextures];
    Texture pictures[kSelectPictures];
    RobotSelectRecord robotRecords[kSelectPictures];
    Model previewModel;
    plat::math::Matrix projection;
    Camera camera;
    float spinAngle = kSelectSpinStart;
    int32_t robotIndex = 0;
    float robotRingPos = 0;
    // Scratch of the glow pass; its capacity never grows, so swapping it with a mesh's list allocates nothing.
    std::vector<plat::gfx::Material> glowMaterials;
    Texture targets[kSelectTargets];
    int32_t state = kSelectFadeIn;
    int32_t stageIndex = 0;
    int32_t pilotIndex = 0;
    float pilotRingPos = 0;
    char startDirectory[kSelectPathBytes] = {};
    char pathBuffer[kSelectPathBytes] = {};
    uint8_t keys[kKeyStateSize] = {};
    // The environment cube map that App::envCubeMap points to while the scene lives.
    Texture envCubeMap;

protected:
    void Setup3D() override;

private:
    void LoadFiles();
    void LoadSounds();
};

// The selection scene, made and initialised on first use.
CharaSelectScene* GetCharaSelectScene();
// The scene when one exists, else null (never makes one).
CharaSelectScene* CurrentCharaSelectScene();
