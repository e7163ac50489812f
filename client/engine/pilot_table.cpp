// Listing of the pilot folders at start-up.
#include "client/engine/pilot_table.h"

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
