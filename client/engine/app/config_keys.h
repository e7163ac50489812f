// The sections and key names of Config.ini (CP932), shared by start-up and the dialogs that write the file.
#pragma once

#include "client/engine/app/app.h"

constexpr char kConfigFileName[] = "/Config.ini";
constexpr char kSectionWindow[] = "Window";
constexpr char kSectionD3D[] = "D3DSetting";
constexpr char kSectionGame[] = "GameSetting";

// Controller button per action, in the order of App::joyButtons (1-based in the file, 0 for none).
extern const char* const kJoyButtonKeys[kActionCount];
// Configured key per direction and action, in the order of App::keyCodes.
extern const char* const kKeyCodeKeys[kKeyCodeCount];

// App::startDirectory + kConfigFileName into path; false (path empty) when it does not fit.
bool ConfigFilePath(const char* startDirectory, char* path, size_t size);
