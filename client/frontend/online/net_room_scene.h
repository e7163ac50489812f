// The scene of a joined room: the ten places and the room settings, robot and team choices, computer players,
// chat, the uploads of the own pilot's files, and readiness leading into the online battle.
#pragma once

#include "client/engine/app/name_list.h"
#include "client/engine/app/scene.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/texture.h"
#include "client/engine/render/transform.h"

#include <cstdint>

class RoomButton;
class SelfEndingTask;

constexpr int kRoomTextures = 100;
constexpr int kRoomButtonSlots = 200;
constexpr int kRobotNameSize = 256;
constexpr int kSoundSlots = 101;
constexpr int kRoomMusicSlot = 100;

// Pictures of the room.
enum RoomPicture : int {
    kRoomPictureBackground = 0, // "netRoom.png"
    kRoomPictureDot,            // "dot.png"
    kRoomPictureNowBattle,      // "NowBattle.png"
    kRoomPictureCursor,         // "RoomCursor.png"
    kRoomPictureLeft,           // "Button_L.png"
    kRoomPictureRight,          // "Button_R.png"
    kRoomPictureStart,          // "netRoomStart.png", shown once the battle begins
};

// Layout rectangles of the 1024 x 768 screen.
constexpr float kSettingsRowX = 730.0f, kSettingsRowRight = 1005.0f;
constexpr float kSettingsRowTop = 480.0f, kSettingsRowHeight = 24.0f;
constexpr float kPlayerRowX = 12.0f, kPlayerRowRight = 1004.0f;
constexpr float kPlayerRowTop = 54.0f, kPlayerRowHeight = 42.0f;
constexpr float kPlayerRowRightPart = 510.0f;

inline float SettingsRowY(int row) {
    return kSettingsRowTop + kSettingsRowHeight * static_cast<float>(row - 1);
}
inline float PlayerRowY(int slot) {
    return kPlayerRowTop + kPlayerRowHeight * static_cast<float>(slot);
}

class NetRoomScene : public Scene {
public:
    NetRoomScene() = default;
    ~NetRoomScene() override;

    void Init();
    int FrameStep() override;

    // Every button's enable rule.
    void UpdateButtons();
    // The action of every visible, enabled button whose area holds the layout point.
    void ClickAt(float x, float y);
    // A full-screen message box (key 10000) over the darkened room; the task the caller may close.
    SelfEndingTask* ShowMessageBox(const char* textCp932);
    // The start picture over the whole screen (key 10000).
    void ShowStartPicture();

    Texture textures[kRoomTextures];
    Texture robotFaces[kNameListCapacity]; // "face2.png" of each robot folder
    char robotNames[kNameListCapacity][kRobotNameSize] = {};
    Mesh backdrop;
    Transform backdropSpin;
    RoomButton* buttons[kRoomButtonSlots] = {};
    int32_t buttonCount = 0;
    int32_t leave = 0;
    int32_t frameCounter = 0;
    int32_t pressX = 0, pressY = 0;
    int32_t pressed = 0;
    uint32_t nextDue = 0;
    uint8_t keys[kKeyStateSize] = {};

private:
    void Setup3D() override;
    void ResetEntries();
    void LoadOwnPilot();
    void LoadPictures();
    void CreateButtons();
    void StartSounds();
    void Release();
};

// The scene, made and initialised on the first call.
Scene* GetNetRoomScene();
// The scene while it exists, else null.
NetRoomScene* CurrentNetRoomScene();
// The room's text-input handler: the chat line, Enter to send it, Esc to leave.
void OnRoomChatKey(int32_t message, uint32_t key, int32_t flags);
// The display name of a robot folder: the token after "Name" in its "Script.spt"; empty when there is none.
void ReadRobotDisplayName(const char* folder, char* out, int size);
