// The pilot folders found under "pilot" at start-up (the loaded resource sets per pilot come with them later).
#pragma once

#include <cstdint>

constexpr int kMaxPilotFolders = 100;
constexpr int kPilotPathSize = 256;

class PilotTable {
public:
    // Lists the folders under <directory>/pilot in the order the file system returns them, at most 100;
    // plain files are skipped, and so is a folder whose full path would not fit.
    void ScanFolders(const char* directory);

    int32_t count = 0;
    char folder[kMaxPilotFolders][kPilotPathSize] = {};
};
