// Path mapping, case-insensitive lookup and folder listing over POSIX calls.
#include "platform/os/paths.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::os {

namespace {

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to case; empty when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* d = opendir(folder.empty() ? "/" : folder.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (EqualsIgnoringAsciiCase(e->d_name, name.c_str())) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

} // namespace

bool GetCurrentDirectory(char* buf, size_t size) {
    if (size == 0)
        return false;
    if (!getcwd(buf, size)) {
        buf[0] = '\0';
        return false;
    }
    return true;
}

std::string ResolvePath(const char* path) {
    std::string mapped = path ? path : "";
    for (char& c : mapped) {
        if (c == '\\')
            c = '/';
    }
    if (mapped.empty() || Exists(mapped))
        return mapped;
    // Rebuild component by component; the prefix resolved so far always exists or is given up on.
    const bool absolute = mapped[0] == '/';
    std::string out = absolute ? "/" : "";
    std::string folderForLookup = absolute ? "/" : ".";
    bool lookUp = true;
    size_t pos = absolute ? 1 : 0;
    while (pos <= mapped.size()) {
        size_t end = mapped.find('/', pos);
        if (end == std::string::npos)
            end = mapped.size();
        std::string part = mapped.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        std::string candidate = out + part;
        if (lookUp && !Exists(candidate) && part != "." && part != "..") {
            std::string match = FindIgnoringCase(folderForLookup, part);
            if (!match.empty())
                candidate = out + match;
            else
                lookUp = false;
        }
        out = candidate;
        folderForLookup = out;
        if (end < mapped.size())
            out += '/';
    }
    return out;
}

bool IsDirectory(const char* path) {
    struct stat st {};
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const char* path) {
    struct stat st {};
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

DirectoryLister::~DirectoryLister() {
    if (dir_)
        closedir(dir_);
}

bool DirectoryLister::Open(const char* path) {
    if (dir_)
        closedir(dir_);
    path_ = ResolvePath(path);
    dir_ = opendir(path_.c_str());
    return dir_ != nullptr;
}

bool DirectoryLister::Next(DirEntry* entry) {
    if (!dir_)
        return false;
    dirent* e = readdir(dir_);
    if (!e)
        return false;
    entry->name = e->d_name;
    if (e->d_type == DT_DIR) {
        entry->isDirectory = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        // Some file systems do not say; a link to a folder counts as a folder, as on Windows.
        struct stat st {};
        const std::string full = path_ + "/" + e->d_name;
        entry->isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
        entry->isDirectory = false;
    }
    return true;
}

} // namespace plat::os
