// Pictures of the two start-up dialogs, rendered headless into the build folder for a person to look at.
#include "client/frontend/key_config_dialog.h"
#include "client/frontend/setting_dialog.h"
#include "platform/ui/dialog.h"
#include "tests/ui/dialog_fixture.h"

#include <stb_image.h>

namespace {

// Runs the settings dialog headless, opens the key dialog from inside it, and has each save itself
// as a PNG that is then loaded and checked for enough dark pixels. The App is filled with varied
// values first so that the controls have something to show.
class DialogScreenshotTest : public DialogFixture {};

TEST_F(DialogScreenshotTest, BothDialogsAreSavedAsPictures) {
    const char* build = std::getenv("BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::string settings = std::string(build) + "/settings_dialog.png";
    const std::string keys = std::string(build) + "/key_dialog.png";
    // Pictures from an earlier run would let the checks below pass although nothing was drawn.
    std::filesystem::remove(settings);
    std::filesystem::remove(keys);
    App& app = GetApp();
    app.width = 800;
    app.height = 600;
    app.shadow = 1;
    app.hdr = 1;
    app.far = 4;
    app.maxFrameSkip = 5;
    app.textureLevel = 1;
    app.volumeBgm = 80;
    app.volumeSe = 60;
    app.volumeVoice = 100;
    plat::ui::SetDialogScreenshot("SETTINGDIALOG", settings);
    plat::ui::SetDialogScreenshot("KEYDLG", keys);
    // The first line's click=7 opens the key dialog, which takes the second line while the
    // settings dialog is still running.
    Answer("SETTINGDIALOG cancel click=7\nKEYDLG close click=2\n");
    EXPECT_EQ(RunSettingDialog(), kSettingQuit);
    plat::ui::SetDialogScreenshot("SETTINGDIALOG", "");
    plat::ui::SetDialogScreenshot("KEYDLG", "");
    for (const std::string& path : {settings, keys}) {
        int w = 0, h = 0, n = 0;
        // Asking for 4 channels fixes the stride, so pixel i starts at byte i * 4 whatever the
        // file holds; only its red byte is compared.
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr) << path;
        int dark = 0;
        for (int i = 0; i < w * h; ++i)
            dark += pixels[i * 4] < 100;
        // Text and frames, far from an empty window.
        EXPECT_GT(dark, 500) << path;
        stbi_image_free(pixels);
    }
}

} // namespace
