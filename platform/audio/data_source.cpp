// File and resource access for the sound loaders.
#include "platform/audio/data_source.h"

#include "platform/os/file_io.h"

#include <map>
#include <utility>

namespace plat::audio {

namespace {

// Joins type and name into one map key, upper-casing only a to z and leaving other bytes alone:
// name "shot" of type "wave" becomes "WAVE\nSHOT". The newline keeps pairs such as "AB" with "C"
// and "A" with "BC" apart.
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

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>* bytes) {
    os::InputFile file;
    if (!file.Open(name))
        return false;
    const int64_t size = file.Size();
    if (size < 0)
        return false;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // A short read counts as a failure. Reading into a local vector first means the caller's bytes
    // are replaced only once the whole file is in.
    if (file.Read(data.data(), size) != size)
        return false;
    *bytes = std::move(data);
    return true;
}

void RegisterResource(const std::string& name, const std::string& type, const uint8_t* data, size_t size) {
    // The map keeps its own copy, so the caller's data may go afterwards. Registering the same key
    // again replaces the earlier blob.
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
