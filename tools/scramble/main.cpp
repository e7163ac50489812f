// Writes a scrambled (or, being the same operation, unscrambled) copy of a data file.
// usage: scramble <input> <output> [key]   (the key defaults to the client's data-file key; 0 copies as is)
#include "client/engine/files/scramble.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool ReadAll(const char* path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    uint8_t chunk[65536];
    size_t got = 0;
    // Reading in chunks needs no file size up front. A zero count means either the end or an
    // error, which ferror tells apart; an empty file succeeds with no bytes.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteAll(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the close counts too, since buffered data
    // may fail to reach the disk only then.
    return std::fclose(f) == 0 && written;
}

bool ParseKey(const char* text, uint32_t* key) {
    // strtoull sets errno on overflow but never clears it, so an old value would look like a bad
    // key.
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the prefix into account: "16" and "0x10" are both 16, "010" is 8.
    const unsigned long long value = std::strtoull(text, &end, 0);
    // Refuses overflow, text without digits, trailing characters as in "12x", and values beyond 32
    // bits. The minus needs its own test because strtoull accepts it and wraps the value round.
    if (errno != 0 || end == text || *end != '\0' || value > 0xFFFFFFFFull || text[0] == '-')
        return false;
    *key = static_cast<uint32_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: scramble <input> <output> [key]\n"
                     "  scrambles or unscrambles (the same operation) with the key, by default the\n"
                     "  client's data-file key 0x%08X; key 0 copies the file unchanged\n",
                     kDataFileKey);
        // Exit code 2 stands for a bad command line, 1 for a file that cannot be read or written.
        return 2;
    }
    uint32_t key = kDataFileKey;
    if (argc == 4 && !ParseKey(argv[3], &key)) {
        std::fprintf(stderr, "scramble: bad key '%s' (a number 0 to 0xFFFFFFFF)\n", argv[3]);
        return 2;
    }
    std::vector<uint8_t> bytes;
    // The input is read whole and closed before the output is opened, so both paths may name the
    // same file.
    if (!ReadAll(argv[1], bytes)) {
        std::fprintf(stderr, "scramble: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    ScrambleBytes(bytes.data(), bytes.size(), key);
    if (!WriteAll(argv[2], bytes)) {
        std::fprintf(stderr, "scramble: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
