// RIFF WAVE reading: good files, cut files, lying chunk sizes and formats the mixer cannot play.
#include "audio_fixtures.h"
#include "client/engine/sound/wave_file.h"
#include "platform/audio/data_source.h"

#include <gtest/gtest.h>

#include <filesystem>

using audio_test::MakeWav;
using audio_test::WavSpec;

namespace {

// These tests feed WaveFile byte images built in memory, most of them damaged on purpose, and
// check what it reports and reads back. Samples makes a predictable payload, MakeWav wraps it in
// headers, and Poke32 and PokeId then overwrite single header fields so that one thing is wrong at
// a time. Reading has an order: OpenMemory or Open parses the format, ResetToData finds the
// samples, and GetSize and Read follow. The fixture tests at the end cover how Open turns a name
// into a file or a registered resource.
std::vector<uint8_t> Samples(size_t n) {
    std::vector<uint8_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = uint8_t(i * 7 + 3);
    return s;
}

// Writes v in RIFF's little-endian order, so 5000 (0x1388) becomes 88 13 00 00. The at() call
// throws if an offset falls outside the image.
void Poke32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        b.at(at + i) = uint8_t(v >> (8 * i));
}

// Copies exactly four characters without the terminator, so id must hold at least four; "AVI "
// needs its trailing space.
void PokeId(std::vector<uint8_t>& b, size_t at, const char* id) {
    for (size_t i = 0; i < 4; ++i)
        b.at(at + i) = uint8_t(id[i]);
}

// Offsets in the image MakeWav writes with a 16-byte "fmt ".
constexpr size_t kRiffSizeAt = 4;
// The 12-byte RIFF header and the 4-byte "fmt " id come first.
constexpr size_t kFmtSizeAt = 16;
// The format bytes fill 20 to 35 and the "data" id 36 to 39, so its size is at 40 and the samples
// start at 44. A longer "fmt " moves this offset.
constexpr size_t kDataSizeAt = 40;

struct HeaderCase {
    const char* name;
    std::vector<uint8_t> image;
    // Expected result of OpenMemory.
    bool headerOk;
    // Expected result of ResetToData; looked at only when headerOk is true, because a failed open
    // ends the case.
    bool dataOk;
    const char* error; // part of the message, for failures
};

std::vector<HeaderCase> HeaderCases() {
    std::vector<HeaderCase> cases;
    const std::vector<uint8_t> good = MakeWav({}, Samples(100));
    cases.push_back({"Good", good, true, true, ""});
    {
        // Streaming writers leave the RIFF size too large; the file's end bounds it.
        auto b = good;
        Poke32(b, kRiffSizeAt, 0xFFFFFFFF);
        cases.push_back({"RiffSizePastEnd", b, true, true, ""});
    }
    {
        // Files whose RIFF size falls short of their content still have every chunk they need.
        auto b = good;
        Poke32(b, kRiffSizeAt, uint32_t(good.size() - 8 - 12));
        cases.push_back({"RiffSizeTwelveShort", b, true, true, ""});
        // Four bytes cover just the "WAVE" id, so by the RIFF size alone there would be no chunks
        // at all.
        Poke32(b, kRiffSizeAt, 4);
        cases.push_back({"RiffSizeOfTheFormOnly", b, true, true, ""});
    }
    cases.push_back({"Empty", {}, false, false, "too short"});
    cases.push_back(
        {"ShortOfHeader", std::vector<uint8_t>(good.begin(), good.begin() + 10), false, false, "too short"});
    // The format bytes run from 20 to 35, so a cut at 30 leaves the chunk claiming more than the
    // file holds.
    cases.push_back(
        {"CutInsideFmt", std::vector<uint8_t>(good.begin(), good.begin() + 30), false, false, "past the end"});
    // The format is whole, so opening succeeds; only the search for the samples meets a chunk
    // claiming 100 bytes with 90 left.
    cases.push_back(
        {"CutInsideData", std::vector<uint8_t>(good.begin(), good.end() - 10), true, false, "past the end"});
    {
        auto b = good;
        PokeId(b, 0, "RIFX");
        cases.push_back({"NotRiff", b, false, false, "not a RIFF WAVE"});
    }
    {
        auto b = good;
        PokeId(b, 8, "AVI ");
        cases.push_back({"NotWave", b, false, false, "not a RIFF WAVE"});
    }
    {
        WavSpec spec;
        spec.fmtSize = 14;
        cases.push_back({"FmtShorterThan16", MakeWav(spec, Samples(8)), false, false, "shorter than 16"});
    }
    {
        auto b = good;
        Poke32(b, kFmtSizeAt, 4000);
        cases.push_back({"FmtSizePastEnd", b, false, false, "past the end"});
    }
    {
        auto b = good;
        Poke32(b, kDataSizeAt, 5000);
        cases.push_back({"DataSizePastEnd", b, true, false, "past the end"});
    }
    {
        auto b = good;
        // Offset 36 is the id of the sample chunk. Renamed, it is stepped over like any unknown
        // chunk and the search reaches the end.
        PokeId(b, 36, "junk");
        cases.push_back({"NoDataChunk", b, true, false, "no \"data\""});
    }
    {
        // A non-PCM format keeps its extra bytes; whether it plays is decided later.
        WavSpec spec;
        spec.formatTag = 0x55;
        spec.fmtSize = 20;
        // The tail is a little-endian 16-bit count followed by that many bytes: 16 + 2 + 2 fills
        // the 20-byte chunk exactly.
        spec.fmtTail = {2, 0, 0xAB, 0xCD};
        cases.push_back({"NonPcmWithExtra", MakeWav(spec, Samples(8)), true, true, ""});
    }
    {
        WavSpec spec;
        spec.formatTag = 0x55;
        spec.fmtSize = 20;
        // The count claims 9 extra bytes while only 2 remain in the chunk.
        spec.fmtTail = {9, 0, 0xAB, 0xCD};
        cases.push_back({"NonPcmExtraPastChunk", MakeWav(spec, Samples(8)), false, false, "extra size"});
    }
    return cases;
}

TEST(WaveFile, HeaderTableGivesFormatAndDataOrAClearError) {
    for (const HeaderCase& c : HeaderCases()) {
        SCOPED_TRACE(c.name);
        WaveFile wave;
        const int opened = wave.OpenMemory(c.image.data(), c.image.size());
        EXPECT_EQ(opened, c.headerOk ? 1 : 0);
        if (!c.headerOk) {
            EXPECT_NE(wave.GetError().find(c.error), std::string::npos) << wave.GetError();
            continue;
        }
        const int data = wave.ResetToData();
        EXPECT_EQ(data, c.dataOk ? 1 : 0);
        if (!c.dataOk) {
            EXPECT_NE(wave.GetError().find(c.error), std::string::npos) << wave.GetError();
        }
    }
}

// The image is 144 bytes, so a RIFF size of 124 ends the form at 132, twelve bytes before the last
// sample. The read buffer is ten bytes too large, so both a short read and an overlong one would
// show in n.
TEST(WaveFile, ShortRiffSizeStillGivesEverySample) {
    const std::vector<uint8_t> samples = Samples(100);
    std::vector<uint8_t> image = MakeWav({}, samples);
    Poke32(image, kRiffSizeAt, uint32_t(image.size() - 8 - 12));
    WaveFile wave;
    ASSERT_EQ(wave.OpenMemory(image.data(), image.size()), 1) << wave.GetError();
    ASSERT_EQ(wave.ResetToData(), 1) << wave.GetError();
    ASSERT_EQ(wave.GetSize(), samples.size());
    std::vector<uint8_t> read(samples.size() + 10);
    uint32_t n = 0;
    ASSERT_EQ(wave.Read(read.data(), uint32_t(read.size()), &n), 1);
    read.resize(n);
    EXPECT_EQ(read, samples);
}

// The 101 bytes are no whole number of 2-byte frames, and GetSize must still report them
// unrounded. Two reads of 60 then return 60 and 41, the second stopping at the end of the data.
TEST(WaveFile, ReadsFormatFieldsAndSamplesInPieces) {
    WavSpec spec;
    spec.channels = 2;
    spec.bits = 8;
    spec.rate = 11025;
    const auto samples = Samples(101);
    const auto image = MakeWav(spec, samples);
    WaveFile wave;
    ASSERT_EQ(wave.OpenMemory(image.data(), image.size()), 1);
    ASSERT_EQ(wave.ResetToData(), 1);
    EXPECT_EQ(wave.GetFormat().formatTag, 1);
    EXPECT_EQ(wave.GetFormat().channels, 2);
    EXPECT_EQ(wave.GetFormat().samplesPerSec, 11025u);
    EXPECT_EQ(wave.GetFormat().blockAlign, 2);
    EXPECT_EQ(wave.GetFormat().bitsPerSample, 8);
    EXPECT_TRUE(wave.GetFormat().extra.empty());
    EXPECT_EQ(wave.GetSize(), 101u);
    std::vector<uint8_t> got(120);
    uint32_t a = 0, b = 0, c = 0;
    wave.Read(got.data(), 60, &a);
    wave.Read(got.data() + 60, 60, &b);
    wave.Read(got.data() + 120, 0, &c);
    EXPECT_EQ(a, 60u);
    EXPECT_EQ(b, 41u);
    got.resize(101);
    EXPECT_EQ(got, samples);
}

// RIFF chunks start on even offsets, but the pad byte isn't counted in the size: this chunk says 3
// and takes 8 + 3 + 1 = 12 bytes. A reader that forgot the pad would look for "data" one byte
// early.
TEST(WaveFile, StepsOverOtherChunksAndTheirPadBytes) {
    auto image = MakeWav({}, Samples(10));
    // An odd-sized chunk with its pad byte between "fmt " and "data".
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    image.insert(image.begin() + 36, list.begin(), list.end());
    Poke32(image, kRiffSizeAt, uint32_t(image.size() - 8));
    WaveFile wave;
    ASSERT_EQ(wave.OpenMemory(image.data(), image.size()), 1);
    ASSERT_EQ(wave.ResetToData(), 1);
    EXPECT_EQ(wave.GetSize(), 10u);
}

class WaveFileOpen : public ::testing::Test {
protected:
    void SetUp() override { dir = audio_test::MakeTempDir(); }
    void TearDown() override {
        // Resources are registered outside the fixture object, so without this they would still be
        // found by later tests.
        plat::audio::ClearResources();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(WaveFileOpen, FindsWindowsStyleNamesIgnoringCase) {
    std::filesystem::create_directories(dir + "/Sound");
    ASSERT_TRUE(audio_test::WriteBytes(dir + "/Sound/Shot.wav", MakeWav({}, Samples(20))));
    WaveFile wave;
    EXPECT_EQ(wave.Open((dir + "\\sound\\SHOT.WAV").c_str()), 1);
    EXPECT_EQ(wave.ResetToData(), 1);
    EXPECT_EQ(wave.GetSize(), 20u);
}

// In CP932 the second byte of a character may be an ASCII letter: 83 58 is one character, and 58
// alone is "X". The name must therefore be converted as a whole before its case or separators are
// touched.
TEST_F(WaveFileOpen, FindsCp932NamesUnderTheirUtf8Form) {
    std::filesystem::create_directories(dir + "/pilot/\u30C6\u30B9\u30C8"); // "テスト"
    ASSERT_TRUE(audio_test::WriteBytes(dir + "/pilot/\u30C6\u30B9\u30C8/1.wav", MakeWav({}, Samples(30))));
    const std::string cp932 = dir + "\\pilot\\\x83\x65\x83\x58\x83\x67\\1.wav";
    WaveFile wave;
    ASSERT_EQ(wave.Open(cp932.c_str()), 1);
    ASSERT_EQ(wave.ResetToData(), 1);
    EXPECT_EQ(wave.GetSize(), 30u);
}

// The two clips differ in length, so GetSize tells which was found: 14 while only the "WAV" one
// exists, 12 once a "WAVE" one is there to take precedence. Names and types match in any case, and
// opening again replaces the earlier clip.
TEST_F(WaveFileOpen, FallsBackToWaveThenWavResources) {
    const auto a = MakeWav({}, Samples(12));
    const auto b = MakeWav({}, Samples(14));
    plat::audio::RegisterResource("click", "WAV", b.data(), b.size());
    WaveFile wave;
    ASSERT_EQ(wave.Open("click"), 1);
    ASSERT_EQ(wave.ResetToData(), 1);
    EXPECT_EQ(wave.GetSize(), 14u);
    plat::audio::RegisterResource("CLICK", "wave", a.data(), a.size());
    ASSERT_EQ(wave.Open("click"), 1);
    ASSERT_EQ(wave.ResetToData(), 1);
    EXPECT_EQ(wave.GetSize(), 12u);
}

// A name that can't be found returns 0 and leaves the message empty, which sets it apart from a
// file that was found but is malformed. A null name also just returns 0.
TEST_F(WaveFileOpen, MissingNameFailsWithoutAnError) {
    WaveFile wave;
    EXPECT_EQ(wave.Open((dir + "/none.wav").c_str()), 0);
    EXPECT_TRUE(wave.GetError().empty());
    EXPECT_EQ(wave.Open(nullptr), 0);
}

} // namespace
