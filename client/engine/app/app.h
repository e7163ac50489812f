// The client's one application object: configuration, windows, folder lists, the current scene and the
// start-up, window procedure, main loop and tear-down around them. Reached through GetApp.
#pragma once

#include "client/battle/screen/score_table.h"
#include "client/engine/app/app_services.h"
#include "client/engine/text/chat_log.h"
#include "client/engine/app/name_list.h"
#include "client/engine/pilots/pilot_table.h"
#include "client/engine/net/player_entry.h"
#include "client/engine/net/room_list_row.h"
#include "client/engine/net/session_connection.h"
#include "client/engine/text/text_input.h"
#include "protocol/client_messages.h"
#include "protocol/version.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::window {
class Window;
}
class Scene;
class Texture;

constexpr int kStartDirectorySize = 256;
constexpr int kActionCount = 10;
constexpr int kKeyCodeCount = 12;
constexpr int kBattleRobotSlots = 4;
// What a window of a missing or sizeless Config.ini gets instead of an empty client area.
constexpr int kFallbackWidth = 640;
constexpr int kFallbackHeight = 480;

// Window messages the game handles; the platform event pump produces them with these numbers.
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgChar = 0x0102;

// App::syncState: the online battle's synchronisation.
constexpr int32_t kSyncNormal = 0;
constexpr int32_t kSyncDiverged = 1;
constexpr int32_t kSyncAwaitingSnapshots = 2;
constexpr int32_t kSyncAwaitingRepairEnd = 3;

using TextInputHandler = void (*)(int32_t message, uint32_t wParam, int32_t lParam);
// Every message taken from the connections: its type, the bytes after it and their count (the result is unused).
using MessageHandler = int (*)(uint8_t type, const uint8_t* bytes, int32_t n);

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up; 1 to run the main loop, 0 to end (the caller restores the registry values).
    int Init();
    // Main loop, then tear-down; the last retrieved window message's wParam.
    int Run();
    intptr_t WndProc(plat::window::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Config.ini in the start directory; 1 when read.
    int ReadConfig();
    // This frame's 256-byte key state by Windows key code.
    void UpdateKeyState(uint8_t* keys);
    // The chat log keeps the newest 100 lines, newest first; both return the line count.
    int32_t AddChatLine(std::string_view text, uint32_t colour) { return ChatLogAddLine(chatLog, text, colour); }
    int32_t AddChatMessage(std::string_view name, std::string_view message, uint32_t colour) {
        return ChatLogAddMessage(chatLog, name, message, colour);
    }
    static void OnDeviceLost();
    static void OnDeviceReset();

    plat::window::Window* hwnd = nullptr;
    plat::window::Window* leftWindow = nullptr;
    plat::window::Window* rightWindow = nullptr;
    int32_t fullScreen = 0;
    int32_t far = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t textureLevel = 0;
    char startDirectory[kStartDirectorySize] = {};
    int32_t quitRequest = 0;
    int32_t renderThisFrame = 0;
    float scaleX = 0;
    float scaleY = 0;
    uint8_t actionKeys[kActionCount] = {'Z', 'X', 'C', 'V', 'S', 'A', 'D', 'F', 13, 27};
    uint8_t joyButtons[kActionCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint8_t keyCodes[kKeyCodeCount] = {};
    uint8_t stereo = 0;
    uint8_t disableShader = 0;
    uint8_t shadow = 0;
    int32_t hdr = 0;
    int32_t maxFrameSkip = 0;
    int32_t pmQuality = 0;
    int32_t volumeBgm = 0;
    int32_t volumeSe = 0;
    int32_t volumeVoice = 0;
    Texture* envCubeMap = nullptr;
    TextInput textInput;
    TextInputHandler textInputHandler = nullptr;
    TaskList<ChatLine> chatLog;
    int32_t gameMode = 0;
    int32_t demoPlay = 0;
    int32_t battleRobots[kBattleRobotSlots] = {};
    int32_t colourSet = 0;
    int32_t stageIndex = 0;
    int32_t pilotIndex = 0;
    int32_t loginRobot = 0; // robot list index, 999 random
    int32_t syncLevel = 0;
    int32_t inputDelay = 0;
    uint8_t chatEnabled = 0;
    uint8_t voiceMode = 0;
    float hpRate = 0;
    float generatorRate = 0;
    int32_t timeLimit = 0;
    int32_t bgmChoice = -1;
    std::vector<std::string> bgmList;
    PlayerEntry players[kPlayerSlotCount];
    PilotTable pilots;
    ScoreTable scoreTable;
    NameList robotFolders;
    NameList battleshipFolders;
    NameList stageFolders;
    NameList netStageFolders;
    SessionConnection lobby;
    Connection game;
    // What the rooms answered to the login scene's probe.
    RoomListRow roomList[kProbedRooms] = {};
    uint8_t roomProbeState[kProbedRooms] = {};
    // Online synchronisation state, kept by the online battle.
    uint32_t battleSeed = 0;
    int32_t syncState = 0;
    int32_t syncErrorSlot = 0;
    uint8_t hostSync[kHostSyncBlockSize] = {};
    uint32_t pingSentAt = 0;
    MessageHandler messageHandler = nullptr;
    Scene* scene = nullptr;
    int32_t exitRequested = 0;

    // Counts frames whose update pass ran; the main loop keeps a close request until one has.
    uint32_t framesWalked = 0;
    // The subsystems start-up brings up; tests replace them.
    AppServices services = DefaultAppServices();

    // The built-in robot, battleship and stage folder lists of start-up.
    void FillFolderLists();

private:
    int InitWindows();
    int InitGraphics();
    void InitStereoWindows();
    void TearDown();
    void DestroyWindows();
    // One turn of the main loop; false when the loop ends.
    bool Turn(int* lastWParam);
};

App& GetApp();

// The view distance in cells as drawing and fog use it: a Far of 0 or less (a missing or hand-edited Config.ini)
// counts as 1, which keeps the fog finite and the view not empty.
inline int32_t EffectiveFar(const App& app) {
    return app.far > 0 ? app.far : 1;
}

// Sizes the window's client area, keeping its top-left corner.
void SetClientSize(plat::window::Window* window, int width, int height);
