// The pilot folders found under "pilot" at start-up and the 100 pilot resource sets (folder i offline, room slot
// s online).
#pragma once

#include "client/engine/pilots/player_resource_set.h"

#include <cstdint>
#include <memory>

constexpr int kMaxPilotFolders = 100;
constexpr int kPilotPathSize = 256;
constexpr int kPilotResourceSets = 100;

class PilotTable {
public:
    ~PilotTable();

    // Lists the folders under <directory>/pilot in the order the file system returns them, at most 100;
    // plain files are skipped, and so is a folder whose full path would not fit.
    void ScanFolders(const char* directory);
    // The select entry of every listed folder into the set of the same index.
    void LoadSelectEntries();
    // The pilot a random draw picks (draw mod (count x 100)) / 100; -1 when no folder was found, so no caller
    // ever divides by a zero count.
    int32_t PickPilot(uint32_t draw) const;
    bool HasPilots() const { return count > 0; }

    int32_t count = 0;
    char folder[kMaxPilotFolders][kPilotPathSize] = {};
    // On the heap: the sets are large and the table lives inside the App.
    std::unique_ptr<PlayerResourceSet[]> sets = std::make_unique<PlayerResourceSet[]>(kPilotResourceSets);
};
