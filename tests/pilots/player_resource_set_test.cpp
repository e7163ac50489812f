// Pilot resource sets: the file-id ranges, the 4-byte animation entries, Reset against Clear, table indexes that
// name nothing, and the pilot table's random pick without folders.
#include "client/engine/pilots/pilot_table.h"
#include "client/engine/pilots/player_resource_set.h"
#include "pilot_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using pilot_test::PilotFolderTest;

// Checks the pilot resource set and its helpers: decoding file ids to a kind and slot, turning
// animation tables into bytes and back, releasing contents, and looking up the picture and voice
// that an entry names. The tests that load voices use the folder fixture, because its SetUp starts
// the sound device before a clip is loaded and its TearDown releases it afterwards. The last test
// sets the pilot table's count by hand, so its picks need no folders on disk.
TEST(PilotFileIdTest, IdsMapToTheirSlotsAndGapsToNothing) {
    struct Case {
        int32_t id;
        PilotFileKind kind;
        int index;
    };
    const Case cases[] = {
        {0, PilotFileKind::kVoice, 0},       {49, PilotFileKind::kVoice, 49},   {50, PilotFileKind::kNone, 0},
        {99, PilotFileKind::kNone, 0},       {100, PilotFileKind::kPicture, 0}, {149, PilotFileKind::kPicture, 49},
        {150, PilotFileKind::kNone, 0},      {200, PilotFileKind::kText, 0},    {209, PilotFileKind::kText, 9},
        {210, PilotFileKind::kNone, 0},      {250, PilotFileKind::kNone, 0},    {300, PilotFileKind::kAnimation, 0},
        {309, PilotFileKind::kAnimation, 9}, {310, PilotFileKind::kNone, 0},    {-1, PilotFileKind::kNone, 0},
        {65535, PilotFileKind::kNone, 0},
    };
    for (const Case& c : cases) {
        const PilotFileId id = DecodePilotFileId(c.id);
        EXPECT_EQ(id.kind, c.kind) << c.id;
        // For an id in a gap only the kind is checked, so the 0 given as index in those rows is a
        // filler and promises nothing.
        if (c.kind != PilotFileKind::kNone) {
            EXPECT_EQ(id.index, c.index) << c.id;
        }
    }
}

TEST(AnimationTableTest, BytesFollowTheFourByteEntryLayout) {
    auto set = std::make_unique<PlayerResourceSet>();
    set->animations[3] = {{0x1234, 3, kNoAnimationVoice}, {70, 1, 45}};
    // Each entry is the duration as 16 bits with the low byte first, then the picture, then the
    // voice. So 0x1234 becomes 34 12, picture 3 becomes 03 and no voice becomes FF. The second
    // entry has 70 as 46 00, picture 1 as 01 and voice 45 as 2D.
    const std::vector<uint8_t> expected = {0x34, 0x12, 0x03, 0xFF, 0x46, 0x00, 0x01, 0x2D};
    EXPECT_EQ(set->GetAnimationBytes(3), expected);
    EXPECT_TRUE(set->GetAnimationBytes(0).empty());
    EXPECT_TRUE(set->GetAnimationBytes(10).empty());
    EXPECT_TRUE(set->GetAnimationBytes(-1).empty());

    // Back from the wire form into another table; a partial entry at the end is dropped.
    std::vector<uint8_t> wire = expected;
    // Nine bytes now hold two whole entries of four and one left over, so table 9 must end up with
    // two entries.
    wire.push_back(0x07);
    ASSERT_EQ(set->SetAnimationBytes(9, wire.data(), wire.size()), 1);
    ASSERT_EQ(set->animations[9].size(), 2u);
    EXPECT_EQ(set->animations[9][0].duration, 0x1234);
    EXPECT_EQ(set->animations[9][0].picture, 3);
    EXPECT_EQ(set->animations[9][0].voice, 255);
    EXPECT_EQ(set->animations[9][1].duration, 70);
    EXPECT_EQ(set->animations[9][1].voice, 45);
    EXPECT_EQ(set->GetAnimationBytes(9), expected);
    // Table indexes run from 0 to 9. Outside them writing returns 0, while reading above gave an
    // empty result.
    EXPECT_EQ(set->SetAnimationBytes(10, wire.data(), wire.size()), 0);
    EXPECT_EQ(set->SetAnimationBytes(-1, wire.data(), wire.size()), 0);
}

TEST_F(PilotFolderTest, ClearKeepsPicturesAndTextsResetDropsEverything) {
    Write("a.ogg", pilot_test::Ogg(440, 1));
    const std::string bmp = pilot_test::Bmp(8, 4);
    auto set = std::make_unique<PlayerResourceSet>();
    // A picture as the relay stores one: from bytes in memory.
    ASSERT_EQ(set->pictures[0].LoadMemory(bmp.data(), uint32_t(bmp.size())), 1);
    ASSERT_EQ(set->voices[2].LoadOgg((Folder() + "/a.ogg").c_str(), 0, 3), 1);
    std::strcpy(set->texts[4], "text four");
    std::strcpy(set->name, "name");
    set->pictureNames[0] = "a.bmp";
    set->voiceNames[2] = "a.ogg";
    set->animations[1] = {{10, 0, 2}};
    // Values other than the defaults, so that the checks after Clear can tell a field that was put
    // back from one that was never touched.
    set->folderIndex = 7;
    set->totalPictureBytes = 1234;
    set->kind = kPilotKindScript;

    set->Clear();
    EXPECT_TRUE(set->pictures[0].HasImage());
    EXPECT_EQ(set->pictures[0].info.width, 8u);
    EXPECT_STREQ(set->texts[4], "text four");
    EXPECT_EQ(set->voices[2].cursor, nullptr);
    EXPECT_EQ(set->voices[2].buffers.Count(), 0);
    EXPECT_TRUE(set->animations[1].empty());
    EXPECT_TRUE(set->pictureNames[0].empty());
    EXPECT_TRUE(set->voiceNames[2].empty());
    EXPECT_STREQ(set->name, "");
    EXPECT_EQ(set->folderIndex, 0);
    EXPECT_EQ(set->totalPictureBytes, 0);
    EXPECT_EQ(set->kind, kPilotKindFixedFiles);
    // The device's own count shows that the voice was really given back, not just dropped from the
    // set.
    EXPECT_EQ(GetSoundManager().device->LiveVoices(), 0);

    // Runs on a set that Clear has already emptied, so only the picture and the texts are left for
    // it to drop.
    set->Reset();
    EXPECT_FALSE(set->pictures[0].HasImage());
    EXPECT_STREQ(set->texts[4], "");
    // The released voice slot takes a new clip as if fresh.
    EXPECT_EQ(set->voices[2].LoadOgg((Folder() + "/a.ogg").c_str(), 0, 0), 1);
    EXPECT_EQ(set->voices[2].buffers.Count(), 1);
}

// Both calls must cope with slots that were never loaded, and with being repeated in either order.
TEST_F(PilotFolderTest, ResetOfAnEmptySetIsHarmless) {
    auto set = std::make_unique<PlayerResourceSet>();
    set->Reset();
    set->Clear();
    set->Reset();
    EXPECT_EQ(set->kind, kPilotKindFixedFiles);
    EXPECT_FALSE(set->pictures[0].HasImage());
    EXPECT_EQ(set->voices[0].cursor, nullptr);
}

TEST_F(PilotFolderTest, TableIndexesOfFiftyOrMoreNameNothing) {
    Write("a.ogg", pilot_test::Ogg(330, 2));
    const std::string bmp = pilot_test::Bmp(4, 4);
    auto set = std::make_unique<PlayerResourceSet>();
    ASSERT_EQ(set->pictures[49].LoadMemory(bmp.data(), uint32_t(bmp.size())), 1);
    ASSERT_EQ(set->voices[49].LoadOgg((Folder() + "/a.ogg").c_str(), 0, 0), 1);
    // The entry's fields are duration, picture and voice; 49 is the last slot of both arrays.
    EXPECT_EQ(set->GetEntryPicture({1, 49, 49}), &set->pictures[49]);
    EXPECT_EQ(set->GetEntryVoice({1, 49, 49}), &set->voices[49]);
    // 50 is the first index past the arrays and 255 is also the value that stands for no voice. An
    // entry can hold such numbers because its indexes are bytes, so the lookup has to give null
    // instead of reaching past the arrays.
    for (uint8_t index : {uint8_t(50), uint8_t(200), uint8_t(255)}) {
        EXPECT_EQ(set->GetEntryPicture({1, index, index}), nullptr) << int(index);
        EXPECT_EQ(set->GetEntryVoice({1, index, index}), nullptr) << int(index);
    }
    // Empty slots inside the range name nothing either.
    EXPECT_EQ(set->GetEntryPicture({1, 0, 0}), nullptr);
    EXPECT_EQ(set->GetEntryVoice({1, 0, 0}), nullptr);
    set->Reset();
}

TEST(PilotTableSetsTest, RandomPickWithoutFoldersGivesNoPilot) {
    auto table = std::make_unique<PilotTable>();
    EXPECT_FALSE(table->HasPilots());
    // With a count of 0 there is nothing to divide by, so the pick gives -1 for whatever number is
    // drawn.
    EXPECT_EQ(table->PickPilot(0), -1);
    EXPECT_EQ(table->PickPilot(0xFFFFFFFFu), -1);
    table->LoadSelectEntries(); // nothing to load, nothing divided
    table->count = 3;
    EXPECT_TRUE(table->HasPilots());
    // Each pilot owns a run of 100 numbers: the draw is taken modulo count * 100 and divided by
    // 100. With three pilots 99 gives 0, 100 gives 1, 299 gives 2, and 300 wraps round to 0.
    EXPECT_EQ(table->PickPilot(0), 0);
    EXPECT_EQ(table->PickPilot(99), 0);
    EXPECT_EQ(table->PickPilot(100), 1);
    EXPECT_EQ(table->PickPilot(299), 2);
    EXPECT_EQ(table->PickPilot(300), 0);
    // The largest draw leaves 195 modulo 300, so it picks pilot 1. The arithmetic has to stay
    // unsigned, since as a signed number the draw would be -1.
    EXPECT_EQ(table->PickPilot(0xFFFFFFFFu), int32_t((0xFFFFFFFFu % 300u) / 100u));
}

} // namespace
