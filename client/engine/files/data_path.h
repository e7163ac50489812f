// Data files named relative to a folder (a robot's, a stage's), so that no reader depends on the process's
// current directory.
#pragma once

#include <string>

// The name inside the folder. A name that carries a folder of its own is a path from the start directory and
// stays as it is, as does any name when the folder is null or empty.
inline std::string JoinDataPath(const char* folder, const std::string& name) {
    if (!folder || !folder[0] || name.find_first_of("/\\") != std::string::npos)
        return name;
    return std::string(folder) + "/" + name;
}
