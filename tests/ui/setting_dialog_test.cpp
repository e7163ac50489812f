// The settings dialog: controls from the App, the shader/HDR/shadow rules, presets, cancel and acceptance.
#include "client/engine/app/config_keys.h"
#include "client/engine/files/ini.h"
#include "client/frontend/setting_dialog.h"
#include "platform/ui/dialog.h"
#include "tests/ui/dialog_fixture.h"

#include <unistd.h>
#include <vector>

namespace {

using plat::ui::Dialog;
namespace id = setting_id;

// Checks how the settings dialog carries values from the App into its controls and, on acceptance,
// back into the App and Config.ini. Open builds the dialog and sends the init message without a
// loop, so a test can act on single controls and look at them before anything is stored.
// RunSettingDialog covers the whole path with an answers line instead. Since opening reads the
// App, tests set its fields first; changes made in controls reach it when the dialog is accepted.
class SettingDialogTest : public DialogFixture {
protected:
    // The dialog as the user sees it after it opened.
    std::unique_ptr<Dialog> Open() {
        // The caller owns the dialog. There is no parent and no user data, so the procedure works
        // on the shared App.
        auto d = std::make_unique<Dialog>(SettingDialogTemplate(), nullptr, SettingDialogProc, nullptr);
        d->SendMessage(plat::ui::kMsgInitDialog, 0, 0);
        return d;
    }
    int ReadInt(const char* section, const char* key) const { return IniReadInt(ConfigPath().c_str(), section, key); }
    // Key names in the order their lines stand in Config.ini.
    std::vector<std::string> KeyOrder() const {
        std::vector<std::string> keys;
        std::istringstream in(ConfigText());
        std::string line;
        while (std::getline(in, line)) {
            // Section headers have no equals sign and are passed over. Cutting at the first one
            // also leaves out the value and any carriage return after it.
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                keys.push_back(line.substr(0, eq));
        }
        return keys;
    }
};

TEST_F(SettingDialogTest, ResolutionIsSelectedFromTheConfiguredSize) {
    // Width and height have to match one entry together: 640x600 shares only its width with
    // 640x480, and 480x640 has the sides swapped, so both select nothing.
    const struct {
        int w, h, selected;
    } cases[] = {{320, 240, 0},   {640, 480, 1}, {1280, 800, 4}, {1280, 1024, 6}, {4096, 3072, 9},
                 {1000, 700, -1}, {0, 0, -1},    {640, 600, -1}, {480, 640, -1}};
    for (const auto& c : cases) {
        GetApp().width = c.w;
        GetApp().height = c.h;
        // The temporary dialog lives until the end of this statement and is gone before the next
        // size is set.
        EXPECT_EQ(Open()->ComboGetCurSel(id::kResolution), c.selected) << c.w << "x" << c.h;
    }
}

TEST_F(SettingDialogTest, AcceptingWithNoResolutionSelectedKeepsTheSize) {
    GetApp().width = 1000;
    GetApp().height = 700;
    auto d = Open();
    d->UserClick(id::kStart);
    ASSERT_TRUE(d->Ended());
    EXPECT_EQ(d->Result(), kSettingStart);
    // With no selection there is no entry to take a size from, so the App's own 1000x700 stays and
    // is written to the file.
    EXPECT_EQ(GetApp().width, 1000);
    EXPECT_EQ(GetApp().height, 700);
    EXPECT_EQ(ReadInt(kSectionWindow, "w"), 1000);
    EXPECT_EQ(ReadInt(kSectionWindow, "h"), 700);
}

TEST_F(SettingDialogTest, OpeningShowsTheAppSettings) {
    App& app = GetApp();
    // The values differ from the zeros of the fixture wherever possible, so a control that was not
    // filled is noticed.
    app.fullScreen = 1;
    app.textureLevel = -2;
    app.far = 7;
    app.disableShader = 1;
    app.hdr = 0;
    app.maxFrameSkip = 6;
    app.shadow = 2;
    app.pmQuality = 55;
    app.volumeBgm = 10;
    app.volumeSe = 20;
    app.volumeVoice = 30;
    auto d = Open();
    EXPECT_EQ(d->ComboCount(id::kResolution), kResolutionCount);
    // The list starts at 0 with 320x240, which makes index 3 the fourth size.
    EXPECT_EQ(d->Find(id::kResolution)->items[3], "1024x768");
    ASSERT_EQ(d->ComboCount(id::kShadow), 4);
    EXPECT_EQ(d->Find(id::kShadow)->items[0], "\x96\xb3\x82\xb5"); // 無し
    EXPECT_EQ(d->ComboGetCurSel(id::kShadow), 2);
    EXPECT_TRUE(d->IsButtonChecked(id::kFullScreen));
    EXPECT_EQ(d->GetItemText(id::kTextureLevel), "-2");
    EXPECT_EQ(d->GetItemText(id::kFar), "7");
    EXPECT_EQ(d->GetItemText(id::kMaxFrameSkip), "6");
    EXPECT_TRUE(d->IsButtonChecked(id::kDisableShader));
    EXPECT_FALSE(d->IsButtonChecked(id::kHdr));
    EXPECT_FALSE(d->IsButtonChecked(id::kStereo));
    // The four trackbars share the range 0 to 100 and a line size of 1, so a position is the
    // setting itself without scaling.
    const struct {
        int control, position;
    } tracks[] = {{id::kRobotQuality, 55}, {id::kVolumeBgm, 10}, {id::kVolumeSe, 20}, {id::kVolumeVoice, 30}};
    for (const auto& t : tracks) {
        EXPECT_EQ(d->SendItemMessage(t.control, plat::ui::kTrackGetPos, 0, 0), t.position) << t.control;
        EXPECT_EQ(d->TrackbarMin(t.control), 0);
        EXPECT_EQ(d->TrackbarMax(t.control), 100);
        EXPECT_EQ(d->TrackbarLineSize(t.control), 1);
    }
    EXPECT_EQ(d->GetItemText(id::kRobotQualityNumber), "55");
    // Hidden controls keep their values: the trackbar still holds 55 and its number still shows
    // it.
    EXPECT_FALSE(d->IsItemVisible(id::kRobotQuality));
    EXPECT_FALSE(d->IsItemVisible(id::kRobotQualityNumber));
    EXPECT_TRUE(d->IsItemVisible(id::kVolumeBgm));
}

// The user's steps, then the expected state of no-shader, HDR and the shadow list.
TEST_F(SettingDialogTest, ShaderHdrAndShadowStayConsistent) {
    enum Step { kClickNoShader, kClickHdr, kSelectShadow0, kSelectShadow1, kSelectShadow3 };
    // The second row, traced: it opens with HDR on and shadow 2, the click on no shader clears HDR
    // and sets shadow 0, and choosing shadow 1 then clears no shader. HDR stays off because
    // nothing turns it back on.
    const struct {
        const char* name;
        uint8_t noShader;
        int32_t hdr;
        uint8_t shadow;
        std::vector<Step> steps;
        bool expectNoShader, expectHdr;
        int expectShadow;
    } cases[] = {
        {"no shader clears HDR and shadow", 0, 1, 2, {kClickNoShader}, true, false, 0},
        {"a shadow afterwards clears no shader", 0, 1, 2, {kClickNoShader, kSelectShadow1}, false, false, 1},
        {"HDR afterwards clears no shader", 0, 1, 2, {kClickNoShader, kClickHdr}, false, true, 0},
        {"choosing no shadow keeps no shader", 1, 0, 0, {kSelectShadow0}, true, false, 0},
        {"highest shadow clears no shader", 1, 0, 0, {kSelectShadow3}, false, false, 3},
        {"unchecking no shader changes nothing else", 1, 0, 2, {kClickNoShader}, false, false, 2},
        {"unchecking HDR keeps no shader", 1, 1, 0, {kClickHdr}, true, false, 0},
    };
    for (const auto& c : cases) {
        // Some rows start from a mix that clicking could not produce, such as no shader together
        // with shadow 2. Opening shows it as it stands; the rules act when the user changes a
        // control.
        GetApp().disableShader = c.noShader;
        GetApp().hdr = c.hdr;
        GetApp().shadow = c.shadow;
        auto d = Open();
        for (Step s : c.steps) {
            switch (s) {
            case kClickNoShader:
                d->UserClick(id::kDisableShader);
                break;
            case kClickHdr:
                d->UserClick(id::kHdr);
                break;
            case kSelectShadow0:
            case kSelectShadow1:
            case kSelectShadow3:
                // UserSelectCombo is used rather than ComboSetCurSel because it also notifies the
                // procedure, and the rules run on that notification.
                d->UserSelectCombo(id::kShadow, s == kSelectShadow0 ? 0 : s == kSelectShadow1 ? 1 : 3);
                break;
            }
        }
        EXPECT_EQ(d->IsButtonChecked(id::kDisableShader), c.expectNoShader) << c.name;
        EXPECT_EQ(d->IsButtonChecked(id::kHdr), c.expectHdr) << c.name;
        EXPECT_EQ(d->ComboGetCurSel(id::kShadow), c.expectShadow) << c.name;
    }
}

TEST_F(SettingDialogTest, EachPresetButtonSetsItsRow) {
    // The texture, view and skip columns are text because they are compared with what the edit
    // fields show.
    const struct {
        int button, resolution;
        const char *texture, *view;
        bool noShader, hdr;
        const char* skip;
        int shadow, quality;
    } rows[] = {
        {id::kPresetLowest, 1, "3", "2", true, false, "7", 0, 20},
        {id::kPresetLow, 1, "2", "3", true, false, "6", 0, 40},
        {id::kPresetMiddle, 2, "1", "4", false, true, "5", 1, 80},
        {id::kPresetHigh, 3, "0", "5", false, true, "5", 2, 100},
        {id::kPresetHighest, 4, "0", "7", false, true, "5", 3, 100},
    };
    App& app = GetApp();
    app.volumeBgm = 11;
    // No preset uses a quality of 50, so a preset that stored its value too early would show in
    // the App.
    app.pmQuality = 50;
    for (const auto& r : rows) {
        // A new dialog for each row starts from the unchanged App, so no row sees the preset
        // before it.
        auto d = Open();
        // Both boxes start clear in the App, so these clicks check them. The preset must then
        // clear stereo and leave full screen checked.
        d->UserClick(id::kStereo);
        d->UserClick(id::kFullScreen);
        d->UserClick(r.button);
        EXPECT_EQ(d->ComboGetCurSel(id::kResolution), r.resolution) << r.button;
        EXPECT_EQ(d->GetItemText(id::kTextureLevel), r.texture) << r.button;
        EXPECT_EQ(d->GetItemText(id::kFar), r.view) << r.button;
        EXPECT_EQ(d->IsButtonChecked(id::kDisableShader), r.noShader) << r.button;
        EXPECT_EQ(d->IsButtonChecked(id::kHdr), r.hdr) << r.button;
        EXPECT_EQ(d->GetItemText(id::kMaxFrameSkip), r.skip) << r.button;
        EXPECT_FALSE(d->IsButtonChecked(id::kStereo)) << r.button;
        EXPECT_EQ(d->ComboGetCurSel(id::kShadow), r.shadow) << r.button;
        EXPECT_EQ(d->SendItemMessage(id::kRobotQuality, plat::ui::kTrackGetPos, 0, 0), r.quality) << r.button;
        // Moving the thumb by message does not change the number by itself, so a preset has to
        // bring the number along.
        EXPECT_EQ(d->GetItemText(id::kRobotQualityNumber), std::to_string(r.quality)) << r.button;
        // Presets leave the full-screen box and the volumes alone, and nothing is stored yet.
        EXPECT_TRUE(d->IsButtonChecked(id::kFullScreen)) << r.button;
        EXPECT_EQ(d->SendItemMessage(id::kVolumeBgm, plat::ui::kTrackGetPos, 0, 0), 11) << r.button;
        EXPECT_FALSE(d->Ended());
        EXPECT_EQ(app.pmQuality, 50);
        EXPECT_FALSE(ConfigExists());
    }
}

TEST_F(SettingDialogTest, RobotQualityNumberFollowsItsTrackbarOnPageAndThumbMoves) {
    const struct {
        uint16_t code;
        bool follows;
    } cases[] = {{plat::ui::kTrackPageUp, true},        {plat::ui::kTrackPageDown, true},
                 {plat::ui::kTrackThumbPosition, true}, {plat::ui::kTrackThumbTrack, true},
                 {plat::ui::kTrackLineUp, false},       {plat::ui::kTrackEndTrack, false}};
    GetApp().pmQuality = 10;
    for (const auto& c : cases) {
        auto d = Open();
        // Setting the position alone sends the procedure no scroll, so the number still shows 10
        // until the next message.
        d->SendItemMessage(id::kRobotQuality, plat::ui::kTrackSetPos, 1, 65);
        // The high word, where a real move carries the position, is 0 here. The number still
        // becomes 65, so the procedure reads the position from the trackbar.
        d->SendMessage(plat::ui::kMsgHScroll, c.code, id::kRobotQuality);
        EXPECT_EQ(d->GetItemText(id::kRobotQualityNumber), c.follows ? "65" : "10") << c.code;
        // Another trackbar's scroll does not touch the number.
        d->SendItemMessage(id::kRobotQuality, plat::ui::kTrackSetPos, 1, 30);
        // The quality thumb now stands at 30. If the procedure did not look at which trackbar
        // scrolled, the number would change to 30.
        d->SendMessage(plat::ui::kMsgHScroll, c.code, id::kVolumeBgm);
        EXPECT_EQ(d->GetItemText(id::kRobotQualityNumber), c.follows ? "65" : "10") << c.code;
    }
}

TEST_F(SettingDialogTest, CancelQuitsAndStoresNothing) {
    WriteConfig("[Window]\r\nw=640\r\nh=480\r\n");
    const std::string before = ConfigText();
    GetApp().width = 640;
    GetApp().height = 480;
    // The line changes the size, full screen, view distance and music volume before cancelling, so
    // the checks below would notice any of them being kept.
    Answer("SETTINGDIALOG cancel select=1001:4 check=1003:1 text=1005:3 slide=1016:80\n");
    EXPECT_EQ(RunSettingDialog(), kSettingQuit);
    // The whole text is compared, so even rewriting the same values in another form would fail.
    EXPECT_EQ(ConfigText(), before);
    EXPECT_EQ(GetApp().width, 640);
    EXPECT_EQ(GetApp().fullScreen, 0);
    EXPECT_EQ(GetApp().far, 0);
    EXPECT_EQ(GetApp().volumeBgm, 0);
}

TEST_F(SettingDialogTest, CancelEndsStartUpBeforeAnyWindow) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The working directory belongs to the process, so Init runs with the test's folder as the
    // current one.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Answer("SETTINGDIALOG cancel\n");
    const int result = GetApp().Init();
    // Going back comes before the checks, and before TearDown removes the folder the process would
    // still be standing in.
    ASSERT_EQ(chdir(previous), 0);
    // Init returns 0 on cancel, with no window handle set and no Config.ini written.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetApp().hwnd, nullptr);
    EXPECT_FALSE(ConfigExists());
}

TEST_F(SettingDialogTest, StartTakesEveryControlAndWritesThe13KeysInOrder) {
    App& app = GetApp();
    // These two volumes are not touched by the answers, so they show that acceptance also writes
    // controls the user left alone.
    app.volumeSe = 45;
    app.volumeVoice = 46;
    // The two literals join into one line, since one line answers one opening. The words use
    // control ids: 1001:3 picks the fourth size, 1024x768, and 1016:77 moves the music volume.
    Answer("SETTINGDIALOG ok select=1001:3 check=1003:1 text=1004:-1 text=1005:12 text=1007:4 check=1006:1 "
           "check=1008:1 select=1002:2 slide=1016:77\n");
    EXPECT_EQ(RunSettingDialog(), kSettingStart);
    EXPECT_EQ(app.width, 1024);
    EXPECT_EQ(app.height, 768);
    EXPECT_EQ(app.fullScreen, 1);
    EXPECT_EQ(app.textureLevel, -1);
    EXPECT_EQ(app.far, 12);
    EXPECT_EQ(app.maxFrameSkip, 4);
    EXPECT_EQ(app.hdr, 1);
    EXPECT_EQ(app.stereo, 1);
    EXPECT_EQ(app.disableShader, 0);
    EXPECT_EQ(app.shadow, 2);
    EXPECT_EQ(app.volumeBgm, 77);
    const std::vector<std::string> order = {
        "FullScreen",   "w",      "h",         "TextureLevel", "Far",      "DisableShader", "HDR",
        "MaxFrameSkip", "Shadow", "PMQuality", "VolumeBGM",    "VolumeSE", "VolumeVOICE"};
    // Comparing the full list catches a missing, extra or repeated key as well as a wrong order.
    // The order also keeps the keys of one section together.
    EXPECT_EQ(KeyOrder(), order);
    const struct {
        const char* section;
        const char* key;
        int value;
    } written[] = {
        {kSectionWindow, "FullScreen", 1}, {kSectionWindow, "w", 1024},       {kSectionWindow, "h", 768},
        {kSectionD3D, "TextureLevel", -1}, {kSectionGame, "Far", 12},         {kSectionGame, "DisableShader", 0},
        {kSectionGame, "HDR", 1},          {kSectionGame, "MaxFrameSkip", 4}, {kSectionGame, "Shadow", 2},
        {kSectionGame, "PMQuality", 0},    {kSectionGame, "VolumeBGM", 77},   {kSectionGame, "VolumeSE", 45},
        {kSectionGame, "VolumeVOICE", 46}};
    // The quality is 0 and the other two volumes are 45 and 46, as in the App before the dialog
    // opened.
    for (const auto& w : written)
        EXPECT_EQ(ReadInt(w.section, w.key), w.value) << w.key;
    // The stereo view lives for this run only.
    EXPECT_EQ(ConfigText().find("stereo"), std::string::npos);
}

TEST_F(SettingDialogTest, CloseBoxAndDefaultButtonAcceptLikeStart) {
    for (const char* answers : {"SETTINGDIALOG close select=1001:2\n", ""}) {
        // Without this, the second pass could read the file the first one wrote.
        std::filesystem::remove(ConfigPath());
        GetApp().width = 800;
        GetApp().height = 600;
        // The second pass adds no answers. The one line of the first pass has been used up, so the
        // default button ends the dialog.
        if (answers[0])
            Answer(answers);
        // Unlike the key dialog, where the close box discards, closing here stores the settings.
        // Entry 2 is the size already set, so both passes expect 800.
        EXPECT_EQ(RunSettingDialog(), kSettingStart) << answers;
        EXPECT_EQ(ReadInt(kSectionWindow, "w"), 800) << answers;
        EXPECT_EQ(KeyOrder().size(), 13u) << answers;
    }
}

TEST_F(SettingDialogTest, NumbersAreTakenAsTypedWithoutRangeCheck) {
    const struct {
        const char* typed;
        int32_t far;
    } cases[] = {{"99", 99}, {"-5", -5}, {"abc", 0}, {"", 0}, {"7x", 0}};
    // The order matters: abc follows -5, so a 0 shows that unreadable text replaces the earlier
    // value instead of keeping it. 7x gives 0 and not 7, since the whole text has to be a number.
    for (const auto& c : cases) {
        auto d = Open();
        d->UserSetText(id::kFar, c.typed);
        d->UserClick(id::kStart);
        EXPECT_EQ(GetApp().far, c.far) << c.typed;
    }
}

TEST_F(SettingDialogTest, ShadowBeyondTheListSelectsNothingAndIsKept) {
    GetApp().shadow = 7;
    auto d = Open();
    // The list has four entries, 0 to 3, so 7 has nothing to select.
    EXPECT_EQ(d->ComboGetCurSel(id::kShadow), -1);
    // Accepting without a selection leaves the App's value as it was, as with the resolution, and
    // writes that 7 to the file.
    d->UserClick(id::kStart);
    EXPECT_EQ(GetApp().shadow, 7);
    EXPECT_EQ(ReadInt(kSectionGame, "Shadow"), 7);
}

} // namespace
