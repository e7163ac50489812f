// The login scene's room list and a room of five players drawn headless against the real server with test bots
// in the other seats; the pictures are saved as login_scene.png and room_scene.png in the build folder for a
// person to look at, and checked for what a player must see in them.
#include "client/engine/app/game_texts.h"
#include "client/engine/render/graphics_manager.h"
#include "client/frontend/online/net_texts.h"
#include "e2e/own_network.h"
#include "platform/window/window.h"
#include "scene_fixture.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <filesystem>
#include <memory>

namespace {

using namespace onlinetest;
namespace fs = std::filesystem;

constexpr int kW = 1024, kH = 768;
// The index is the font slot handed to CreateFont in SetUp, whose loop runs over exactly these six
// entries, so the order matters and a new entry needs a larger loop bound.
constexpr int kFontHeights[] = {12, 24, 48, 64, 18, 36};

// Turns packed 0xAARRGGBB pixels into the R, G, B, A byte order that the PNG writer takes:
// 0xFFFFD040 becomes FF D0 40 FF. The vector must hold w * h pixels.
std::string PngBytes(int w, int h, const std::vector<uint32_t>& argb) {
    std::vector<unsigned char> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        rgba[i * 4] = static_cast<unsigned char>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(argb[i]);
        rgba[i * 4 + 3] = static_cast<unsigned char>(argb[i] >> 24);
    }
    std::string out;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
    // string through ctx. The last argument is the row stride in bytes.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

// An arrow pointing left or right in a 16 x 16 picture.
std::string Arrow(bool left) {
    // Starts fully transparent, so only the arrow itself covers what lies behind it.
    std::vector<uint32_t> px(16 * 16, 0);
    for (int y = 0; y < 16; ++y) {
        // Row 0 gives 0 (one pixel), row 7 gives 7 (eight pixels, the tip) and row 15 gives -1,
        // which leaves the row empty. The flat side stays at column 11 for left and 4 for right.
        const int half = 7 - std::abs(y - 7);
        for (int x = 0; x <= half; ++x)
            px[static_cast<size_t>(y) * 16 + static_cast<size_t>(left ? 11 - x : 4 + x)] = 0xFFFFD040u;
    }
    return PngBytes(16, 16, px);
}

// Adds a window, a graphics manager and a populated start directory to the scene driver. A test
// steps frames, calls Save, and then measures the saved pixels with Lit, Bright and At.
class OnlinePicturesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Must follow the base SetUp, which sets the start directory, and precede ScanFolders,
        // which reads the folders linked here.
        MakeStartDirectory();
        App& app = GetApp();
        app.width = kW;
        app.height = kH;
        app.scaleX = app.scaleY = 1.0f;
        window_ = plat::window::Window::Create("pictures", 0, 0, kW, kH, plat::window::kStyleCaption);
        ASSERT_TRUE(window_);
        GraphicsManager& gm = GetGraphicsManager();
        ASSERT_TRUE(gm.Init(window_.get(), kW, kH, false));
        for (int slot = 0; slot < 6; ++slot)
            gm.CreateFont(slot, texts::kFontFace, kFontHeights[slot]);
        app.pilots.ScanFolders(app.startDirectory);
        // Creates a file private to this test, because MakeStartDirectory leaves Config.ini
        // unlinked; through a link the write would change the generated data.
        WriteConfig("127.0.0.1", "Host");
    }
    void TearDown() override {
        App& app = GetApp();
        // The scene and the pilot sets go while the graphics manager is still up, and the window
        // outlives the manager that was given its pointer. Clearing app.scene keeps the base
        // TearDown from deleting it a second time.
        delete app.scene;
        app.scene = nullptr;
        for (int i = 0; i < kPlayerSlotCount; ++i)
            app.pilots.sets[i].Reset();
        GetGraphicsManager().Release();
        window_.reset();
        SceneTest::TearDown();
    }
    // The generated data seen through links, with plain stand-ins for the menu pictures it does not have yet.
    void MakeStartDirectory() {
        const char* game = std::getenv("GAME_DIR");
        ASSERT_NE(game, nullptr);
        for (const fs::directory_entry& e : fs::directory_iterator(game)) {
            if (e.path().filename() != "Texture" && e.path().filename() != "Config.ini")
                fs::create_directory_symlink(e.path(), fs::path(dir.path()) / e.path().filename());
        }
        const fs::path textures = fs::path(dir.path()) / "Texture";
        fs::create_directories(textures);
        if (fs::exists(fs::path(game) / "Texture")) {
            for (const fs::directory_entry& e : fs::directory_iterator(fs::path(game) / "Texture"))
                fs::create_symlink(e.path(), textures / e.path().filename());
        }
        const std::pair<const char*, std::string> standIns[] = {
            {"dot.png", PngBytes(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu))},
            {"Button_L.png", Arrow(true)},
            {"Button_R.png", Arrow(false)},
        };
        for (const auto& [name, bytes] : standIns) {
            if (!fs::exists(textures / name))
                testsupport::WriteFile((textures / name).string(), bytes);
        }
    }
    // Also fills pixels_, so it has to run before Lit, Bright or At. Alpha is forced to opaque in
    // the file only; pixels_ keeps the values as read back.
    void Save(const char* name) {
        const std::vector<uint32_t> px = GetGraphicsManager().device->ReadBackBuffer();
        std::vector<uint32_t> opaque(px);
        for (uint32_t& p : opaque)
            p |= 0xFF000000u;
        const char* build = std::getenv("BUILD_DIR");
        const std::string path = std::string(build ? build : ".") + "/" + name;
        testsupport::WriteFile(path, PngBytes(kW, kH, opaque));
        std::printf("picture: %s\n", path.c_str());
        pixels_ = px;
    }
    // Pixels in the rectangle that are not black.
    int Lit(int x0, int y0, int x1, int y1) const {
        // The right and bottom edges are exclusive and nothing is clipped, so the rectangle must
        // lie within the picture. Masking off alpha makes 0xFF000000 count as black.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += (pixels_[static_cast<size_t>(y) * kW + x] & 0x00FFFFFFu) != 0;
        return n;
    }
    // Pixels bright enough to be text over the dim backdrop.
    int Bright(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = pixels_[static_cast<size_t>(y) * kW + x];
                // One channel above 0x90 is enough, so strongly coloured text counts as well as
                // white.
                n += ((p & 0xFF) > 0x90) || (((p >> 8) & 0xFF) > 0x90) || (((p >> 16) & 0xFF) > 0x90);
            }
        return n;
    }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * kW + x]; }

    std::unique_ptr<plat::window::Window> window_;
    std::vector<uint32_t> pixels_;
};

TEST_F(OnlinePicturesTest, LoginSceneListsTheRoomThatRunsAndTheFourThatCannotBeReached) {
    RUN_IN_OWN_NETWORK();
    bot::ServerProcess server;
    ASSERT_TRUE(server.Start(0, 1, "Welcome to Mercury")) << server.Output();
    bot::Bot guest("Guest");
    // The guest logs in before the client asks for the room list, so the count of one human and
    // the name checked below are settled by then.
    ASSERT_TRUE(guest.Connect(0) && guest.Login(3));
    NetLoginScene* scene = OpenLogin();
    scene->field = kFieldConnect;
    Frame();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return scene->field == kFieldRoomList; }, 10));
    // Draws once more, so that the picture shows the state the wait has just seen.
    Frame();
    Save("login_scene.png");
    EXPECT_EQ(GetApp().roomProbeState[0], kProbeAnswered);
    EXPECT_EQ(GetApp().roomList[0].humans, 1);
    EXPECT_STREQ(GetApp().roomList[0].names[0], "Guest");
    // The cursor's bar lies blue over the first room; the others are dark but for their texts.
    EXPECT_GT(At(600, 165) & 0xFF, 0x80u);
    EXPECT_LT((At(600, 165) >> 16) & 0xFF, 0x40u);
    // Rooms are 72 pixels apart, so y 240 falls in the second room, a little below 165 + 72 = 237.
    for (int shift : {0, 8, 16})
        EXPECT_LT((At(600, 240) >> shift) & 0xFF, 0x40u) << shift;
    // Room 0 is measured over y 100 to 139 and room 1 over 172 to 211; a room that gave no answer
    // must still show text.
    for (int room = 0; room < kProbedRooms; ++room)
        EXPECT_GT(Lit(640, 100 + 72 * room, 1000, 140 + 72 * room), 50) << room;
    EXPECT_GT(Lit(40, 500, 400, 524), 20); // the first player's name
    server.Stop();
}

TEST_F(OnlinePicturesTest, RoomSceneShowsFivePlayersTheirChatAndTheSettings) {
    RUN_IN_OWN_NETWORK();
    bot::ServerProcess server;
    ASSERT_TRUE(server.Start(0, 1, "full house")) << server.Output();
    GetApp().pilotIndex = 0;
    OpenLogin();
    Frame();
    Press(SDL_SCANCODE_F1);
    // The client is in the room before any bot connects, which leaves slots 1 to 4 to the bots in
    // the order of the loop below.
    ASSERT_TRUE(FramesUntil([] { return CurrentNetRoomScene() != nullptr; })) << server.Output();
    std::vector<std::unique_ptr<bot::Bot>> bots;
    const char* names[] = {"Aoi", "Kaede", "Ren", "Mio"};
    // The fourth player borrows the first one's face, so three pilot folders are enough.
    const char* faces[] = {"Aoi", "Kaede", "Ren", "Aoi"};
    for (int i = 0; i < 4; ++i) {
        bots.push_back(std::make_unique<bot::Bot>(names[i]));
        ASSERT_TRUE(bots[i]->Connect(0) && bots[i]->Login(i * 3)) << i;
        const std::string face =
            testsupport::ReadFile(std::string(GetApp().startDirectory) + "/pilot/" + faces[i] + "/face.png");
        ASSERT_TRUE(bots[i]->Upload(100, std::vector<uint8_t>(face.begin(), face.end()))) << i;
    }
    bots[1]->Chat("hello room");
    bots[2]->Chat(Cp("よろしく！"));
    bots[3]->SendReady();
    const App& app = GetApp();
    // Joins, chat and the ready mark arrive as separate messages, so all three are awaited before
    // the picture is taken. Slot 4 is the last bot, the one that sent ready.
    ASSERT_TRUE(FramesUntil([&] {
        int n = 0;
        for (int s = 0; s < 10; ++s)
            n += app.players[s].kind == kPlayerHuman;
        return n == 5 && app.chatLog.Count() >= 6 && app.players[4].ready == 1;
    }));
    Frame();
    Save("room_scene.png");
    for (int slot = 0; slot < 10; ++slot) {
        // Rows are 42 pixels apart: slot 0 has its text band at y 72 to 91, slot 4 at 240 to 259.
        const int y = 54 + 42 * slot;
        // Occupied rows show "slot:name"; empty rows nothing there.
        if (slot < 5)
            EXPECT_GT(Bright(519, y + 18, 640, y + 38), 30) << slot;
        else
            EXPECT_LT(Bright(519, y + 18, 640, y + 38), 10) << slot;
    }
    // This is y 696 to 719, the tenth 24-pixel row counted from 480.
    EXPECT_GT(Lit(22, 480 + 24 * 9, 400, 480 + 24 * 10), 30); // the newest chat line, lowest
    EXPECT_GT(Lit(734, 480, 990, 690), 200);                  // the settings panel
    server.Stop();
}

} // namespace
