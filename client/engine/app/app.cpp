// Start-up, window procedure, main loop and tear-down of the client.
#include "client/engine/app/app.h"

#include "client/engine/app/game_texts.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/app/registry_psgp.h"
#include "client/engine/app/scene.h"
#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "platform/os/start_scene.h"
#include "platform/window/event_pump.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Brings the client up, runs its main loop and takes it down again. Init sets up the directory,
// configuration, input, windows, graphics and sound in that order, because later steps use what
// earlier ones left in App, and opens the first scene last. Each Turn then handles waiting network
// messages, or else one window message, or else one scene step. Window messages reach the scenes
// through App fields such as quitRequest and through textInputHandler. The assertion keeps the
// numbers WndProc switches on equal to those the platform layer sends.
static_assert(kMsgClose == plat::window::kMsgClose && kMsgKeyDown == plat::window::kMsgKeyDown &&
              kMsgChar == plat::window::kMsgChar);

namespace {

// The title, or the scene a test run asks to start with.
Scene* FirstScene(const AppServices& services) {
    // A requested scene whose factory is null leaves the switch and ends at the title, so
    // titleScene is the one entry here that has to be set.
    switch (plat::os::RequestedStartScene()) {
    case plat::os::StartScene::kNetLogin:
        if (services.netLoginScene)
            return services.netLoginScene();
        break;
    case plat::os::StartScene::kCharaSelect:
        if (services.charaSelectScene)
            return services.charaSelectScene();
        break;
    case plat::os::StartScene::kTitle:
        break;
    }
    return services.titleScene();
}

// Has to match the number of names below: with a larger count the array would end in null
// pointers, which Fill would pass on to be copied as text.
constexpr int kRobotFolderCount = 14;
// App::loginRobot is an index into this order, so a folder inserted in the middle would shift the
// robots behind it.
const char* const kRobotFolders[kRobotFolderCount] = {
    "robo/KD-05", "robo/KD-06",   "robo/KD-04",   "robo/KD-03",   "robo/KD-06_2", "robo/KD-07",   "robo/KD-05_2",
    "robo/KD-08", "robo/KD-07_2", "robo/KD-06_0", "robo/KD-08_2", "robo/KD-08_3", "robo/KD-04_2", "robo/KD-05_3"};
// The second battleship name is stored behind the count and not listed.
const char* const kBattleshipFolders[] = {"robo/yamato", "robo/senkan01"};
constexpr int kBattleshipListed = 1;
const char* const kStageFolders[] = {"map/City", "map/In", "map/City2", "map/City3"};
constexpr int kStageCount = 4;

constexpr unsigned kMainWindowStyle = plat::window::kStyleCaption | plat::window::kStyleSystemMenu |
                                      plat::window::kStyleMinimiseBox | plat::window::kStyleMaximiseBox;
constexpr unsigned kStereoWindowStyle =
    plat::window::kStyleCaption | plat::window::kStyleSystemMenu | plat::window::kStyleMinimiseBox;
// A provisional size: SetClientSize replaces it once the window exists, because the configured
// width and height mean the client area.
constexpr int kCreateWidth = 640;
constexpr int kCreateHeight = 480;
constexpr int kStartupFontCount = 6;
// Indexed by font slot, so the order decides which slot has which height: slot 0 gets 12 and slot
// 5 gets 36.
constexpr int kStartupFontHeights[kStartupFontCount] = {12, 24, 48, 64, 18, 36};
constexpr float kFogStart = 1.0f;
constexpr float kFogEnd = 150.0f;
constexpr uint32_t kFogColour = 0xFFC2D6F0u;
constexpr int kAppCallbackSlot = 1;
constexpr const char* kEffectFile = "data/HLSL.fx";
constexpr const char* kScoreFile = "data/score.dat";
constexpr const char* kIconFile = "data/icon.bmp";

// Windows owned by the App; the handles in App are views of these.
std::unique_ptr<plat::window::Window> g_mainWindow;
std::unique_ptr<plat::window::Window> g_leftWindow;
std::unique_ptr<plat::window::Window> g_rightWindow;

intptr_t WndProc(plat::window::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return GetApp().WndProc(window, message, wParam, lParam);
}

// Returns null when the window cannot be created. The icon is looked up under the start directory,
// so Init must have filled that first.
std::unique_ptr<plat::window::Window> CreateGameWindow(const char* titleCp932, int x, unsigned style) {
    auto w = plat::window::Window::Create(titleCp932, x, 0, kCreateWidth, kCreateHeight, style);
    if (w) {
        const std::string icon = std::string(GetApp().startDirectory) + "/" + kIconFile;
        w->SetIconFromFile(icon.c_str());
    }
    return w;
}

std::string DataPath(const char* relative) {
    return std::string(GetApp().startDirectory) + "/" + relative;
}

} // namespace

// The App is built on the first call, and that construction also runs DefaultAppServices.
App& GetApp() {
    static App app;
    return app;
}

App::App() {
    chatLog.Reset();
}

App::~App() {
    // Covers the ends that skip TearDown, such as an Init that returned 0. After a TearDown the
    // owners are already empty and the resets do nothing.
    DestroyWindows();
}

// Ignores a null window, so InitWindows and InitStereoWindows can pass on the result of a failed
// creation unchecked.
void SetClientSize(plat::window::Window* window, int width, int height) {
    if (window)
        window->SetClientSize(width, height);
}

int App::Init() {
    // Has to be undone on every way out: TearDown does it after a run, the quit branch of the
    // settings dialog does it itself, and the other early returns leave it to the caller.
    RegistryDisablePsgp();
    // Comes before ReadConfig, the pilot scan and DataPath, which all build their paths from
    // startDirectory.
    if (!plat::os::GetCurrentDirectory(startDirectory, sizeof startDirectory)) {
        plat::os::ShowMessageBox(texts::kStartDirectoryTooLong, texts::kError);
        return 0;
    }
    ReadConfig();
    if (!services.inputInit())
        plat::os::ShowMessageBox(texts::kInputInitFailed, texts::kError);
    if (services.settingsDialog() == 1) {
        RegistryRestorePsgp();
        return 0;
    }
    pmQuality = 100;
    if (width <= 0 || height <= 0) {
        // A missing or sizeless Config.ini would give an empty window and no device.
        width = kFallbackWidth;
        height = kFallbackHeight;
    }
    // Scale factors against a 1024 by 768 layout: a 1280 by 960 client area gives 1.25 for both,
    // the 640 by 480 fallback 0.625. Taken after the fallback, so neither can be 0.
    scaleX = static_cast<float>(width) * (1.0f / 1024.0f);
    scaleY = static_cast<float>(height) * (1.0f / 768.0f);
    FillFolderLists();
    pilots.ScanFolders(startDirectory);
    // The order matters, since the graphics device is created on the hwnd that InitWindows sets.
    if (!InitWindows() || !InitGraphics())
        return 0;
    // After a failure sound is released at once, and TearDown releases it again later, so
    // soundRelease has to accept a second call.
    if (!services.soundInit(hwnd)) {
        plat::os::ShowMessageBox(texts::kSoundInitFailed, texts::kError);
        services.soundRelease();
    }
    GraphicsManager& gm = GetGraphicsManager();
    gm.SetFog(kFogStart, kFogEnd, kFogColour);
    for (int slot = 0; slot < kStartupFontCount; ++slot)
        gm.CreateFont(slot, texts::kFontFace, kStartupFontHeights[slot]);
    services.attachIme(hwnd);
    hwnd->Show();
    plat::os::RequestFineSleep();
    services.loadScoreTable(DataPath(kScoreFile).c_str());
    // The factory runs after the device, the fonts and the score table are set up, so a scene can
    // use them while it is being built.
    scene = FirstScene(services);
    exitRequested = 0;
    if (stereo)
        InitStereoWindows();
    return 1;
}

void App::FillFolderLists() {
    robotFolders.Fill(kRobotFolders, kRobotFolderCount, kRobotFolderCount);
    // Stores both names but sets count to 1: a loop up to count stops after the first, while index
    // 1 still reads the second.
    battleshipFolders.Fill(kBattleshipFolders, 2, kBattleshipListed);
    stageFolders.Fill(kStageFolders, kStageCount, kStageCount);
    netStageFolders.Fill(kStageFolders, kStageCount, kStageCount);
}

int App::InitWindows() {
    // Installed before the window is created, so no message can arrive ahead of the App's handler.
    plat::window::SetWindowProc(::WndProc);
    char title[64];
    // The version is an integer in thousandths: a value of 1234 would be shown as 1.234.
    std::snprintf(title, sizeof title, texts::kMainWindowTitleFormat, kClientVersion / 1000.0);
    g_mainWindow = CreateGameWindow(title, 0, kMainWindowStyle);
    // A window that could not be made shows up as the device failure that follows.
    hwnd = g_mainWindow.get();
    SetClientSize(hwnd, width, height);
    return 1;
}

int App::InitGraphics() {
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.Init(hwnd, width, height, fullScreen != 0)) {
        plat::os::ShowMessageBox(texts::kGraphicsInitFailed, "");
        // Needed here because Run, and with it TearDown, does not follow an Init that returned 0.
        DestroyWindows();
        return 0;
    }
    gm.LoadEffect(DataPath(kEffectFile).c_str());
    gm.SetDefaultStates();
    gm.resetCallbacks[kAppCallbackSlot] = &App::OnDeviceReset;
    gm.lostCallbacks[kAppCallbackSlot] = &App::OnDeviceLost;
    return 1;
}

void App::InitStereoWindows() {
    g_leftWindow = CreateGameWindow(texts::kLeftWindowTitle, 0, kStereoWindowStyle);
    leftWindow = g_leftWindow.get();
    SetClientSize(leftWindow, width, height);
    int rightX = 0, outerHeight = 0;
    if (leftWindow) {
        leftWindow->Show();
        // Writes the left window's outer width into rightX, so the right window opens where the
        // left one ends. It is read after SetClientSize, as the outer width follows from the
        // client size. Without a left window rightX stays 0.
        leftWindow->GetOuterSize(&rightX, &outerHeight);
    }
    g_rightWindow = CreateGameWindow(texts::kRightWindowTitle, rightX, kStereoWindowStyle);
    rightWindow = g_rightWindow.get();
    SetClientSize(rightWindow, width, height);
    if (rightWindow)
        rightWindow->Show();
}

// Pairs with OnDeviceReset, which loads the effect from the same file again. Between the two calls
// the effect is null, so nothing may draw with it.
void App::OnDeviceLost() {
    GetGraphicsManager().effect.reset();
}

void App::OnDeviceReset() {
    GetGraphicsManager().LoadEffect(DataPath(kEffectFile).c_str());
}

intptr_t App::WndProc(plat::window::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case kMsgClose:
        // Only records the request for the scene's frames to see; Turn clears it after a step that
        // ran a frame. Returning 0 keeps the message from the default procedure, so the window is
        // not closed here.
        quitRequest = 1;
        return 0;
    case kMsgKeyDown:
        if (textInputHandler)
            textInputHandler(static_cast<int32_t>(kMsgKeyDown), static_cast<uint32_t>(wParam),
                             static_cast<int32_t>(lParam));
        // Key messages end here even when no text handler is set, so they do not reach the default
        // procedure.
        return 0;
    case kMsgChar:
        // Enter is a key, never a character: it confirms, it is not typed.
        if (wParam != 13 && textInputHandler)
            textInputHandler(static_cast<int32_t>(kMsgChar), static_cast<uint32_t>(wParam),
                             static_cast<int32_t>(lParam));
        return 0;
    default:
        return plat::window::DefaultWindowProc(window, message, wParam, lParam);
    }
}

namespace {
// Hands one received message to the handler of the moment, then deletes it.
void HandleReceived(ReceivedMessage* m, MessageHandler handler) {
    if (!m)
        return;
    // The first payload byte is the type, so a 5-byte payload gives the handler n = 4 and a 1-byte
    // payload n = 0. An empty payload has no type to read and is dropped.
    if (handler && m->payloadSize > 0)
        handler(m->payload[0], m->payload + 1, m->payloadSize - 1);
    // Runs with or without a handler, since popping the message made this code its owner. A
    // handler has to copy what it wants to keep.
    delete m;
}
} // namespace

bool App::Turn(int* lastWParam) {
    // Both are taken before either is handled: a handler that disconnects the game connection must not lose the
    // message already waiting there.
    ReceivedMessage* fromLobby = lobby.PopMessage();
    ReceivedMessage* fromGame = game.PopMessage();
    const bool received = fromLobby || fromGame;
    HandleReceived(fromLobby, messageHandler);
    // messageHandler is read again for this call, so a handler that the lobby message installed
    // already gets the game message.
    HandleReceived(fromGame, messageHandler);
    // Ending the turn here means that network messages are worked off, at most one per connection
    // and turn, before window messages and scene steps get their chance.
    if (received)
        return true;
    if (plat::window::PeekMessage()) {
        plat::window::Message m;
        if (plat::window::GetMessage(&m)) {
            *lastWParam = static_cast<int>(m.wParam);
            plat::window::DispatchMessage(m);
        }
        return true;
    }
    // Without a scene nothing could ever end the loop.
    if (!scene)
        return false;
    // Compared only for a change, so the counter may wrap.
    const uint32_t walkedBefore = framesWalked;
    scene->FrameStep();
    if (exitRequested)
        return false;
    // A step that ran no frame (pacing, a lost device) leaves the close request for the next frame to see.
    if (framesWalked != walkedBefore)
        quitRequest = 0;
    return true;
}

int App::Run() {
    int lastWParam = 0;
    while (Turn(&lastWParam)) {
    }
    TearDown();
    return lastWParam;
}

void App::TearDown() {
    // The scene goes first, while the graphics, sound and input that its destructor may touch
    // still exist.
    if (scene) {
        delete scene;
        scene = nullptr;
    }
    GetGraphicsManager().Release();
    services.soundRelease();
    services.inputRelease();
    services.releaseIme();
    RegistryRestorePsgp();
    // Comes last because graphics, sound and the IME were all given hwnd.
    DestroyWindows();
}

void App::DestroyWindows() {
    // The views are cleared before their owners, so a message that arrives during destruction
    // finds null in App and not a dangling pointer.
    hwnd = leftWindow = rightWindow = nullptr;
    g_rightWindow.reset();
    g_leftWindow.reset();
    g_mainWindow.reset();
}
