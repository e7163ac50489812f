// Data files named relative to a folder (a robot's, a stage's), so that no reader depends on the process's
// current directory.
#pragma once

#include <string>

// The name inside the folder; a null or empty folder leaves the name as it is.
inline std::string JoinDataPath(const char* folder, const std::string& name) {
    if (!folder || !folder[0])
        return name;
    return std::string(folder) + "/" + name;
}
