// File and resource access for the sound loaders.
#include "platform/audio/data_source.h"

#include "platform/os/text.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <strings.h>
#include <system_error>

namespace plat::audio {

namespace {

namespace fs = std::filesystem;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (size_t k = 1; k < n; ++k) {
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += n;
    }
    return true;
}

// The name as the file system holds it: CP932 names (pilot folders) become UTF-8, exact components are tried
// first, then a case-blind match in each folder.
std::string HostName(const std::string& name) {
    std::string path = IsUtf8(name) ? name : plat::os::Cp932ToUtf8(name);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    fs::path resolved = path.starts_with('/') ? fs::path("/") : fs::path(".");
    for (const fs::path& part : fs::path(path).relative_path()) {
        const std::string want = part.string();
        fs::path next = resolved / part;
        if (!fs::exists(next, ec)) {
            std::string best;
            for (fs::directory_iterator it(resolved, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string have = it->path().filename().string();
                if (SameIgnoringCase(have, want) && (best.empty() || have < best))
                    best = have;
            }
            if (best.empty())
                return path;
            next = resolved / best;
        }
        resolved = next;
    }
    return resolved.string();
}

std::string ResourceKey(const std::string& name, const std::string& type) {
    std::string key = type + '\n' + name;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return key;
}

std::map<std::string, std::vector<uint8_t>>& Resources() {
    static std::map<std::string, std::vector<uint8_t>> resources;
    return resources;
}

} // namespace

bool FileExists(const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(HostName(name), ec);
}

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>* bytes) {
    const std::string host = HostName(name);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec))
        return false;
    FILE* file = std::fopen(host.c_str(), "rb");
    if (!file)
        return false;
    bytes->clear();
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        bytes->insert(bytes->end(), block, block + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

void RegisterResource(const std::string& name, const std::string& type, const uint8_t* data, size_t size) {
    Resources()[ResourceKey(name, type)].assign(data, data + size);
}

void ClearResources() {
    Resources().clear();
}

bool FindResource(const std::string& name, const std::string& type, std::vector<uint8_t>* bytes) {
    const auto it = Resources().find(ResourceKey(name, type));
    if (it == Resources().end())
        return false;
    *bytes = it->second;
    return true;
}

} // namespace plat::audio
