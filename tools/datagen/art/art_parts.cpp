// Runs the registered art parts on threads of their own; each part splits its own work further.
#include "tools/datagen/art/art_parts.h"

#include "tools/datagen/art/picture_files.h"

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace art {

namespace {

// The map lives inside the function, so the first call builds it. ArtPart objects set up during
// static initialisation can therefore register in whatever order their files start. A second part
// under the same name replaces the first.
std::map<std::string, datagen::WriterFn>& Parts() {
    static std::map<std::string, datagen::WriterFn> parts;
    return parts;
}

bool WriteArt(const std::string& gameDir) {
    std::vector<std::thread> threads;
    // One char per part gives each thread its own byte to write; the packed bits of vector<bool>
    // would race.
    std::vector<char> ok(Parts().size(), 0);
    size_t i = 0;
    for (const auto& [name, fn] : Parts())
        threads.emplace_back([&ok, &gameDir, i = i++, name = name, fn = fn] {
            ok[i] = fn(gameDir);
            if (!ok[i])
                std::fprintf(stderr, "datagen: %s failed\n", name.c_str());
        });
    // Results are read after every join, when no thread can still write them.
    for (std::thread& t : threads)
        t.join();
    for (char k : ok)
        if (!k)
            return false;
    return true;
}

const datagen::DataWriter reg("art", WriteArt);

} // namespace

ArtPart::ArtPart(const char* name, datagen::WriterFn fn) {
    Parts()[name] = fn;
}

} // namespace art
