// Paths and folders. The game's data names come from Windows: CP932 bytes, '\' separators and any letter case;
// the file system holds UTF-8 names, so every game path goes through HostPath before it reaches the system.
#pragma once

#include <cstddef>
#include <dirent.h>
#include <string>
#include <string_view>

namespace plat::os {

// The current directory into buf (NUL-terminated); false, with buf emptied, when it does not fit in size bytes.
bool GetCurrentDirectory(char* buf, size_t size);

// Host form of a game path. A name that is not valid UTF-8 is taken as CP932 and converted; '\' becomes '/';
// a component missing in its exact case is matched ignoring ASCII case in its folder (the byte-wise smallest name
// wins when several match, so the pick never depends on folder order). From the first component that matches
// nothing on, the rest is kept as written: opening it fails, and creating it makes the file in the folder found.
std::string HostPath(std::string_view gamePath);

bool IsDirectory(const char* path);
bool FileExists(const char* path);
// Makes the folder (its parent must exist); true when it exists afterwards.
bool MakeDirectory(const char* path);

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
