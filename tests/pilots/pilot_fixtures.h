// Small pilot folders made by the tests: pictures of chosen sizes, Ogg voices, scripts with CR LF lines, and a
// sound device on OpenAL's silent driver for the voices.
#pragma once

#include "client/engine/sound/sound_manager.h"
#include "platform/audio/ogg_vorbis.h"
#include "platform/os/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pilot_test {

inline void Put16(std::string& b, uint32_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
}

inline void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 24-bit BMP of w x h in one colour, padded behind its pixels to fileSize bytes when that is larger.
inline std::string Bmp(int w, int h, uint32_t rgb = 0x336699, size_t fileSize = 0) {
    const uint32_t stride = uint32_t(w * 3 + 3) & ~3u;
    const uint32_t pixels = stride * uint32_t(h);
    std::string b = "BM";
    Put32(b, 54 + pixels);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, pixels);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            b += {char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char((rgb >> 16) & 0xFF)};
        b.append(stride - uint32_t(w * 3), '\0');
    }
    if (fileSize > b.size())
        b.append(fileSize - b.size(), '\0');
    return b;
}

// A short mono Ogg Vorbis tone.
inline std::string Ogg(double hz, int serial) {
    constexpr int kRate = 11025;
    std::vector<int16_t> pcm(kRate / 5);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(std::lround(8000 * std::sin(6.283185307 * hz * double(i) / kRate)));
    std::vector<uint8_t> ogg;
    EXPECT_TRUE(plat::audio::EncodeOggVorbis(pcm.data(), pcm.size(), 1, kRate, 0.0f, serial, &ogg));
    return std::string(ogg.begin(), ogg.end());
}

// Lines in UTF-8, stored as CP932 with CR LF ends.
inline std::string Script(std::initializer_list<const char*> linesUtf8) {
    std::string text;
    for (const char* line : linesUtf8)
        text += plat::os::Utf8ToCp932(line) + "\r\n";
    return text;
}

inline std::string Cp932(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

// A temporary pilot folder and the sound device its voices need.
class PilotFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetSoundManager().Init(nullptr), 1); }
    void TearDown() override { GetSoundManager().Release(); }
    std::string Dir() const { return dir.path(); }
    std::string Folder() const { return dir.path() + "/pilot/p"; }
    void Write(const std::string& name, const std::string& bytes) const {
        testsupport::WriteFile(Folder() + "/" + name, bytes);
    }

    testsupport::TempDir dir;
};

} // namespace pilot_test
