// The online mode's entrance: the login form (server address, player name, robot, pilot), the probe of the
// server's five rooms with its room list, and the connect and join of the chosen room.
#pragma once

#include "client/engine/app/scene.h"
#include "client/engine/assets/texture.h"
#include "client/engine/app/name_list.h"

#include <cstdint>

class LoginMessageBoxTask;

// Form fields.
constexpr int32_t kFieldAddress = 0;
constexpr int32_t kFieldName = 1;
constexpr int32_t kFieldRobot = 2;
constexpr int32_t kFieldPilot = 3;
constexpr int32_t kFieldConnect = 4;
constexpr int32_t kFieldProbing = 5;
constexpr int32_t kFieldRoomList = 6;
constexpr int32_t kFormFields = 5; // fields 0 to 4 take the cursor

// The longest address and name kept (without their NUL).
constexpr int kAddressMaxBytes = 254;
constexpr int kNameMaxBytes = 23;

constexpr int kLoginTextures = 100;
constexpr int kLoginPictureBackground = 0; // "netLogin.png"
constexpr int kLoginPictureDot = 1;        // "dot.png"

class NetLoginScene : public Scene {
public:
    NetLoginScene() = default;
    ~NetLoginScene() override;

    void Init();
    int FrameStep() override;

    // Shows a message box (key 10000) in place of the one shown now, if any.
    void ShowMessageBox(const char* textCp932);
    void CloseMessageBox();

    Texture textures[kLoginTextures];
    Texture robotPictures[kNameListCapacity]; // "Select2.png" of each robot folder
    int32_t field = kFieldAddress;
    int32_t roomCursor = 0;
    uint8_t keys[kKeyStateSize] = {};
    LoginMessageBoxTask* messageBox = nullptr;

private:
    void Release();
};

// The scene, made and initialised on the first call.
Scene* GetNetLoginScene();
// The scene while it exists, else null.
NetLoginScene* CurrentNetLoginScene();
// The login's text-input handler: typed text edits the address or name field.
void OnLoginKey(int32_t message, uint32_t key, int32_t flags);
// Config.ini's "DefaultIP" and "DefaultName" into the session, cut on a character boundary to 254 and 23 bytes.
void ReadLoginDefaults();
void WriteLoginDefaults();
