// Listing of the pilot folders at start-up and the select entries of the sets.
#include "client/engine/pilots/pilot_table.h"

#include "client/frontend/pilot_data.h"
#include "platform/os/paths.h"

#include <cstdio>
#include <string>

void PilotTable::ScanFolders(const char* directory) {
    count = 0;
    plat::os::DirectoryLister lister;
    const std::string pilotFolder = std::string(directory) + "/pilot";
    if (!lister.Open(pilotFolder.c_str()))
        return;
    plat::os::DirEntry entry;
    while (count < kMaxPilotFolders && lister.Next(&entry)) {
        if (!entry.isDirectory || entry.name == "." || entry.name == "..")
            continue;
        const int n = std::snprintf(folder[count], kPilotPathSize, "%s/pilot/%s", directory, entry.name.c_str());
        if (n < 0 || n >= kPilotPathSize) {
            // A path that does not fit would name another folder: leave this one out.
            folder[count][0] = '\0';
            continue;
        }
        ++count;
    }
}

PilotTable::~PilotTable() {
    for (int i = 0; i < kPilotResourceSets; ++i)
        sets[i].Reset();
}

void PilotTable::LoadSelectEntries() {
    for (int i = 0; i < count && i < kPilotResourceSets; ++i) {
        LoadPilotSelectEntry(&sets[i], folder[i]);
        sets[i].folderIndex = i;
    }
}

int32_t PilotTable::PickPilot(uint32_t draw) const {
    if (count <= 0)
        return -1;
    const uint32_t span = static_cast<uint32_t>(count) * 100u;
    return static_cast<int32_t>((draw % span) / 100u);
}
