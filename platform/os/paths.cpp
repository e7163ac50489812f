// Path mapping, case-insensitive lookup and folder listing over POSIX calls.
#include "platform/os/paths.h"

#include "platform/os/text.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat::os {

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The folder's entry equal to name ignoring ASCII case; the byte-wise smallest of several, so the pick does not
// depend on directory order. Empty when none.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (EqualIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    ::closedir(dir);
    return best;
}

// Rebuilds path component by component; once one matches nothing, the rest is taken as written.
std::string ResolveCase(const std::string& path) {
    std::string resolved;
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    bool lookUp = true;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part = std::string_view(path).substr(start, end - start);
        const bool last = end == path.size();
        if (!part.empty()) {
            std::string next = resolved + std::string(part);
            if (lookUp && part != "." && part != ".." && !Exists(next)) {
                const std::string match = FindIgnoringCase(resolved, part);
                if (match.empty())
                    lookUp = false;
                else
                    next = resolved + match;
            }
            resolved = std::move(next);
        }
        if (last)
            break;
        if (!resolved.empty() && resolved.back() != '/')
            resolved += '/';
        start = end + 1;
    }
    return resolved;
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

std::string HostPath(std::string_view gamePath) {
    std::string path = IsValidUtf8(gamePath) ? std::string(gamePath) : Cp932ToUtf8(std::string(gamePath));
    // After the conversion a 0x5C byte can only be a path separator, never the second byte of a character.
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.empty() || Exists(path))
        return path;
    return ResolveCase(path);
}

bool IsDirectory(const char* path) {
    struct stat st {};
    return stat(HostPath(path ? path : "").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const char* path) {
    struct stat st {};
    return stat(HostPath(path ? path : "").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeDirectory(const char* path) {
    const std::string host = HostPath(path ? path : "");
    if (mkdir(host.c_str(), 0755) == 0)
        return true;
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DirectoryLister::~DirectoryLister() {
    if (dir_)
        closedir(dir_);
}

bool DirectoryLister::Open(const char* path) {
    if (dir_)
        closedir(dir_);
    path_ = HostPath(path ? path : "");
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
