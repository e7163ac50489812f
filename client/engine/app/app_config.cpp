// Config.ini at start-up, and the key state every scene frame reads its keys from.
#include "client/engine/app/app.h"
#include "client/engine/app/config_keys.h"
#include "client/engine/input/controller_keys.h"
#include "client/engine/files/ini.h"
#include "client/engine/input/input_manager.h"
#include "platform/window/event_pump.h"
#include "platform/window/key_trace.h"

#include <cstdio>

// Loads Config.ini into App's fields and builds the key state for a frame. ReadConfig looks each
// value up by section and key name and takes the button and key names from the two tables here by
// index, so their order must follow joyButtons and keyCodes. UpdateKeyState passes the current
// joyButtons and actionKeys on with each call, so a changed assignment counts from the next call.
const char* const kJoyButtonKeys[kActionCount] = {
    "JOY_\x83W\x83\x83\x83\x93\x83v", // JOY_ジャンプ
    "JOY_\x83V\x83\x87\x83\x62\x83g", // JOY_ショット
    "JOY_\x83T\x81[\x83x\x83\x8b",    // JOY_サーベル
    "JOY_\x83K\x81[\x83h",            // JOY_ガード
    "JOY_\x83^\x83Q\x95\xcf\x8dX",    // JOY_タゲ変更
    "JOY_\x83T\x83u\x82P",            // JOY_サブ１
    "JOY_\x83T\x83u\x82Q",            // JOY_サブ２
    "JOY_\x83T\x83u\x82R",            // JOY_サブ３
    "JOY_START",
    "JOY_CANCEL",
};

// The four directions come first and START and CANCEL are absent, so an index does not mean the
// same action as in kJoyButtonKeys: the jump is 4 here and 0 there.
const char* const kKeyCodeKeys[kKeyCodeCount] = {
    "KEY_\x8d\xb6",                   // KEY_左
    "KEY_\x8f\xe3",                   // KEY_上
    "KEY_\x89\x45",                   // KEY_右
    "KEY_\x89\xba",                   // KEY_下
    "KEY_\x83W\x83\x83\x83\x93\x83v", // KEY_ジャンプ
    "KEY_\x83V\x83\x87\x83\x62\x83g", // KEY_ショット
    "KEY_\x83T\x81[\x83x\x83\x8b",    // KEY_サーベル
    "KEY_\x83K\x81[\x83h",            // KEY_ガード
    "KEY_\x83^\x83Q\x95\xcf\x8dX",    // KEY_タゲ変更
    "KEY_\x83T\x83u\x82P",            // KEY_サブ１
    "KEY_\x83T\x83u\x82Q",            // KEY_サブ２
    "KEY_\x83T\x83u\x82R",            // KEY_サブ３
};

bool ConfigFilePath(const char* startDirectory, char* path, size_t size) {
    // snprintf returns the length the full path needs without its terminator, so n equal to size
    // already means it was cut. A 10-byte directory plus the 11 bytes of the file name gives n =
    // 21 and needs 22 bytes.
    const int n = std::snprintf(path, size, "%s%s", startDirectory, kConfigFileName);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        // With a size of 0 there is no byte to put the terminator in.
        if (size > 0)
            path[0] = '\0';
        return false;
    }
    return true;
}

int App::ReadConfig() {
    // Both sizes include a terminator, so the longest start directory fits (255 + 11 + 1 = 267 of
    // 268 bytes) and the result of ConfigFilePath needs no check.
    char path[kStartDirectorySize + sizeof kConfigFileName];
    ConfigFilePath(startDirectory, path, sizeof path);
    fullScreen = IniReadInt(path, kSectionWindow, "FullScreen");
    textureLevel = IniReadInt(path, kSectionD3D, "TextureLevel");
    far = IniReadInt(path, kSectionGame, "Far");
    hdr = IniReadInt(path, kSectionGame, "HDR");
    maxFrameSkip = IniReadInt(path, kSectionGame, "MaxFrameSkip");
    volumeBgm = IniReadInt(path, kSectionGame, "VolumeBGM");
    volumeSe = IniReadInt(path, kSectionGame, "VolumeSE");
    volumeVoice = IniReadInt(path, kSectionGame, "VolumeVOICE");
    disableShader = static_cast<uint8_t>(IniReadInt(path, kSectionGame, "DisableShader"));
    // The glow effect needs the shaders.
    if (disableShader != 0)
        hdr = 0;
    shadow = static_cast<uint8_t>(IniReadInt(path, kSectionGame, "Shadow"));
    width = IniReadInt(path, kSectionWindow, "w");
    height = IniReadInt(path, kSectionWindow, "h");
    // The file holds 1-based button numbers with 0 for none, which the byte turns into kNoButton.
    for (int i = 0; i < kActionCount; ++i)
        joyButtons[i] =
            static_cast<uint8_t>(static_cast<uint32_t>(IniReadInt(path, kSectionGame, kJoyButtonKeys[i])) - 1u);
    // The cast keeps the low byte, so a value outside 0 to 255 wraps: 256 becomes 0.
    for (int i = 0; i < kKeyCodeCount; ++i)
        keyCodes[i] = static_cast<uint8_t>(IniReadInt(path, kSectionGame, kKeyCodeKeys[i]));
    return 1;
}

void App::UpdateKeyState(uint8_t* keys) {
    // Has to come first, as it fills the array that the controller keys are then added to; the
    // trace comes last and so gets the merged state.
    plat::window::GetKeyboardState(keys);
    AddControllerKeys(GetInputManager(), keys, joyButtons, actionKeys);
    plat::window::TraceKeyState(keys);
}
