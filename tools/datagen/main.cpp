// Writes the complete sample data set into the folder given as the one argument.
#include "tools/datagen/data_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace datagen {

namespace {
// The map is a function-local static, so it is built on first use and exists for DataWriter
// constructors that run during static initialisation, whatever order the files come in. Being
// sorted, it also makes main run the writers in name order.
std::map<std::string, WriterFn>& Writers() {
    static std::map<std::string, WriterFn> writers;
    return writers;
}
} // namespace

DataWriter::DataWriter(const char* name, WriterFn fn) {
    // A second writer under the same name replaces the first without a message.
    Writers()[name] = fn;
}

bool WriteFileIfChanged(const std::string& path, const void* data, size_t size) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A failure here is not reported on the spot; it shows when the file below cannot be opened.
    fs::create_directories(fs::path(path).parent_path(), ec);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The sizes must match first, because this std::equal reads old.size() bytes from
            // data.
            if (old.size() == size && std::equal(old.begin(), old.end(), static_cast<const char*>(data)))
                return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteFileIfChanged(const std::string& path, const std::string& text) {
    return WriteFileIfChanged(path, text.data(), text.size());
}

} // namespace datagen

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: datagen <game folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "datagen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    int failed = 0;
    // A failing writer does not stop the others, so one run names all that fail; the exit code is
    // then 1, against 2 for wrong usage.
    for (const auto& [name, fn] : datagen::Writers()) {
        if (!fn(dir)) {
            std::fprintf(stderr, "datagen: %s failed\n", name.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
