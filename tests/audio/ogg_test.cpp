// Ogg Vorbis decoding: exact lengths, streams of unknown length, chained streams and broken data.
#include "audio_fixtures.h"
#include "platform/audio/ogg_vorbis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using plat::audio::DecodedOgg;
using plat::audio::DecodeOggFile;
using plat::audio::DecodeOggMemory;
using plat::audio::EncodeOggVorbis;
using plat::audio::OggResult;

namespace {

// Encodes generated sine frames to Ogg Vorbis in memory, decodes them again and compares length,
// format and samples with what went in. The streams are then chained, cut or damaged to see which
// results the decoder gives. The serial number keeps the links of a chained file apart, and the
// flag passed to DecodeOggMemory says whether the data may be treated as seekable.
std::vector<uint8_t> Encode(size_t frames, int channels, int rate, int serial = 7) {
    const auto pcm = audio_test::ToneFrames(440, frames, channels, uint32_t(rate));
    std::vector<uint8_t> ogg;
    EXPECT_TRUE(EncodeOggVorbis(pcm.data(), frames, channels, rate, 0.3f, serial, &ogg));
    return ogg;
}

struct LengthCase {
    size_t frames;
    int channels;
    int rate;
};

TEST(OggDecode, GeneratedStreamsDecodeToTheirExactLengthWithinTheEstimate) {
    const LengthCase cases[] = {{22050, 1, 22050}, {12345, 2, 44100}, {1000, 1, 8000}, {30001, 2, 32000}};
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " ch, " << c.rate << " Hz");
        const auto ogg = Encode(c.frames, c.channels, c.rate);
        DecodedOgg out;
        ASSERT_EQ(DecodeOggMemory(ogg.data(), ogg.size(), true, &out), OggResult::kOk);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.rate, uint32_t(c.rate));
        // Two bytes per sample: 12345 stereo frames make 12345 x 2 x 2 = 49380 bytes.
        const uint64_t exact = uint64_t(c.frames) * uint64_t(c.channels) * 2;
        EXPECT_EQ(out.pcm.size(), exact);
        // The stated length gives at most ceil(t x c x r x 2) bytes, and never fewer than come out.
        const double seconds = double(c.frames) / c.rate;
        // Frames divided by the rate and multiplied back may land a hair above the whole number,
        // and ceil then adds one byte. The expected value therefore repeats the floating-point
        // steps, and the next check allows the estimate to be larger than the output.
        EXPECT_EQ(out.estimatedBytes, uint64_t(std::ceil(seconds * c.channels * c.rate * 2)));
        EXPECT_GE(out.estimatedBytes, out.pcm.size());
    }
}

TEST(OggDecode, DecodedSamplesFollowTheSource) {
    const size_t frames = 8000;
    const auto pcm = audio_test::ToneFrames(440, frames, 1, 16000);
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(EncodeOggVorbis(pcm.data(), frames, 1, 16000, 0.6f, 3, &ogg));
    DecodedOgg out;
    ASSERT_EQ(DecodeOggMemory(ogg.data(), ogg.size(), true, &out), OggResult::kOk);
    ASSERT_EQ(out.pcm.size(), frames * 2);
    double error = 0, energy = 0;
    for (size_t i = 0; i < frames; ++i) {
        // Joins the low and high byte as an int, then narrows it to get the sign back: FF FF is
        // 65535 and becomes -1.
        const int16_t got = int16_t(out.pcm[2 * i] | out.pcm[2 * i + 1] << 8);
        error += std::pow(double(got - pcm[i]), 2);
        energy += std::pow(double(pcm[i]), 2);
    }
    // The ratio compares squared sums, so 0.01 means that the RMS error stays below a tenth of the
    // signal's RMS.
    EXPECT_LT(error / energy, 0.01); // lossy, but the same tone
}

TEST(OggDecode, UnknownLengthGrowsTheBufferToTheWholeStream) {
    const auto ogg = Encode(50000, 2, 22050);
    DecodedOgg out;
    ASSERT_EQ(DecodeOggMemory(ogg.data(), ogg.size(), false, &out), OggResult::kOk);
    // Without seeking there is no length to estimate from, so the figure stays 0 and the output
    // has to grow as data arrives.
    EXPECT_EQ(out.estimatedBytes, 0u);
    EXPECT_EQ(out.pcm.size(), 50000u * 2 * 2);
}

TEST(OggDecode, ChainedStreamsOfOneFormatDecodeWhole) {
    // The two links need different serial numbers to count as separate streams. Together they hold
    // 10000 + 6000 mono frames, or 32000 bytes.
    auto ogg = Encode(10000, 1, 22050, 1);
    const auto second = Encode(6000, 1, 22050, 2);
    ogg.insert(ogg.end(), second.begin(), second.end());
    for (bool seekable : {true, false}) {
        DecodedOgg out;
        ASSERT_EQ(DecodeOggMemory(ogg.data(), ogg.size(), seekable, &out), OggResult::kOk);
        EXPECT_EQ(out.pcm.size(), 16000u * 2);
    }
}

TEST(OggDecode, ChainedStreamThatChangesFormatIsRefused) {
    // The first case changes only the channel count and the second only the rate, so each
    // difference must be enough to refuse the chain. The 10000 frames ahead of the change are
    // dropped too.
    const LengthCase seconds[] = {{6000, 2, 22050}, {6000, 1, 44100}};
    for (const LengthCase& c : seconds) {
        auto ogg = Encode(10000, 1, 22050, 1);
        const auto second = Encode(c.frames, c.channels, c.rate, 2);
        ogg.insert(ogg.end(), second.begin(), second.end());
        for (bool seekable : {true, false}) {
            DecodedOgg out;
            EXPECT_EQ(DecodeOggMemory(ogg.data(), ogg.size(), seekable, &out), OggResult::kFormatChanged);
            EXPECT_TRUE(out.pcm.empty());
        }
    }
}

TEST(OggDecode, BrokenDataIsRefusedOrDecodedSafely) {
    const auto ogg = Encode(40000, 2, 44100);
    std::vector<uint8_t> garbage(4000);
    // Neighbouring bytes differ by 31 modulo 256, so the page mark "OggS", with its double g, can
    // never occur here.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 31 + 7);
    DecodedOgg out;
    EXPECT_EQ(DecodeOggMemory(garbage.data(), garbage.size(), true, &out), OggResult::kNotVorbis);
    // Forty bytes end inside the first Vorbis header packet: the page header takes 28 and the
    // packet itself 30.
    EXPECT_EQ(DecodeOggMemory(ogg.data(), 40, true, &out), OggResult::kNotVorbis);
    // A stream cut short or with damaged pages never yields more than it holds.
    const std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + long(ogg.size() / 2));
    const OggResult cutResult = DecodeOggMemory(cut.data(), cut.size(), true, &out);
    // Either result is accepted for a cut stream. A successful decode must come out shorter than
    // the full 40000 x 4 = 160000 bytes.
    if (cutResult == OggResult::kOk) {
        EXPECT_LT(out.pcm.size(), 40000u * 4);
    }
    auto damaged = ogg;
    // Flips bits in 200 consecutive bytes. XOR with a nonzero value changes each one, so no byte
    // in the range survives by chance.
    for (size_t i = damaged.size() * 2 / 3; i < damaged.size() * 2 / 3 + 200; ++i)
        damaged[i] ^= 0x5A;
    const OggResult damagedResult = DecodeOggMemory(damaged.data(), damaged.size(), true, &out);
    if (damagedResult != OggResult::kOk) {
        EXPECT_TRUE(out.pcm.empty()) << plat::audio::OggResultText(damagedResult);
    }
    // Holds for both results, as a refused stream leaves the output empty. The extra 4096 bytes
    // are slack over the undamaged length.
    EXPECT_LE(out.pcm.size(), 40000u * 4 + 4096);
}

TEST(OggDecode, FilesAreReadByWindowsStyleName) {
    const std::string dir = audio_test::MakeTempDir();
    ASSERT_TRUE(audio_test::WriteBytes(dir + "/Music.ogg", Encode(3000, 1, 22050)));
    DecodedOgg out;
    // Both the backslash and the letter case differ from the file on disk, so the name has to be
    // resolved before it can be opened. 3000 mono frames then give 6000 bytes.
    EXPECT_EQ(DecodeOggFile(dir + "\\music.OGG", &out), OggResult::kOk);
    EXPECT_EQ(out.pcm.size(), 6000u);
    EXPECT_EQ(DecodeOggFile(dir + "/none.ogg", &out), OggResult::kOpenFailed);
    std::filesystem::remove_all(dir);
}

} // namespace
