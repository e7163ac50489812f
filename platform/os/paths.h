// Paths and folders. The game's data names come from Windows: '\' separators and any letter case, so every
// path is mapped to '/' and, when it does not exist as written, matched component by component without regard
// to ASCII case. Paths are raw bytes (the file system's own); nothing is converted.
#pragma once

#include <cstddef>
#include <dirent.h>
#include <string>

namespace plat::os {

// The current directory into buf (NUL-terminated); false, with buf emptied, when it does not fit in size bytes.
bool GetCurrentDirectory(char* buf, size_t size);

// The path to open for a game path: '\' mapped to '/', then each missing component replaced by the entry of its
// folder that equals it without regard to ASCII case (the first in folder order). Components that match nothing
// are kept as written, so the result also serves to create a file.
std::string ResolvePath(const char* path);

bool IsDirectory(const char* path);
bool FileExists(const char* path);

struct DirEntry {
    std::string name;
    bool isDirectory = false;
};

// Lists a folder in the order the file system returns its entries, "." and ".." included as it gives them.
class DirectoryLister {
public:
    DirectoryLister() = default;
    ~DirectoryLister();
    DirectoryLister(const DirectoryLister&) = delete;
    DirectoryLister& operator=(const DirectoryLister&) = delete;

    // false when the folder cannot be read.
    bool Open(const char* path);
    // false at the end.
    bool Next(DirEntry* entry);

private:
    DIR* dir_ = nullptr;
    std::string path_;
};

} // namespace plat::os
