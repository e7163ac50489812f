// The sample pilots of the data generator, loaded the way the login scene and the battle set-up load them.
#include "client/engine/pilots/pilot_table.h"
#include "client/frontend/pilot_data.h"
#include "pilot_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using pilot_test::Cp932;

// Scans the generated game folder into a PilotTable before each test. The tests then find a pilot
// by folder name and either load the short select entries of all pilots or, through Loaded, one
// pilot in full.
class GeneratedPilotsTest : public pilot_test::PilotFolderTest {
protected:
    void SetUp() override {
        PilotFolderTest::SetUp();
        const char* game = std::getenv("GAME_DIR");
        // Without GAME_DIR the current folder is used, so the test must then be started from the
        // game folder.
        gameDir = game ? game : ".";
        table = std::make_unique<PilotTable>();
        table->ScanFolders(gameDir.c_str());
    }
    void TearDown() override {
        // The table and its resource sets are freed before the base fixture is torn down, the
        // reverse of the order in SetUp.
        table.reset();
        PilotFolderTest::TearDown();
    }
    // The table holds whole paths, so the last part is compared. Looking pilots up by name keeps
    // the tests free of the order in which the scan found them. Returns -1 if there is no such
    // folder.
    int IndexOf(const char* name) const {
        for (int i = 0; i < table->count; ++i) {
            if (std::filesystem::path(table->folder[i]).filename() == name)
                return i;
        }
        return -1;
    }
    PlayerResourceSet& Loaded(const char* name) {
        const int i = IndexOf(name);
        // An ASSERT cannot be used in a function that returns a value, so a missing pilot is
        // recorded as a failure and slot 0 stands in to give the caller a set to refer to.
        EXPECT_GE(i, 0) << name;
        PlayerResourceSet& set = table->sets[i < 0 ? 0 : i];
        LoadPilot(&set, table->folder[i < 0 ? 0 : i]);
        return set;
    }
    // Takes the name with forward slashes, as it goes straight to std::filesystem and not through
    // the game's own path mapping.
    int64_t FileSize(const char* pilot, const char* file) const {
        return int64_t(std::filesystem::file_size(gameDir + "/pilot/" + pilot + "/" + file));
    }

    std::string gameDir;
    std::unique_ptr<PilotTable> table;
};

TEST_F(GeneratedPilotsTest, SelectEntriesOfTheThreePilots) {
    // At least three, so further pilots in the folder do not break the test, but the loops below
    // have the sample ones to find.
    ASSERT_GE(table->count, 3);
    testsupport::MessageBoxRecorder boxes;
    table->LoadSelectEntries();
    EXPECT_TRUE(boxes.boxes().empty());
    for (int i = 0; i < table->count; ++i)
        EXPECT_EQ(table->sets[i].folderIndex, i);
    struct Case {
        const char* folder;
        uint8_t kind;
        const char* nameUtf8;
    };
    for (const Case& c : {Case{"Aoi", kPilotKindFixedFiles, "蒼井 葵"}, Case{"Kaede", kPilotKindScript, "楓・カエデ"},
                          Case{"Ren", kPilotKindFixedFiles, "無名兵"}}) {
        const int i = IndexOf(c.folder);
        ASSERT_GE(i, 0) << c.folder;
        const PlayerResourceSet& set = table->sets[i];
        EXPECT_EQ(set.kind, c.kind) << c.folder;
        // The set keeps the name in CP932, so the UTF-8 literal is converted before comparing.
        EXPECT_EQ(std::string(set.name), Cp932(c.nameUtf8)) << c.folder;
        EXPECT_TRUE(set.pictures[0].HasImage()) << c.folder;
        EXPECT_EQ(set.pictures[0].info.width, 200u) << c.folder;
        EXPECT_EQ(set.pictures[0].info.height, 150u) << c.folder;
        // Only the entry: no voices, texts or other pictures yet.
        EXPECT_EQ(set.voices[0].cursor, nullptr);
        EXPECT_FALSE(set.pictures[1].HasImage());
        EXPECT_STREQ(set.texts[0], "");
    }
}

TEST_F(GeneratedPilotsTest, FixedFilePilotHasEveryVoiceAndText) {
    const PlayerResourceSet& aoi = Loaded("Aoi");
    EXPECT_EQ(aoi.kind, kPilotKindFixedFiles);
    EXPECT_TRUE(aoi.pictures[0].HasImage());
    for (int i = 0; i < kPilotEventVoiceEnd; ++i) {
        // A numbered voice has a single buffer, while an event voice has the original and its
        // duplicates.
        const int rings = i < kPilotNumberedVoices ? 1 : 1 + kPilotEventVoiceDuplicates;
        EXPECT_EQ(aoi.voices[i].buffers.Count(), rings) << i;
    }
    // The slot just past the event voices has no fixed file and stays empty.
    EXPECT_EQ(aoi.voices[kPilotEventVoiceEnd].cursor, nullptr);
    EXPECT_EQ(std::string(aoi.texts[0]), Cp932("蒼井葵、出撃します！"));
    EXPECT_EQ(std::string(aoi.texts[9]), Cp932("任務完了。帰還します。"));
    for (int i = 0; i < kPilotTextCount; ++i)
        EXPECT_GT(std::strlen(aoi.texts[i]), 0u) << i;
    for (const auto& table : aoi.animations)
        EXPECT_TRUE(table.empty());
}

TEST_F(GeneratedPilotsTest, ScriptPilotHasPicturesVoicesAndTwoCutIns) {
    testsupport::MessageBoxRecorder boxes;
    const PlayerResourceSet& kaede = Loaded("Kaede");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(kaede.kind, kPilotKindScript);
    // The names are kept as the script wrote them, backslash included, while the file sizes below
    // need the path with a slash.
    const char* const pictures[] = {"face.png", "smile.png", "angry.bmp", "img\\surprise.png"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(kaede.pictures[i].HasImage()) << i;
        EXPECT_EQ(kaede.pictureNames[i], pictures[i]);
    }
    EXPECT_FALSE(kaede.pictures[4].HasImage());
    // The total counts the bytes of the picture files, not of the decoded images.
    EXPECT_EQ(kaede.totalPictureBytes, FileSize("Kaede", "face.png") + FileSize("Kaede", "smile.png") +
                                           FileSize("Kaede", "angry.bmp") + FileSize("Kaede", "img/surprise.png"));
    // The script fills only some of the slots. 45 to 47 are the voices that the cut-in tables
    // below refer to.
    for (int i : {0, 1, 2, 3, 4, 10, 11, 15, 20, 25, 30, 35, 40, 45, 46, 47}) {
        EXPECT_NE(kaede.voices[i].cursor, nullptr) << i;
        EXPECT_FALSE(kaede.voiceNames[i].empty()) << i;
    }
    EXPECT_EQ(kaede.voiceNames[45], "cutin0.ogg");
    EXPECT_EQ(kaede.voices[5].cursor, nullptr);
    // An entry is four bytes: the frame count with its low byte first, the picture and the voice,
    // with 255 for no voice. So 20, 0, 1, 45 is 20 frames of picture 1 with voice 45, and 40, 0,
    // 2, 255 is 40 silent frames of picture 2.
    EXPECT_EQ(kaede.GetAnimationBytes(0), (std::vector<uint8_t>{20, 0, 1, 45, 40, 0, 2, 255, 30, 0, 0, 255}));
    EXPECT_EQ(kaede.GetAnimationBytes(1), (std::vector<uint8_t>{30, 0, 3, 46, 25, 0, 1, 47, 45, 0, 0, 255}));
    for (int t = 2; t < kPilotAnimationTables; ++t)
        EXPECT_TRUE(kaede.animations[t].empty()) << t;
    EXPECT_EQ(std::string(kaede.texts[0]), Cp932("楓、いきます！"));
}

TEST_F(GeneratedPilotsTest, FaceOnlyPilotHasNoTextsNoVoicesAndNoName) {
    const PlayerResourceSet& ren = Loaded("Ren");
    EXPECT_EQ(ren.kind, kPilotKindFixedFiles);
    // This is the same name that a folder without a usable pilot.txt gets.
    EXPECT_EQ(std::string(ren.name), Cp932("無名兵"));
    EXPECT_TRUE(ren.pictures[0].HasImage());
    for (int i = 0; i < kPilotVoiceCount; ++i)
        EXPECT_EQ(ren.voices[i].cursor, nullptr) << i;
    for (int i = 0; i < kPilotTextCount; ++i)
        EXPECT_STREQ(ren.texts[i], "") << i;
}

} // namespace
