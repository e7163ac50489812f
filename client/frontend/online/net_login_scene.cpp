// The login scene's life: its pictures, the session fields from and back to Config.ini, the typed-text handler
// and its paced frame.
#include "client/frontend/online/net_login_scene.h"

#include "client/engine/app/app.h"
#include "client/engine/app/config_keys.h"
#include "client/engine/files/ini.h"
#include "client/engine/render/graphics_manager.h"
#include "client/frontend/online/login_tasks.h"
#include "client/frontend/online/net_message_handler.h"
#include "client/frontend/scene_picture.h"
#include "platform/window/key_map.h"
#include "protocol/cp932_cut.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs the login form as one heap object that lives from the first GetNetLoginScene call until its
// destructor clears this pointer. Init loads the pictures and the saved address and name, installs
// the message and text handlers and starts the form's tasks. Typed keys then pass through
// OnLoginKey into the App's shared text input and on into the session field under the cursor.
// Release writes both session fields back to the configuration, so what was typed survives the
// scene.
NetLoginScene* g_netLoginScene = nullptr;

constexpr const char* kTextureFolder = "Texture";
constexpr const char* kBackgroundFile = "netLogin.png";
constexpr const char* kDotFile = "dot.png";
constexpr const char* kRobotPictureFile = "Select2.png";
constexpr const char* kDefaultIpKey = "DefaultIP";
constexpr const char* kDefaultNameKey = "DefaultName";

std::string ConfigPath() {
    char path[kStartDirectorySize + sizeof kConfigFileName];
    ConfigFilePath(GetApp().startDirectory, path, sizeof path);
    return path;
}

// Keeps at most maxBytes of the text, never half a two-byte character.
void CutField(char* field, int maxBytes) {
    // The rest of the field is zeroed, which also supplies the terminating NUL as long as maxBytes
    // is below kSessionTextSize.
    const int keep = Cp932FitLength(field, kSessionTextSize, maxBytes);
    std::memset(field + keep, 0, kSessionTextSize - keep);
}

// The field the text input edits now, with its bound; null outside the address and name fields.
char* EditedField(int* maxBytes) {
    NetLoginScene* scene = CurrentNetLoginScene();
    if (!scene)
        return nullptr;
    SessionConnection& lobby = GetApp().lobby;
    if (scene->field == kFieldAddress) {
        *maxBytes = kAddressMaxBytes;
        return lobby.serverIp;
    }
    if (scene->field == kFieldName) {
        *maxBytes = kNameMaxBytes;
        return lobby.playerName;
    }
    return nullptr;
}

} // namespace

Scene* GetNetLoginScene() {
    if (!g_netLoginScene) {
        // The pointer is set before Init runs, so CurrentNetLoginScene already finds the scene
        // during its own set-up.
        g_netLoginScene = new NetLoginScene();
        g_netLoginScene->Init();
    }
    return g_netLoginScene;
}

NetLoginScene* CurrentNetLoginScene() {
    return g_netLoginScene;
}

void ReadLoginDefaults() {
    SessionConnection& lobby = GetApp().lobby;
    const std::string path = ConfigPath();
    IniReadString(path.c_str(), kSectionGame, kDefaultIpKey, lobby.serverIp, sizeof lobby.serverIp);
    IniReadString(path.c_str(), kSectionGame, kDefaultNameKey, lobby.playerName, sizeof lobby.playerName);
    CutField(lobby.serverIp, kAddressMaxBytes);
    CutField(lobby.playerName, kNameMaxBytes);
}

void WriteLoginDefaults() {
    const SessionConnection& lobby = GetApp().lobby;
    const std::string path = ConfigPath();
    IniWriteString(path.c_str(), kSectionGame, kDefaultIpKey, lobby.serverIp);
    IniWriteString(path.c_str(), kSectionGame, kDefaultNameKey, lobby.playerName);
}

void NetLoginScene::Init() {
    App& app = GetApp();
    app.renderThisFrame = 1;
    const std::string textures = std::string(app.startDirectory) + "/" + kTextureFolder + "/";
    LoadScenePicture(&this->textures[kLoginPictureBackground], textures + kBackgroundFile);
    LoadScenePicture(&this->textures[kLoginPictureDot], textures + kDotFile);
    // Bounded twice: by the robots found and by the size of robotPictures.
    for (int i = 0; i < app.robotFolders.count && i < kNameListCapacity; ++i)
        LoadScenePicture(&robotPictures[i],
                         std::string(app.startDirectory) + "/" + app.robotFolders.name[i] + "/" + kRobotPictureFile);
    app.pilots.LoadSelectEntries();
    for (PlayerEntry& e : app.players)
        e.Reset();
    // Drops the answer to an earlier attempt; OnWelcome or OnLoginRefused writes the next one
    // here.
    app.lobby.joinResult = kJoinWaiting;
    field = kFieldAddress;
    // Must come before SetText below. The cursor starts on the address, and OnLoginKey overwrites
    // the edited field with the whole text of the input, so the two have to start out equal.
    ReadLoginDefaults();
    app.messageHandler = OnNetMessage;
    app.textInput.SetMeasureDC(&GetGraphicsManager().fonts[kFontMedium]);
    app.textInput.SetText(app.lobby.serverIp);
    app.textInputHandler = OnLoginKey;
    // An empty task first, as the form always had one ahead of it.
    tasks.Create(kLoginTaskKey);
    tasks.CreateOf<LoginFormTask>(kLoginTaskKey);
    tasks.CreateOf<RoomListDrawTask>(kLoginTaskKey);
}

void NetLoginScene::Release() {
    App& app = GetApp();
    app.textInputHandler = nullptr;
    WriteLoginDefaults();
    for (Texture& t : textures)
        t.Release();
    for (Texture& t : robotPictures)
        t.Release();
}

NetLoginScene::~NetLoginScene() {
    // The tasks go before the pictures, because a message box keeps a pointer into textures.
    // messageBox points at a task of this list and is stale once the list is cleared.
    tasks.Clear();
    messageBox = nullptr;
    Release();
    g_netLoginScene = nullptr;
}

int NetLoginScene::FrameStep() {
    App& app = GetApp();
    // A quit request closes both connections, yet the frame below still runs.
    if (app.quitRequest) {
        app.lobby.Disconnect();
        app.game.Disconnect();
    }
    return PacedFrameStep([this] { return RunFrame(keys, nullptr, false); });
}

void NetLoginScene::ShowMessageBox(const char* textCp932) {
    CloseMessageBox();
    messageBox = tasks.CreateOf<LoginMessageBoxTask>(kMessageBoxKey);
    std::snprintf(messageBox->text, sizeof messageBox->text, "%s", textCp932);
    messageBox->dot = &textures[kLoginPictureDot];
}

void NetLoginScene::CloseMessageBox() {
    // The box is only marked done and its pointer dropped at once, so no later call touches a task
    // that may be gone.
    if (messageBox)
        messageBox->done = 1;
    messageBox = nullptr;
}

void OnLoginKey(int32_t message, uint32_t key, int32_t /*flags*/) {
    int maxBytes = 0;
    char* edited = EditedField(&maxBytes);
    if (!edited)
        return;
    TextInput& input = GetApp().textInput;
    if (message == kMsgKeyDown) {
        namespace vk = plat::window::vk;
        if (key == vk::kReturn || key == vk::kShift || key == vk::kUp || key == vk::kDown)
            return;
        input.OnKeyDown(key);
    } else if (message == kMsgChar) {
        input.OnChar(key);
    } else {
        return;
    }
    const std::string& text = input.GetText();
    // The added 1 counts the NUL. A name of 22 bytes followed by a two-byte character makes 24,
    // over the bound of 23, so 22 bytes are kept.
    const int keep = Cp932FitLength(text.c_str(), static_cast<int>(text.size()) + 1, maxBytes);
    if (keep < static_cast<int>(text.size()))
        input.SetText(text.substr(0, static_cast<size_t>(keep)).c_str());
    // The copy below brings no NUL of its own; this fill provides it and removes the tail of a
    // longer earlier text.
    std::memset(edited, 0, kSessionTextSize);
    std::memcpy(edited, input.GetText().data(), std::min<size_t>(input.GetText().size(), maxBytes));
}
