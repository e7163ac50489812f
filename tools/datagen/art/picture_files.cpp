// Picture encoders (stb for PNG, BMP and JPEG, DDS by hand) and the small job runner of the art writers.
#include "tools/datagen/art/picture_files.h"

#include "tools/datagen/data_writer.h"
#include "tools/datagen/scrambled_file.h"
#include "tools/datagen/x_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace art {

namespace {

// Turns painted canvases into file bytes, writes them, and spreads independent jobs over a few
// threads. WriteTexturePictures makes one job per picture, which paints a fresh canvas and passes
// it to WritePicture; that calls Encode and writes the result scrambled or plain. Encode picks
// pixels with alpha or pixels laid over black to suit the format, and an empty result means
// failure, so nothing is written then. RunAll joins its workers before returning, which lets jobs
// refer to the caller's locals. CubeDds builds its bytes on its own and leaves the writing to its
// caller.
constexpr int kJpgQuality = 88;
constexpr unsigned kMaxThreads = 6;

// The JPEG encoder hands over its output piece by piece, so each piece goes behind the earlier
// ones in the vector passed as context.
void Append(void* context, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(context);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Stores x low byte first and overwrites in place, so the vector must already reach at + 4. 0x100F
// becomes the bytes 0F 10 00 00.
void Put32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
    for (size_t i = 0; i < 4; ++i)
        (*v)[at + i] = uint8_t(x >> (8 * i));
}

} // namespace

std::vector<uint8_t> Encode(const Canvas& c, FileKind kind) {
    switch (kind) {
    case FileKind::kPng:
        return datagen::PngBytes(c.Width(), c.Height(), c.Argb());
    case FileKind::kPngKeyed:
        return datagen::PngBytes(c.Width(), c.Height(), c.Argb(kColourKey));
    case FileKind::kPngOpaque:
        return datagen::PngBytes(c.Width(), c.Height(), c.OpaqueOnBlack());
    case FileKind::kBmp:
        return datagen::BmpBytes(c.Width(), c.Height(), c.OpaqueOnBlack());
    case FileKind::kDxt5:
        return datagen::DdsBytes(c.Width(), c.Height(), c.Argb(), true);
    case FileKind::kJpg: {
        const std::vector<uint32_t> argb = c.OpaqueOnBlack();
        std::vector<uint8_t> rgb;
        rgb.reserve(argb.size() * 3);
        for (uint32_t p : argb)
            rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        std::vector<uint8_t> out;
        stbi_write_jpg_to_func(Append, &out, c.Width(), c.Height(), 3, rgb.data(), kJpgQuality);
        return out;
    }
    }
    // Reached only by a value outside the enumeration.
    return {};
}

bool WritePicture(const std::string& path, const Canvas& c, FileKind kind, bool scrambled) {
    const std::vector<uint8_t> bytes = Encode(c, kind);
    if (bytes.empty())
        return false;
    return scrambled ? datagen::WriteScrambledFile(path, bytes.data(), bytes.size())
                     : datagen::WriteFileIfChanged(path, bytes.data(), bytes.size());
}

// The edge comes from the first face alone, so all six must be square and of that size for the
// header to match the pixel data.
std::vector<uint8_t> CubeDds(const std::array<Canvas, 6>& faces) {
    const uint32_t edge = uint32_t(faces[0].Width());
    // Four bytes of magic plus a 124-byte header; the offsets below count from the start of the
    // file, and fields not set stay zero.
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    Put32(&out, 4, 124);
    Put32(&out, 8, 0x100F);             // caps, height, width, pitch, pixel format
    Put32(&out, 12, edge);              // height
    Put32(&out, 16, edge);              // width
    Put32(&out, 20, edge * 4);          // pitch
    Put32(&out, 28, 1);                 // levels
    Put32(&out, 76, 32);                // pixel format size
    Put32(&out, 80, 0x41);              // RGB with alpha
    Put32(&out, 88, 32);                // bits
    Put32(&out, 92, 0x00FF0000u);       // red mask
    Put32(&out, 96, 0x0000FF00u);       // green
    Put32(&out, 100, 0x000000FFu);      // blue
    Put32(&out, 104, 0xFF000000u);      // alpha
    Put32(&out, 108, 0x1008);           // complex, texture
    Put32(&out, 112, 0x200u | 0xFC00u); // cube map with all six faces
    for (const Canvas& f : faces) {
        for (uint32_t p : f.Argb())
            out.insert(out.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
    }
    return out;
}

// A failed job does not stop the others; it just makes the final result false. Jobs may overlap
// and finish in any order, so they must not depend on each other.
bool RunAll(const std::vector<std::function<bool()>>& jobs) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    // hardware_concurrency may return 0, and the job list may be empty, hence the floor of one
    // thread. With 8 jobs on 16 hardware threads, 6 workers start.
    const unsigned n =
        std::max(1u, std::min({kMaxThreads, std::thread::hardware_concurrency(), unsigned(jobs.size())}));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back([&] {
            // The atomic increment gives each index to exactly one worker, and a worker ends when
            // its index is past the list.
            for (size_t i; (i = next++) < jobs.size();)
                if (!jobs[i]())
                    ok = false;
        });
    for (std::thread& t : threads)
        t.join();
    return ok;
}

bool WriteTexturePictures(const std::string& gameDir, std::span<const TexturePicture> pictures) {
    std::vector<std::function<bool()>> jobs;
    for (const TexturePicture& p : pictures)
        jobs.push_back([&gameDir, &p] {
            Canvas c(p.width, p.height);
            if (!p.paint(&c)) {
                std::fprintf(stderr, "datagen: no font for %s\n", p.file);
                return false;
            }
            return WritePicture(gameDir + "/Texture/" + p.file, c, p.kind, true);
        });
    return RunAll(jobs);
}

} // namespace art
