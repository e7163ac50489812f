// The settings dialog: fills its controls from the App, keeps shadow, HDR and shaders consistent, applies the
// quick presets, and on acceptance stores everything in the App and Config.ini.
#include "client/frontend/setting_dialog.h"

#include "client/engine/app/app.h"
#include "client/engine/app/config_keys.h"
#include "client/engine/files/ini.h"
#include "client/frontend/key_config_dialog.h"
#include "client/frontend/slider.h"
#include "platform/ui/dialog.h"

using plat::ui::ControlKind;
using plat::ui::Dialog;
namespace id = setting_id;

// Runs the settings dialog as a round trip between the App and its controls. Initialisation copies
// the App into the controls, and the presets and consistency rules then change controls alone. The
// close message is the point of acceptance: it stores the controls in the App and then writes
// Config.ini from the App, so that order matters. The start button sends this message itself,
// while cancel ends the dialog without storing. Combo indices double as indices into this table,
// so its order must match what the presets expect.
const Resolution kResolutions[kResolutionCount] = {
    {"320x240", 320, 240},     {"640x480", 640, 480},     {"800x600", 800, 600},     {"1024x768", 1024, 768},
    {"1280x800", 1280, 800},   {"1280x960", 1280, 960},   {"1280x1024", 1280, 1024}, {"1600x1200", 1600, 1200},
    {"2048x1536", 2048, 1536}, {"4096x3072", 4096, 3072},
};

namespace {

constexpr int kShadowCount = 4;
constexpr int kShadowNone = 0;
// The index of a text is the value stored in App::shadow, so reordering the list would change what
// saved settings mean.
const char* const kShadowTexts[kShadowCount] = {
    "\x96\xb3\x82\xb5",         // 無し
    "\x92\xe1\x89\xe6\x8e\xbf", // 低画質
    "\x92\x86\x89\xe6\x8e\xbf", // 中画質
    "\x8d\x82\x89\xe6\x8e\xbf", // 高画質
};

// The robot quality and the three volumes share this range, and the selection scene's volume
// formula relies on 0 to 100.
constexpr int kTrackbarMin = 0;
constexpr int kTrackbarMax = 100;
constexpr int kTrackbarLine = 1;

// One quick-setting button and the control values it sets.
struct Preset {
    // Compared with the clicked control's id in OnCommand to find the preset.
    int button;
    int resolution; // index into kResolutions
    // Numbers for the two edit fields, where a lower texture level means a finer picture and a
    // higher far value a longer view.
    int textureLevel, far;
    bool disableShader, hdr;
    int maxFrameSkip;
    bool stereo;
    // The shadow is an index into kShadowTexts, and the robot quality a position on the 0 to 100
    // trackbar.
    int shadow, robotQuality;
};
constexpr int kPresetCount = 5;
// The rows are filled by position, so a new field in Preset must be added to each of them. A row
// must agree with itself: the two that disable shaders also have HDR off and shadow 0. The middle
// row, for example, selects 800x600, texture level 1, far 4, shaders and HDR on, frame skip 5, the
// low shadow and quality 80.
constexpr Preset kPresets[kPresetCount] = {
    {id::kPresetLowest, 1, 3, 2, true, false, 7, false, 0, 20},
    {id::kPresetLow, 1, 2, 3, true, false, 6, false, 0, 40},
    {id::kPresetMiddle, 2, 1, 4, false, true, 5, false, 1, 80},
    {id::kPresetHigh, 3, 0, 5, false, true, 5, false, 2, 100},
    {id::kPresetHighest, 4, 0, 7, false, true, 5, false, 3, 100},
};

} // namespace

// Built on the first call and kept, so the returned reference stays valid while the dialog runs.
// Entries with id -1 are captions and the group frame, which the handlers do not address. Some
// texts are split into adjacent literals because a hex escape takes in every hex digit that
// follows: without the split, byte 83 followed by the letter e would be read as a single, longer
// escape.
const plat::ui::DialogTemplate& SettingDialogTemplate() {
    static const plat::ui::DialogTemplate t{
        "SETTINGDIALOG",
        "\x8bN\x93\xae\x90\xdd\x92\xe8", // 起動設定
        231,
        239,
        id::kStart,
        {
            {-1, ControlKind::kLabel, "\x89\xf0\x91\x9c\x93x", 7, 6, 30, 12}, // 解像度
            {id::kResolution, ControlKind::kComboBox, nullptr, 40, 6, 70, 12},
            {id::kFullScreen, ControlKind::kCheckBox, "\x83t\x83\x8b\x83X\x83N\x83\x8a\x81[\x83\x93", 125, 6, 90,
             12}, // フルスクリーン
            {-1, ControlKind::kLabel,
             "\x83"
             "e\x83N\x83X\x83`\x83\x83\x82\xcc\x89\xe6\x8e\xbf(0[\x8d\x82\x89\xe6\x8e\xbf]\x81`3[\x92\xe1\x89\xe6\x8e"
             "\xbf]",
             7, 24, 170, 12}, // テクスチャの画質(0[高画質]～3[低画質]
            {id::kTextureLevel, ControlKind::kNumberEdit, "", 185, 24, 36, 12},
            {-1, ControlKind::kLabel,
             "\x8e\x8b\x96\xec\x90\xdd\x92\xe8(1[\x8b\xdf\x82\xad\x82\xdc\x82\xc5]\x81`5[\x89\x93\x82\xad\x82\xdc\x82"
             "\xc5])",
             7, 40, 170, 12}, // 視野設定(1[近くまで]～5[遠くまで])
            {id::kFar, ControlKind::kNumberEdit, "", 185, 40, 36, 12},
            {-1, ControlKind::kLabel,
             "\x8d\xc5\x91\xe5\x83t\x83\x8c\x81[\x83\x80\x83X\x83L\x83"
             "b\x83v\x90\x94(1\x81`10)",
             7, 56, 170, 12}, // 最大フレームスキップ数(1～10)
            {id::kMaxFrameSkip, ControlKind::kNumberEdit, "", 185, 56, 36, 12},
            {id::kDisableShader, ControlKind::kCheckBox,
             "\x83V\x83"
             "F\x81[\x83_\x82\xf0\x8eg\x82\xed\x82\xc8\x82\xa2(\x92\xe1\x90\xab\x94\\PC\x97p)",
             7, 72, 200, 12}, // シェーダを使わない(低性能PC用)
            {id::kHdr, ControlKind::kCheckBox,
             "\x8b@\x91\xcc\x82\xccHDR\x8c\xf8\x89\xca(\x8d\x82\x90\xab\x94\\PC\x90\x84\x8f\xa7)", 7, 86, 200,
             12}, // 機体のHDR効果(高性能PC推奨)
            {-1, ControlKind::kLabel,
             "\x89"
             "e",
             7, 101, 12, 12}, // 影
            {id::kShadow, ControlKind::kComboBox, nullptr, 22, 101, 60, 12},
            {-1, ControlKind::kLabel, "(\x8d\x82\x90\xab\x94\\PC\x90\x84\x8f\xa7)", 88, 101, 90, 12}, // (高性能PC推奨)
            {-1, ControlKind::kLabel, "BGM\x89\xb9\x97\xca", 7, 118, 50, 12},                         // BGM音量
            {id::kVolumeBgm, ControlKind::kTrackbar, nullptr, 60, 118, 135, 12},
            {-1, ControlKind::kLabel, "MAX", 200, 118, 25, 12},
            {-1, ControlKind::kLabel, "\x8c\xf8\x89\xca\x89\xb9\x89\xb9\x97\xca", 7, 134, 50, 12}, // 効果音音量
            {id::kVolumeSe, ControlKind::kTrackbar, nullptr, 60, 134, 135, 12},
            {-1, ControlKind::kLabel,
             "\x83{\x83"
             "C\x83X\x89\xb9\x97\xca",
             7, 150, 50, 12}, // ボイス音量
            {id::kVolumeVoice, ControlKind::kTrackbar, nullptr, 60, 150, 135, 12},
            {-1, ControlKind::kLabel,
             "\x83\x8d\x83{\x83"
             "b\x83g\x82\xcc\x89\xe6\x8e\xbf",
             7, 150, 50, 12, true}, // ロボットの画質
            {id::kRobotQuality, ControlKind::kTrackbar, nullptr, 60, 150, 135, 12, true},
            {id::kRobotQualityNumber, ControlKind::kLabel, "", 200, 150, 25, 12, true},
            {id::kStereo, ControlKind::kCheckBox,
             "\x8c\xf0\x8d\xb7\x96@(\x97\xa7\x91\xcc\x8e\x8b\x97p\x83"
             "E\x83"
             "B\x83\x93\x83h\x83"
             "E2\x82\xc2\x81"
             "B\x95\x81\x92\xca\x82\xc9\x83Q\x81[\x83\x80\x82\xb7\x82\xe9\x82\xc8\x82\xe7OFF\x82\xc5)",
             7, 166, 220, 12}, // 交差法(立体視用ウィンドウ2つ。普通にゲームするならOFFで)
            {-1, ControlKind::kGroupBox, "[\x82\xa8\x8e\xe8\x8cy\x90\xdd\x92\xe8]", 4, 181, 223, 32}, // [お手軽設定]
            {id::kPresetLowest, ControlKind::kButton, "\x92\xb4\x92\xe1\x89\xe6\x8e\xbf\x90\xdd\x92\xe8", 5, 194, 43,
             14}, // 超低画質設定
            {id::kPresetLow, ControlKind::kButton, "\x92\xe1\x89\xe6\x8e\xbf\x90\xdd\x92\xe8", 49, 194, 43,
             14}, // 低画質設定
            {id::kPresetMiddle, ControlKind::kButton, "\x92\x86\x89\xe6\x8e\xbf\x90\xdd\x92\xe8", 93, 194, 43,
             14}, // 中画質設定
            {id::kPresetHigh, ControlKind::kButton, "\x8d\x82\x89\xe6\x8e\xbf\x90\xdd\x92\xe8", 137, 194, 43,
             14}, // 高画質設定
            {id::kPresetHighest, ControlKind::kButton, "\x92\xb4\x8d\x82\x89\xe6\x8e\xbf\x90\xdd\x92\xe8", 181, 194, 43,
             14}, // 超高画質設定
            {id::kKeyConfig, ControlKind::kButton,
             "\x83L\x81[\x83R\x83\x93\x83t\x83"
             "B\x83O",
             7, 219, 70, 14},                                                      // キーコンフィグ
            {id::kStart, ControlKind::kButton, "\x8bN\x93\xae", 120, 219, 50, 14}, // 起動
            {id::kCancel, ControlKind::kButton, "\x83L\x83\x83\x83\x93\x83Z\x83\x8b", 175, 219, 50, 14}, // キャンセル
        },
    };
    return t;
}

namespace {

// Returned by value as a short-lived handle. The position stays in the control, so a newly
// attached slider can read or set it at once.
Slider Attached(Dialog* d, int itemId) {
    Slider s;
    s.Attach(d, itemId);
    return s;
}

void InitTrackbar(Dialog* d, int itemId, int position) {
    Slider s = Attached(d, itemId);
    s.SetLineSize(kTrackbarLine);
    // The range goes in before the position, so the position is placed on the 0 to 100 scale.
    s.SetRange(kTrackbarMin, kTrackbarMax, false);
    s.SetPos(position, true);
}

void OnInit(Dialog* d) {
    const App& app = GetApp();
    // Added in table order, so a combo index can be used directly as an index into kResolutions.
    for (const Resolution& r : kResolutions)
        d->ComboAddString(id::kResolution, r.text);
    // A size that is not in the table gives -1 and selects nothing. TakeControls then leaves the
    // App's width and height alone.
    d->ComboSetCurSel(id::kResolution, FindResolution(app.width, app.height));
    d->CheckButton(id::kFullScreen, app.fullScreen != 0);
    d->SetItemInt(id::kTextureLevel, app.textureLevel);
    d->SetItemInt(id::kFar, app.far);
    d->CheckButton(id::kDisableShader, app.disableShader != 0);
    d->CheckButton(id::kHdr, app.hdr != 0);
    d->SetItemInt(id::kMaxFrameSkip, app.maxFrameSkip);
    for (const char* text : kShadowTexts)
        d->ComboAddString(id::kShadow, text);
    // The stored value is used as the index, which works because the texts were added in the order
    // of their values.
    d->ComboSetCurSel(id::kShadow, app.shadow);
    InitTrackbar(d, id::kRobotQuality, app.pmQuality);
    InitTrackbar(d, id::kVolumeBgm, app.volumeBgm);
    InitTrackbar(d, id::kVolumeSe, app.volumeSe);
    InitTrackbar(d, id::kVolumeVoice, app.volumeVoice);
    // The number beside the slider is a separate control, so each place that moves the slider also
    // has to set it.
    d->SetItemInt(id::kRobotQualityNumber, app.pmQuality);
}

// Changes controls and not the App, so a preset can still be adjusted by hand or dropped with
// cancel.
void ApplyPreset(Dialog* d, const Preset& p) {
    d->ComboSetCurSel(id::kResolution, p.resolution);
    d->SetItemInt(id::kTextureLevel, p.textureLevel);
    d->SetItemInt(id::kFar, p.far);
    d->CheckButton(id::kDisableShader, p.disableShader);
    d->CheckButton(id::kHdr, p.hdr);
    d->SetItemInt(id::kMaxFrameSkip, p.maxFrameSkip);
    d->CheckButton(id::kStereo, p.stereo);
    d->ComboSetCurSel(id::kShadow, p.shadow);
    Attached(d, id::kRobotQuality).SetPos(p.robotQuality, true);
    // Setting the slider from code does not pass through OnHScroll here, so the number is updated
    // by hand.
    d->SetItemInt(id::kRobotQualityNumber, p.robotQuality);
}

// Shaders off rules out the glow and the shadow; asking for either turns the shaders back on.
void KeepConsistent(Dialog* d, int control, uint16_t notification) {
    if (control == id::kShadow && notification == plat::ui::kComboSelChange) {
        // Choosing no shadow, or having nothing selected (-1), leaves the shader box as it is.
        if (d->ComboGetCurSel(id::kShadow) > kShadowNone)
            d->CheckButton(id::kDisableShader, false);
    } else if (control == id::kHdr && notification == plat::ui::kButtonClicked) {
        // Acts when HDR has just been switched on. Switching it off does not disable the shaders.
        if (d->IsButtonChecked(id::kHdr))
            d->CheckButton(id::kDisableShader, false);
    } else if (control == id::kDisableShader && notification == plat::ui::kButtonClicked) {
        // One way only: clearing this box again does not bring back the HDR or shadow choice that
        // was removed.
        if (d->IsButtonChecked(id::kDisableShader)) {
            d->CheckButton(id::kHdr, false);
            d->ComboSetCurSel(id::kShadow, kShadowNone);
        }
    }
}

void TakeControls(Dialog* d) {
    App& app = GetApp();
    const int resolution = d->ComboGetCurSel(id::kResolution);
    // With nothing selected the index is -1, so a custom size from Config.ini survives the dialog.
    if (resolution >= 0 && resolution < kResolutionCount) {
        app.width = kResolutions[resolution].width;
        app.height = kResolutions[resolution].height;
    }
    app.fullScreen = d->IsButtonChecked(id::kFullScreen);
    app.textureLevel = d->GetItemInt(id::kTextureLevel, nullptr);
    app.far = d->GetItemInt(id::kFar, nullptr);
    app.hdr = d->IsButtonChecked(id::kHdr);
    app.maxFrameSkip = d->GetItemInt(id::kMaxFrameSkip, nullptr);
    app.stereo = d->IsButtonChecked(id::kStereo);
    app.disableShader = d->IsButtonChecked(id::kDisableShader);
    // A Shadow value from Config.ini beyond the list selects nothing; it is kept rather than stored as 255.
    const int shadow = d->ComboGetCurSel(id::kShadow);
    if (shadow >= 0 && shadow < kShadowCount)
        app.shadow = static_cast<uint8_t>(shadow);
    // Each slider is attached anew and read from its control, so the values are those shown at the
    // moment of acceptance.
    app.pmQuality = Attached(d, id::kRobotQuality).GetPos();
    app.volumeBgm = Attached(d, id::kVolumeBgm).GetPos();
    app.volumeSe = Attached(d, id::kVolumeSe).GetPos();
    app.volumeVoice = Attached(d, id::kVolumeVoice).GetPos();
}

void WriteConfig() {
    const App& app = GetApp();
    // Sized for a full start directory together with the file name and its terminator.
    char path[kStartDirectorySize + sizeof kConfigFileName];
    // Without a usable path nothing is saved, but the App keeps the new values and the dialog
    // still closes as accepted.
    if (!ConfigFilePath(app.startDirectory, path, sizeof path))
        return;
    // Written from the App and not from the controls, so a size or shadow value that TakeControls
    // kept goes back to the file unchanged.
    IniWriteInt(path, kSectionWindow, "FullScreen", app.fullScreen);
    IniWriteInt(path, kSectionWindow, "w", app.width);
    IniWriteInt(path, kSectionWindow, "h", app.height);
    IniWriteInt(path, kSectionD3D, "TextureLevel", app.textureLevel);
    IniWriteInt(path, kSectionGame, "Far", app.far);
    IniWriteInt(path, kSectionGame, "DisableShader", app.disableShader);
    IniWriteInt(path, kSectionGame, "HDR", app.hdr);
    IniWriteInt(path, kSectionGame, "MaxFrameSkip", app.maxFrameSkip);
    IniWriteInt(path, kSectionGame, "Shadow", app.shadow);
    IniWriteInt(path, kSectionGame, "PMQuality", app.pmQuality);
    IniWriteInt(path, kSectionGame, "VolumeBGM", app.volumeBgm);
    IniWriteInt(path, kSectionGame, "VolumeSE", app.volumeSe);
    IniWriteInt(path, kSectionGame, "VolumeVOICE", app.volumeVoice);
}

void OnCommand(Dialog* d, int control, uint16_t notification) {
    // Runs before the click test because a shadow change arrives as a combo notification, which
    // the test below would turn away.
    KeepConsistent(d, control, notification);
    if (notification != plat::ui::kButtonClicked)
        return;
    // Preset ids differ from one another, so at most one row matches, and other buttons pass
    // through without effect.
    for (const Preset& p : kPresets) {
        if (p.button == control)
            ApplyPreset(d, p);
    }
    // Start sends the close message, so it shares the storing path with closing the window. Cancel
    // ends the dialog directly with kSettingQuit, and neither the App nor the file is touched by
    // it.
    if (control == id::kKeyConfig)
        RunKeyConfigDialog(d);
    else if (control == id::kStart)
        d->SendMessage(plat::ui::kMsgClose, 0, 0);
    else if (control == id::kCancel)
        d->EndDialog(kSettingQuit);
}

void OnHScroll(Dialog* d, uint16_t code, intptr_t control) {
    // The volume sliders have no number beside them, so their scrolling needs no handling. Their
    // positions are read on acceptance.
    if (control != id::kRobotQuality)
        return;
    // The position is asked from the slider itself, so the same line serves paging and dragging.
    if (code == plat::ui::kTrackPageUp || code == plat::ui::kTrackPageDown || code == plat::ui::kTrackThumbPosition ||
        code == plat::ui::kTrackThumbTrack)
        d->SetItemInt(id::kRobotQualityNumber, Attached(d, id::kRobotQuality).GetPos());
}

} // namespace

int FindResolution(int32_t width, int32_t height) {
    for (int i = 0; i < kResolutionCount; ++i) {
        // Both sides must match exactly: 1280 by 960 gives 5, while 1280 by 720 gives -1.
        if (kResolutions[i].width == width && kResolutions[i].height == height)
            return i;
    }
    return -1;
}

intptr_t SettingDialogProc(Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case plat::ui::kMsgInitDialog:
        OnInit(dialog);
        return 1;
    case plat::ui::kMsgCommand:
        // The low 16 bits of wParam hold the control's id and the high 16 bits the notification
        // code.
        OnCommand(dialog, static_cast<int>(wParam & 0xFFFF), static_cast<uint16_t>(wParam >> 16));
        return 1;
    case plat::ui::kMsgHScroll:
        OnHScroll(dialog, static_cast<uint16_t>(wParam & 0xFFFF), lParam);
        return 1;
    case plat::ui::kMsgClose:
        // The App must be filled before WriteConfig, which reads its values from there. Any close
        // message counts as acceptance, whether it comes from the start button or the window.
        TakeControls(dialog);
        WriteConfig();
        dialog->EndDialog(kSettingStart);
        return 1;
    default:
        // Zero tells the dialog system that the message was not handled here.
        return 0;
    }
}

int RunSettingDialog() {
    // Blocks until EndDialog is called and returns its value, kSettingStart or kSettingQuit.
    return plat::ui::DialogBox(SettingDialogTemplate(), nullptr, SettingDialogProc, nullptr);
}
