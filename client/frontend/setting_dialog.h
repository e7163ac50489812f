// The start-up settings dialog "SETTINGDIALOG": display, quality and volume settings into the App and
// Config.ini, and the way to the key dialog.
#pragma once

#include <cstdint>

namespace plat::ui {
class Dialog;
struct DialogTemplate;
} // namespace plat::ui

// End codes of the settings dialog.
constexpr int kSettingStart = 0;
constexpr int kSettingQuit = 1;

// Control ids of the settings dialog.
namespace setting_id {
constexpr int kStart = 1;
constexpr int kCancel = 2;
constexpr int kPresetMiddle = 3;
constexpr int kPresetHigh = 4;
constexpr int kPresetLowest = 5;
constexpr int kPresetHighest = 6;
constexpr int kKeyConfig = 7;
constexpr int kPresetLow = 10;
constexpr int kResolution = 1001;
constexpr int kShadow = 1002;
constexpr int kFullScreen = 1003;
constexpr int kTextureLevel = 1004;
constexpr int kFar = 1005;
constexpr int kHdr = 1006;
constexpr int kMaxFrameSkip = 1007;
constexpr int kStereo = 1008;
constexpr int kDisableShader = 1009;
constexpr int kRobotQuality = 1014;
constexpr int kRobotQualityNumber = 1015;
constexpr int kVolumeBgm = 1016;
constexpr int kVolumeSe = 1017;
constexpr int kVolumeVoice = 1018;
} // namespace setting_id

constexpr int kResolutionCount = 10;
struct Resolution {
    const char* text;
    int32_t width, height;
};
extern const Resolution kResolutions[kResolutionCount];

// The resolution list's entry for the size, -1 when none matches.
int FindResolution(int32_t width, int32_t height);

// The dialog's controls, as its resource lays them out.
const plat::ui::DialogTemplate& SettingDialogTemplate();

intptr_t SettingDialogProc(plat::ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Runs the dialog modally with no owner: kSettingStart, kSettingQuit, or another code when it could not show.
int RunSettingDialog();
