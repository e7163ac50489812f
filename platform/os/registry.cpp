// The registry stand-in's file: one "<key path>\<name>=dword:xxxxxxxx" line per value; lines of any other form
// are kept as they are.
#include "platform/os/registry.h"

#include "platform/os/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::os {

namespace {

// ReadDword compares this prefix byte for byte, in lower case, and WriteDword puts the same one in
// front of its digits.
constexpr const char* kDwordPrefix = "dword:";

// Creates each folder along the path in turn, parents first. Starting at 1 skips the leading
// slash, and the step at i == path.size() handles the last component: "/a/b" makes "/a" at i = 2
// and "/a/b" at i = 4.
bool MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

std::string FolderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

} // namespace

std::string RegistryFilePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls back to the home
    // folder.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "/tmp") + "/.config";
    }
    return base + "/korranth/registry";
}

std::unique_ptr<RegistryKey> RegistryKey::Open(const char* keyPath) {
    std::unique_ptr<RegistryKey> key(new RegistryKey());
    key->file_ = RegistryFilePath();
    key->key_ = keyPath ? keyPath : "";
    const std::string folder = FolderOf(key->file_);
    // Save creates its temporary file in this folder and renames it there, so the folder itself
    // must be writable, not just the store file.
    if (!MakeFolders(folder) || access(folder.c_str(), W_OK) != 0)
        return nullptr;
    // A file that does not exist yet passes this test; Load then starts with an empty store.
    if (access(key->file_.c_str(), F_OK) == 0 && access(key->file_.c_str(), R_OK | W_OK) != 0)
        return nullptr;
    if (!key->Load())
        return nullptr;
    return key;
}

bool RegistryKey::Load() {
    lines_.clear();
    std::ifstream in(file_);
    if (!in)
        return access(file_.c_str(), F_OK) != 0; // no file yet: an empty store
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the LF. A CR left at the end would make the data one byte too long
        // for the exact length test in ReadDword.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(line);
    }
    return true;
}

bool RegistryKey::Save() const {
    // Write beside the file and rename, so a crash never leaves half a store.
    const std::string tmp = file_ + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f)
        return false;
    bool ok = true;
    for (const std::string& line : lines_)
        ok = ok && std::fprintf(f, "%s\n", line.c_str()) >= 0;
    // fclose stands first so that it runs even after a failed write; it also flushes the buffer,
    // so its own failure counts as a failed save.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), file_.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

int RegistryKey::FindLine(const char* name) const {
    const std::string full = key_ + "\\" + name;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const size_t eq = lines_[i].find('=');
        // Everything before the first '=' must equal key path, backslash and name, ignoring ASCII
        // case. The first match wins, and a line without '=' never matches.
        if (eq != std::string::npos && EqualIgnoringAsciiCase(lines_[i].substr(0, eq), full))
            return static_cast<int>(i);
    }
    return -1;
}

// The output value is set only when the result is kDword; otherwise the caller's variable stays
// untouched.
RegistryRead RegistryKey::ReadDword(const char* name, uint32_t* value) const {
    const int i = FindLine(name);
    if (i < 0)
        return RegistryRead::kMissing;
    const std::string& line = lines_[i];
    const std::string data = line.substr(line.find('=') + 1);
    const size_t prefix = std::strlen(kDwordPrefix);
    // Exactly eight characters must follow the prefix: "dword:0000001f" reads as 31, while
    // "dword:1f" gives kOther.
    if (data.size() != prefix + 8 || data.compare(0, prefix, kDwordPrefix) != 0)
        return RegistryRead::kOther;
    char* end = nullptr;
    const unsigned long v = std::strtoul(data.c_str() + prefix, &end, 16);
    if (*end != '\0')
        return RegistryRead::kOther;
    *value = static_cast<uint32_t>(v);
    return RegistryRead::kDword;
}

bool RegistryKey::WriteDword(const char* name, uint32_t value) {
    char text[32];
    // The zero padding produces the eight digits that ReadDword insists on, so 31 becomes
    // "dword:0000001f".
    std::snprintf(text, sizeof text, "%s%08x", kDwordPrefix, value);
    const int i = FindLine(name);
    if (i < 0)
        lines_.push_back(key_ + "\\" + name + "=" + text);
    else
        lines_[i] = lines_[i].substr(0, lines_[i].find('=')) + "=" + text; // the stored name keeps its case
    return Save();
}

} // namespace plat::os
