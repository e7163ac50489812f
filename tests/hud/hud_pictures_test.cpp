// The battle's 2D layer drawn headless over a generated stage with generated robots, at 1024 x 768 and at
// 800 x 600: the cockpit display with the lock-on marker, name tags, chat and radar; the pause menu; pilots in
// cut-in windows; the name entry; the online results; the ranking table. Each picture is saved in the build
// folder as hud_<what>_<width>x<height>.png for a person to look at, and checked for what a player must see.
#include "world/stage_view.h"
#include "world/world_fixture.h"

#include "client/battle/screen/chat_overlays.h"
#include "client/battle/screen/cut_in_window.h"
#include "client/battle/screen/hud_overlays.h"
#include "client/battle/screen/mode_displays.h"
#include "client/battle/screen/name_entry.h"
#include "client/battle/screen/net_results.h"
#include "client/battle/screen/pause_menu_task.h"
#include "client/battle/screen/score_table.h"
#include "client/battle/screen/scoreboard_task.h"
#include "client/engine/app/game_texts.h"
#include "client/engine/assets/model.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/sprite_draw.h"
#include "client/frontend/pilot_data.h"
#include "client/robots/robot.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image_save.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <memory>
#include <string>

namespace {

using plat::math::Vec3;

// Heights by font slot: the loop in SetUp creates one font for each entry, so the order here
// decides which slot gets which height. Slot 1, at 24, is also the font that measures the text
// input.
constexpr int kFontHeights[] = {12, 24, 48, 64, 18, 36};
// An ARGB colour with red 200, green 0, blue 200 and full alpha. LoadHudTextures passes it for the
// keyed pictures and passes 0 for the others.
constexpr uint32_t kColourKey = 0xFFC800C8u;

struct HudFile {
    int slot;
    const char* name;
};
// The slot is the index into scene->hudTextures, so a picture changes its place on the display
// when its number changes, not when its row moves. LoadHudTextures also picks the pixel format and
// the colour key by slot.
const HudFile kHudFiles[] = {
    {0, "sys1.png"},    {1, "Lock2.png"},     {2, "gauge1.png"},   {3, "gauge2.png"},   {4, "hp.png"},
    {5, "sys3.png"},    {6, "Lock.png"},      {7, "dot.png"},      {8, "Complete.png"}, {9, "Failed.png"},
    {10, "l.png"},      {11, "allow_l.png"},  {12, "allow_u.png"}, {13, "allow_r.png"}, {14, "allow_d.png"},
    {15, "gauge3.png"}, {16, "digifont.png"}, {17, "window.png"},  {18, "Font.png"},    {19, "RankCursor.png"},
    {20, "rest.png"},   {21, "Ext.png"},      {22, "Ext_w.png"},   {23, "Ext2.png"},
};

// Draws the robots' models as they stand (their own drawing is not what these pictures look at).
class RobotModels : public Task {
public:
    // Render states stay on the device from one task to the next, so lighting and fog are set here
    // on each draw instead of being taken from whatever drew before.
    void Draw3D() override {
        plat::gfx::Device* d = GetGraphicsManager().device.get();
        d->SetRenderState(plat::gfx::RenderState::kLighting, 1);
        d->SetRenderState(plat::gfx::RenderState::kFogEnable, 0);
        for (Robot* r : robots)
            r->lowerModel.Draw();
    }
    // Borrowed pointers, appended by HudPictures::Make. This task draws the robots and never frees
    // them.
    std::vector<Robot*> robots;
};

// Keeps the finished frame: the last task of the sprite pass reads the back buffer once the sprite is flushed.
class FrameGrab : public Task {
public:
    // Pictures drawn through the sprite are batched, so the flush has to come before the read;
    // otherwise the copy would lack whatever is still waiting in the batch.
    void Draw2D() override {
        FlushSprite();
        frame = GetGraphicsManager().device->ReadBackBuffer();
    }
    // One 32-bit ARGB value a pixel, row after row from the top. Shot requires width times height
    // of them before it lets At index a copy.
    std::vector<uint32_t> frame;
};

struct Size {
    int w, h;
};

// Runs a scene on a real window and device at the size given by the test parameter. SetUp builds
// everything up to the placed units; a test then changes fields, runs update passes, calls Shot
// and counts pixels of the kept frame. Shot calls Aim first, so screen positions match the frame
// being drawn.
class HudPictures : public ::testing::TestWithParam<Size> {
protected:
    // The order matters: the app's size and scale come before the window and device, the device
    // before fonts and textures, the pilots before PlaceUnits picks from them, and the stage with
    // its grid before the units are updated and collided on it.
    void SetUp() override {
        const Size s = GetParam();
        const char* game = std::getenv("GAME_DIR");
        ASSERT_TRUE(game);
        worldtest::ResetBattleApp();
        App& app = GetApp();
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game);
        app.width = s.w;
        app.height = s.h;
        // The layout is 1024 x 768 units. At 800 x 600 both factors are 0.78125, so layout x 512
        // lands on window pixel 400.
        app.scaleX = float(s.w) / 1024.0f;
        app.scaleY = float(s.h) / 768.0f;
        app.far = 5;
        app.renderThisFrame = 1;
        window_ = plat::window::Window::Create("hud pictures", 0, 0, s.w, s.h, plat::window::kStyleCaption);
        ASSERT_TRUE(window_);
        GraphicsManager& gm = GetGraphicsManager();
        ASSERT_TRUE(gm.Init(window_.get(), s.w, s.h, false));
        for (int slot = 0; slot < 6; ++slot)
            gm.CreateFont(slot, texts::kFontFace, kFontHeights[slot]);
        // The text input keeps the address of this font slot, which is why TearDown clears it
        // before the graphics manager is released.
        app.textInput.SetMeasureDC(&gm.fonts[1]);
        app.FillFolderLists();
        app.pilots.ScanFolders(app.startDirectory);
        for (int i = 0; i < app.pilots.count; ++i)
            LoadPilot(&app.pilots.sets[i], app.pilots.folder[i]);
        // PlaceUnits falls back to pilot sets 0 and 1 when a wanted kind is absent, so both
        // indices have to exist.
        ASSERT_GE(app.pilots.count, 2);
        // Maps a pilot kind to a set index. When several sets share a kind, the last one scanned
        // wins.
        for (int i = 0; i < app.pilots.count; ++i)
            kinds_[app.pilots.sets[i].kind] = i;

        scene = new BattleScene();
        LoadHudTextures();
        // The loader's results are not looked at one by one; the digit sheet is the picture that
        // has to be there before the setup goes on.
        ASSERT_TRUE(scene->hudTextures[kHudDigits].HasImage());
        scene->stage.Reset();
        scene->stage.LoadMapScript((std::string(game) + "/map/City/Script.spt").c_str(), kDataFileKey);
        BuildMapGrid(*scene);
        PlaceUnits();
        StageViewTask();
    }
    // Goes from user to owner: the scene with its tasks and textures, then the pilot pictures,
    // then the device, then the window the device draws to. It also runs after a failed assertion
    // in SetUp, when scene may still be null, and deleting null does nothing. The app outlives the
    // test, so its chat, scores and players are emptied for the next one.
    void TearDown() override {
        App& app = GetApp();
        delete scene;
        scene = nullptr;
        for (int i = 0; i < kPilotResourceSets; ++i)
            app.pilots.sets[i].Reset();
        app.chatLog.Reset();
        app.scoreTable = ScoreTable{};
        for (PlayerEntry& e : app.players)
            e.Reset();
        app.lobby.ownSlot = 0;
        app.textInput.SetMeasureDC(nullptr);
        GetGraphicsManager().Release();
        window_.reset();
        worldtest::ResetBattleApp();
    }

    void LoadHudTextures() {
        const std::string folder = std::string(GetApp().startDirectory) + "/Texture/";
        for (const HudFile& f : kHudFiles) {
            // The colour-keyed pictures ask for a format with an alpha channel, since a keyed
            // texel needs alpha to become transparent. The one-pixel dot asks for a format without
            // alpha, and the rest leave the format to the loader.
            const bool keyed = f.slot == 0 || f.slot == 1 || f.slot == 5 || f.slot == 6;
            plat::gfx::PixelFormat format = plat::gfx::PixelFormat::kUnknown;
            if (keyed)
                format = plat::gfx::PixelFormat::kA8R8G8B8;
            if (f.slot == kHudDot)
                format = plat::gfx::PixelFormat::kX8R8G8B8;
            scene->hudTextures[f.slot].LoadScrambledFile((folder + f.name).c_str(), kTextureDefault, kTextureDefault, 1,
                                                         0, format, kPoolManaged, kTextureDefault, kTextureDefault,
                                                         keyed ? kColourKey : 0, nullptr, kDataFileKey);
        }
        scene->effectTextures[kHudDot].CreateBlank(1, 1, 1, 0, plat::gfx::TextureFormat::kX8R8G8B8, kPoolManaged);
    }

    // Creates a computer-controlled robot, with team serving as its radar colour too, and adds it
    // to the drawing list, so models_ must exist before the first call. The yaw is in degrees: 0
    // faces +z, 180 faces back. The pilot is an index into app.pilots.sets, or -1 for a robot
    // given none. A name too long for displayName is cut.
    Robot* Make(int type, const Vec3& at, int team, float yaw, int pilot, const char* name) {
        Robot* r = scene->CreateRobot(type, at.x, at.y, at.z, 1.0f, team, kControlComputer, team, yaw);
        r->active = 0;
        r->pilot = pilot;
        r->radarColour = team;
        std::snprintf(r->displayName, sizeof r->displayName, "%s", name);
        models_->robots.push_back(r);
        return r;
    }

    // The player in the street with an ally beside it, a foe ahead and two more farther off.
    void PlaceUnits() {
        models_ = scene->tasks.CreateOf<RobotModels>(1);
        // Looks with count before indexing, because operator[] on a map would insert a missing
        // kind with index 0 and hide the fallback.
        const int fixedPilot = kinds_.count(kPilotKindFixedFiles) ? kinds_[kPilotKindFixedFiles] : 0;
        const int scriptPilot = kinds_.count(kPilotKindScript) ? kinds_[kPilotKindScript] : 1;
        // パイロット / 僚機 / 敵機
        player = Make(0, {1501, 20, 1500}, 0, 0, fixedPilot,
                      "\x83p\x83"
                      "C\x83\x8D\x83"
                      "b\x83g");
        ally = Make(5, {1495, 20, 1512}, 0, 0, scriptPilot, "\x97\xBB\x8B@");
        foe = Make(3, {1503, 20, 1528}, 1, 180, fixedPilot, "\x93G\x8B@ KD-06");
        far = Make(8, {1560, 20, 1600}, 1, 180, -1, "Far");
        Make(10, {1440, 20, 1440}, 2, 90, -1, "Back");
        // The units are created at height 20. Ninety rounds of movement and collision let them
        // settle on the stage before the first picture.
        for (int i = 0; i < 90; ++i) {
            scene->UpdateWorldObjects();
            scene->CollideWorldObjects();
        }
        // The slots the overlays and results go by. The fifth robot, "Back", is in the world but
        // gets no slot here. Slot 0 is both the unit being viewed and the player's own.
        scene->units[0] = player;
        scene->units[1] = ally;
        scene->units[2] = foe;
        scene->units[3] = far;
        scene->viewedUnit = 0;
        scene->ownUnit = 0;
    }

    void StageViewTask() {
        worldtest::StageView* view = scene->tasks.CreateOf<worldtest::StageView>(1);
        view->scene = scene;
        // The very high key puts the grab behind the overlays the tests create later, so its copy
        // includes them.
        grab_ = scene->tasks.CreateOf<FrameGrab>(0xFFFFFFFEu);
    }

    // The chase view from behind the player, and every unit's place on the screen as the collision pass finds it.
    void Aim() {
        // Worked out again for each picture because the player may have moved. With the player at
        // x 1501, z 1500 the camera stands at x 1499.5, z 1492.5, and looks at x 1501.5, z 1514.
        // The position is written first, as LookAt turns the camera from where it stands.
        const Vec3 p = player->Position();
        scene->camera.world = plat::math::MatrixTranslation(p.x - 1.5f, p.y + 3.2f, p.z - 7.5f);
        scene->camera.LookAt({p.x + 0.5f, p.y + 2.0f, p.z + 14}, {0, 1, 0});
        scene->camera.SetView();
        const App& app = GetApp();
        // The field of view is 60 degrees in radians. The near and far planes are 0.1 and 10000.
        const plat::math::Matrix projection =
            plat::math::MatrixPerspectiveFovLH(1.0471976f, float(app.width) / float(app.height), 0.1f, 10000.0f);
        GraphicsManager& gm = GetGraphicsManager();
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
            Combatant* c = static_cast<Combatant*>(o);
            // A combatant without a target matrix is skipped and keeps its earlier screen
            // position.
            if (const plat::math::Matrix* m = c->TargetMatrix()) {
                Vec3 out;
                gm.WorldToScreen(&out, *m, scene->camera.view, projection);
                c->screenPosition[0] = out.x;
                c->screenPosition[1] = out.y;
                c->screenPosition[2] = out.z;
            }
        }
    }

    // One drawn frame, saved; its pixels stay in frame_.
    void Shot(const char* what) {
        Aim();
        // Step runs the draw passes, and the FrameGrab task fills its frame during them, so the
        // size is checked and the pixels copied after it.
        ASSERT_EQ(scene->Step(), 0);
        const Size s = GetParam();
        ASSERT_EQ(grab_->frame.size(), size_t(s.w) * size_t(s.h));
        frame_ = grab_->frame;
        // The alpha left in the back buffer says nothing about the picture; forcing it to 255
        // keeps the saved PNG opaque.
        for (uint32_t& p : frame_)
            p |= 0xFF000000u;
        char name[64];
        std::snprintf(name, sizeof name, "hud_%s_%dx%d.png", what, s.w, s.h);
        const char* build = std::getenv("BUILD_DIR");
        const std::string path = std::string(build ? build : ".") + "/" + name;
        EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), s.w, s.h, frame_.data()));
        std::printf("picture: %s\n", path.c_str());
    }
    // Takes window pixels, not layout units, and does no range check, so callers keep x and y
    // inside the window.
    uint32_t At(int x, int y) const { return frame_[size_t(y) * size_t(GetParam().w) + size_t(x)]; }
    // Pixels of a layout rectangle (scaled to the window) that pass the test.
    template <class Test> int Count(int x0, int y0, int x1, int y1, Test test) const {
        const App& app = GetApp();
        int n = 0;
        // The edges are scaled and truncated, and the right and bottom ones are left out. The
        // rectangle 170..310 by 650..714 covers 140 x 64 pixels at full size but 110 x 50 at 800 x
        // 600, so a minimum count has to hold for the smaller window too.
        for (int y = int(float(y0) * app.scaleY); y < int(float(y1) * app.scaleY); ++y)
            for (int x = int(float(x0) * app.scaleX); x < int(float(x1) * app.scaleX); ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    static int R(uint32_t p) { return int((p >> 16) & 0xFF); }
    static int G(uint32_t p) { return int((p >> 8) & 0xFF); }
    static int B(uint32_t p) { return int(p & 0xFF); }

    std::unique_ptr<plat::window::Window> window_;
    // Owned by the fixture and deleted in TearDown. The robot and task pointers below point into
    // it and must not be used afterwards.
    BattleScene* scene = nullptr;
    Robot* player = nullptr;
    Robot* ally = nullptr;
    Robot* foe = nullptr;
    Robot* far = nullptr;
    RobotModels* models_ = nullptr;
    FrameGrab* grab_ = nullptr;
    std::map<int, int> kinds_;
    std::vector<uint32_t> frame_;
};

// One scene passes through all the screens in turn, and each stage starts from what the one before
// left: Escape must end the pause before the cut-ins run, and the ranking table appears because
// Enter closes the name entry.
TEST_P(HudPictures, EveryScreenOfTheBattlesTwoDimensionalLayer) {
    App& app = GetApp();
    // The cockpit in the middle of a fight.
    player->boostMax = 1000;
    player->boost = 620;
    player->energyMax = 800;
    player->energy = 680;
    player->hp = 1850;
    player->specialGauge = 7200;
    // Button numbers start at 1 and the array at 0, hence the minus one.
    player->holdFrames[kButtonShot - 1] = 120;
    player->kills = 12;
    player->score = 123450;
    player->warningKind[2] = 1;
    player->warningKind[3] = 2;
    player->channelState[1].attackDelay[0] = 600;
    player->channelState[1].attackDelay[3] = 300;
    player->lives = 3;
    player->lockTarget = foe;
    player->lockRamp = 0.6f; // the outer ring still settling, wide of the name
    // Set by hand to agree with lockTarget, as the vector from the player to the foe.
    player->toTarget = foe->Position() - player->Position();
    // Multiplies before dividing: in integers 2 / 3 alone would be 0 and leave the foe without hit
    // points.
    foe->hp = foe->hpMax * 2 / 3;
    foe->specialGauge = 4000;
    std::snprintf(ally->chatText, sizeof ally->chatText, "%s",
                  "\x89"
                  "E\x82\xA9\x82\xE7\x89\xF1\x82\xE8\x8D\x9E\x82\xDE\x81I"); // 右から回り込む！
    ally->chatFrames = kChatBalloonFrames;
    app.AddChatLine("\x97\xBB\x8B@\x81"
                    "F\x89"
                    "E\x82\xA9\x82\xE7\x89\xF1\x82\xE8\x8D\x9E\x82\xDE\x81I",
                    0xFF80FF80u);
    app.AddChatLine("\x83V\x83X\x83"
                    "e\x83\x80\x81"
                    "F\x90\xED\x93\xAC\x8AJ\x8En",
                    0xFFFFFF00u); // システム：戦闘開始
    scene->frameCounter = 19;
    scene->timer = 95 * 60;
    CreateViewOverlays(*scene);
    scene->tasks.CreateOf<LivesIconsTask>(kModeDisplayKey);
    scene->tasks.CreateOf<TimerDisplayTask>(kModeDisplayKey);
    Shot("battle");
    // HP digits in orange in the panel, the radar's green scope, the red lock ring around the foe.
    EXPECT_GT(Count(170, 650, 310, 714, [](uint32_t p) { return R(p) > 200 && G(p) > 80 && G(p) < 170 && B(p) < 100; }),
              200);
    // Green must beat red by more than 30, which keeps grey and white parts of the scope out of
    // the count.
    EXPECT_GT(Count(820, 20, 1000, 200, [](uint32_t p) { return G(p) > R(p) + 30 && G(p) > B(p); }), 2000);
    // Screen positions are already window pixels, so this search does not go through Count and its
    // scaling. The square of 60 pixels each way is clipped to the window because At does not check
    // its range.
    const int fx = int(foe->screenPosition[0]), fy = int(foe->screenPosition[1]);
    int red = 0;
    for (int y = std::max(fy - 60, 0); y < std::min(fy + 60, GetParam().h); ++y)
        for (int x = std::max(fx - 60, 0); x < std::min(fx + 60, GetParam().w); ++x)
            red += R(At(x, y)) > 200 && G(At(x, y)) < 60 && B(At(x, y)) < 60 ? 1 : 0;
    EXPECT_GT(red, 100);

    // Paused: the menu over the dimmed battle, the cockpit gone.
    scene->paused = 1;
    PauseMenuTask* menu = OpenPauseMenu(*scene);
    UpdateTasks(scene->tasks);
    scene->keys[0x28] = 0x80; // Down: the camera item with its long description
    UpdateTasks(scene->tasks);
    // A pass with the key up has to follow the press so that a later press counts as a new one.
    // The check that item 1 is selected shows that the key moved the menu by a single step.
    scene->keys[0x28] = 0;
    UpdateTasks(scene->tasks);
    ASSERT_EQ(menu->selected, 1);
    Shot("pause");
    // The same test that needed over 200 orange pixels in the battle picture now allows fewer than
    // 20, which shows the HP digits are gone.
    EXPECT_LT(Count(170, 650, 310, 714, [](uint32_t p) { return R(p) > 200 && G(p) > 80 && G(p) < 170 && B(p) < 100; }),
              20);
    EXPECT_GT(Count(400, 300, 624, 348, [](uint32_t p) { return R(p) > 180 && G(p) > 180 && B(p) > 180; }), 200);
    scene->keys[0x1B] = 0x80;
    UpdateTasks(scene->tasks);
    scene->keys[0x1B] = 0;
    UpdateTasks(scene->tasks);
    ASSERT_EQ(scene->paused, 0);

    // Two pilots talking: the player's fixed-file pilot and the ally's script pilot.
    PlayerResourceSet& fixed = app.pilots.sets[player->pilot];
    CutInWindow* own = CreateCutInWindow(*scene, player->uniqueId);
    own->Show(&fixed.pictures[0], 232, 606, nullptr, player->displayName, fixed.texts[1], player);
    PlayerResourceSet& script = app.pilots.sets[ally->pilot];
    CutInWindow* other = CreateCutInWindow(*scene, ally->uniqueId);
    int table = 0;
    // Finds the pilot's first filled animation table. The bound stops at the last table even if
    // that is empty too, so the index stays valid for the texts as well. With tables 0 and 1 empty
    // and 2 filled, table ends as 2.
    while (table < kPilotAnimationTables - 1 && script.animations[table].empty())
        ++table;
    other->ShowSequence(&script, table, 792, 166, ally->displayName, script.texts[table], ally);
    // The player's line typed out, the ally's sequence at its second step.
    for (int i = 0; i < 80; ++i)
        UpdateTasks(scene->tasks);
    Shot("cutin");
    ASSERT_NE(own->picture, nullptr);
    // The rectangle surrounds the point 232, 606 given to Show, so it looks at the pilot's picture
    // in the player's own window.
    EXPECT_GT(Count(140, 540, 320, 660, [](uint32_t p) { return R(p) + G(p) + B(p) > 200; }), 2000);

    // Survival's end (offline: no chat): a ranked score and its name being entered.
    app.chatLog.Reset();
    for (int i = 0; i < kScoreEntries; ++i) {
        // Scores fall by 15000 a row: row 5 holds 125000 and row 6 holds 110000. The new score of
        // 123450 fits between them, so its rank, counted from 0, is 6.
        app.scoreTable.entries[i].score = 200000 - 15000 * i;
        app.scoreTable.entries[i].kills = 20 - i;
        app.scoreTable.entries[i].robot = i;
        for (int k = 0; k < kScoreNameSymbols; ++k)
            app.scoreTable.entries[i].name[k] = uint8_t((i * 5 + k * 3) % 30);
    }
    scene->paused = 1;
    NameEntryInputTask* entry = StartNameEntry(*scene, 3, 123450, 12);
    ASSERT_EQ(entry->rank, 6);
    app.scoreTable.entries[6].name[0] = 0; // A
    app.scoreTable.entries[6].name[1] = 2; // C
    app.scoreTable.entries[6].name[2] = 4; // E
    // The letters are written straight into the table row the entry edits, and the cursor is put
    // on the third of them, in place of a run of key presses.
    entry->cursor = 2;
    UpdateTasks(scene->tasks);
    Shot("name_entry");
    EXPECT_GT(Count(405, 218, 540, 282, [](uint32_t p) { return R(p) > 200 && G(p) > 200 && B(p) > 200; }), 300);

    // Enter: the ranking table of the ten best.
    scene->keys[0x0D] = 0x80;
    UpdateTasks(scene->tasks);
    scene->keys[0x0D] = 0;
    UpdateTasks(scene->tasks);
    Shot("ranking");
    // Faces in the last column of every row.
    for (int r = 0; r < kScoreEntries; ++r)
        EXPECT_GT(Count(860, 70 + 64 * r, 1020, 120 + 64 * r, [](uint32_t p) { return R(p) + G(p) + B(p) > 150; }), 200)
            << r;
}

// Fills ten unit slots and the ten player entries of the same index, then shows three screens in
// turn, hiding each list before the next is drawn so that the pictures do not overlap.
TEST_P(HudPictures, OnlineScoreboardAndResults) {
    App& app = GetApp();
    app.lobby.ownSlot = 0;
    // Slots 0 and 2 are equal on purpose, and slot 8 below gets 400 * 8 = 3200 as well, giving a
    // three-way tie for the place check at the end.
    const int32_t scores[] = {3200, 5100, 3200, 800};
    const int16_t kills[] = {4, 7, 4, 1};
    const char* kaede = "\x83J\x83G\x83"
                        "f"; // カエデ
    const char* names[] = {"Aoi", kaede, "Ren", "CPU-03"};
    Robot* units[] = {player, ally, foe, far};
    for (int i = 0; i < 4; ++i) {
        units[i]->score = scores[i];
        units[i]->kills = kills[i];
        units[i]->lives = 3 - i % 3;
        units[i]->controlSource = i == 3 ? kControlComputer : kControlNetwork;
        std::snprintf(units[i]->displayName, sizeof units[i]->displayName, "%s", names[i]);
        std::snprintf(units[i]->typeName, sizeof units[i]->typeName, "KD-0%d", 3 + i);
        std::snprintf(app.players[i].name, kPlayerNameSize, "%s", names[i]);
        // Values differ from slot to slot so that a mixed-up row can be seen: frame rates run 60,
        // 53, 46, 39 and pings 20, 55, 90, 125.
        app.players[i].frameRate = uint8_t(60 - 7 * i);
        app.players[i].ping = 20 + 35 * i;
        app.players[i].waitCounter = i == 2 ? 45 : 0;
    }
    // A full room: six more players on teams of two.
    for (int i = 4; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Player%d", i);
        // Halving the index pairs the players: 4 and 5 on team 2, 6 and 7 on team 3, 8 and 9 on
        // team 4.
        Robot* r = Make(i, {1400.0f + 10 * float(i), 20, 1700}, i / 2, 0, -1, name);
        r->score = 400 * i;
        r->kills = int16_t(i);
        r->lives = 1;
        r->controlSource = kControlNetwork;
        std::snprintf(r->typeName, sizeof r->typeName, "KD-%02d", i);
        std::snprintf(app.players[i].name, kPlayerNameSize, "%s", name);
        app.players[i].frameRate = 60;
        app.players[i].ping = 15 * i;
        scene->units[i] = r;
    }
    // The foe joins players 4 and 5 on team 2, while the far robot gets a number that no other
    // unit has and stands alone.
    foe->team = 2;
    far->team = 100;
    ScoreboardTask* board = CreateScoreboard(*scene);
    board->visible = 1;
    Shot("scoreboard");
    EXPECT_GT(Count(50, 50, 300, 74, [](uint32_t p) { return B(p) > 200 && R(p) < 120; }), 50); // team 0 blue

    board->visible = 0;
    scene->paused = 1;
    IndividualResultsTask* list = scene->tasks.CreateOf<IndividualResultsTask>(kIndividualResultsKey);
    // The list takes its rows from the scene here, so scores, names and teams have to be final
    // before this call.
    list->Fill(*scene);
    list->visible = 1;
    Shot("individual_results");
    EXPECT_GT(Count(0, 10, 1024, 60, [](uint32_t p) { return R(p) > 200 && G(p) > 200 && B(p) > 200; }), 200);

    list->visible = 0;
    scene->tasks.CreateOf<NetResultTask>(kNetResultKey);
    Shot("net_results");
    // 5100, 3600, then three of 3200 sharing third place, down to 800 in tenth.
    const int places[] = {3, 1, 3, 10, 9, 8, 7, 6, 3, 2};
    // Places are listed by slot, and each is one more than the number of higher scores. Slot 7 has
    // 2800 with five scores above it, so it is sixth: the tie at third uses up places four and
    // five.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(app.players[i].resultPlace, places[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Windows, HudPictures, ::testing::Values(Size{1024, 768}, Size{800, 600}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             // The text becomes part of the test's name, which may hold only
                             // letters, digits and underscores, so the sizes are joined by an x,
                             // as in 1024x768.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

} // namespace
