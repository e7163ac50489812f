// Loading pilot folders made by the tests: names and text lines, the script statements and their messages,
// the mends for statements without a table, the select entry and the first picture of a script.
#include "client/frontend/pilot_data.h"
#include "client/frontend/pilot_script.h"
#include "pilot_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using pilot_test::Bmp;
using pilot_test::Cp932;
using pilot_test::Script;
using testsupport::MessageBoxRecorder;

// The tests write a pilot folder file by file, load it into a fresh set and compare what arrived
// in the pictures, voices, texts and animation tables. They call Reset on the set when they are
// done with it, which also gives its voices back to the sound device.
class PilotDataTest : public pilot_test::PilotFolderTest {
protected:
    std::unique_ptr<PlayerResourceSet> Load() {
        auto set = std::make_unique<PlayerResourceSet>();
        LoadPilot(set.get(), Folder().c_str());
        return set;
    }
    // Flattens animation table n to four bytes per entry: frame count low and high, picture,
    // voice.
    std::vector<uint8_t> Table(const PlayerResourceSet& set, int n) const { return set.GetAnimationBytes(n); }
};

TEST_F(PilotDataTest, FolderWithoutPilotTxtIsNamedUnnamedSoldier) {
    Write("face.png", Bmp(4, 4));
    // The null entry means no file at all and has to come first, since the later rounds leave
    // their pilot.txt in the folder. The last content starts with Ctrl-Z, which ends the text
    // before its first character; it is written in octal because "\x1A" would take the 'a' and 'f'
    // after it as hex digits.
    for (const char* content : {static_cast<const char*>(nullptr), "", "\r\nsecond line\r\n", "\032after"}) {
        if (content)
            Write("pilot.txt", content);
        auto set = Load();
        EXPECT_EQ(std::string(set->name), Cp932("無名兵")) << (content ? content : "(missing)");
        // The select entry reads the name on its own path through the code, so the fallback is
        // checked there as well.
        auto entry = std::make_unique<PlayerResourceSet>();
        LoadPilotSelectEntry(entry.get(), Folder().c_str());
        EXPECT_EQ(std::string(entry->name), Cp932("無名兵"));
        set->Reset();
        entry->Reset();
    }
}

TEST_F(PilotDataTest, TextLinesAreReadAsWindowsTextMode) {
    const std::string kanji = Cp932("漢");
    struct Case {
        std::string content;
        size_t max;
        std::string expected;
    };
    // The limit counts bytes. 23 letters and a double-byte character need 25, so at a limit of 24
    // the character is dropped and 23 remain. With 22 letters it ends at exactly 24 and stays, and
    // the 'b' after it is cut.
    const Case cases[] = {
        {"first\r\nsecond\r\n", 98, "first"},
        {"unix\nsecond", 98, "unix"},
        {"no line end", 98, "no line end"},
        {"lone\rcarriage\r\n", 98, "lone\rcarriage"},
        {"trailing cr\r", 98, "trailing cr\r"},
        {"ctrl-z\032ends it", 98, "ctrl-z"},
        {std::string(30, 'n'), 24, std::string(24, 'n')},
        {std::string(200, 't') + "\r\n", 98, std::string(98, 't')},
        // A double-byte character that does not fit whole is left out, not split.
        {std::string(23, 'a') + kanji, 24, std::string(23, 'a')},
        {std::string(22, 'a') + kanji + "b", 24, std::string(22, 'a') + kanji},
        {kanji + "\r\n", 98, kanji},
        {"", 98, ""},
    };
    for (const Case& c : cases) {
        Write("line.txt", c.content);
        // The extra byte leaves room for a terminating zero after the longest text.
        char out[kPilotTextBytes + 1];
        const int32_t n = ReadPilotTextLine((Folder() + "/line.txt").c_str(), out, c.max);
        EXPECT_EQ(std::string(out), c.expected) << c.content;
        // The return value is the length in bytes, without the terminating zero.
        EXPECT_EQ(n, int32_t(c.expected.size()));
    }
    char out[kPilotTextBytes];
    // Makes the buffer non-empty, so that the check after the failed read proves it was cleared.
    out[0] = 'x';
    // -1 tells a missing file from an empty one, which gives 0 in the table above.
    EXPECT_EQ(ReadPilotTextLine((Folder() + "/missing.txt").c_str(), out, 98), -1);
    EXPECT_STREQ(out, "");
}

TEST_F(PilotDataTest, AnimationPastNineShowsItsMessageAndReadingGoesOn) {
    Write("a.bmp", Bmp(4, 4));
    Write("b.bmp", Bmp(8, 8));
    // 12, -1 and 10 are bad numbers and 9 is the last good one. Each bad number is followed by an
    // entry that must not land in the table chosen before it: #(8) after Animation(10) may not end
    // up in table 1.
    Write("pilot.spt",
          Script({"LoadPic(0, a.bmp)", "Animation(12)", "#(5)", "ChangePic(1)", "Animation(-1)", "#(6)", "Animation(1)",
                  "#(7)", "Animation(10)", "#(8)", "Animation(9)", "#(3)", "LoadPic(1, b.bmp)"}));
    MessageBoxRecorder boxes;
    auto set = Load();
    // One message for each bad number, none for the entries that follow it.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    for (const auto& box : boxes.boxes()) {
        EXPECT_EQ(box.first, Cp932("不正なAnimeNo"));
        EXPECT_EQ(box.second, "");
    }
    // Entries under a bad number went nowhere; the statements after it still ran.
    for (int t = 0; t < kPilotAnimationTables; ++t) {
        if (t != 1 && t != 9) {
            EXPECT_TRUE(set->animations[t].empty()) << t;
        }
    }
    // An entry without ChangePic or PlayOgg shows picture 0 and has no voice, hence 7, 0, 0, 255.
    EXPECT_EQ(Table(*set, 1), (std::vector<uint8_t>{7, 0, 0, 255}));
    EXPECT_EQ(Table(*set, 9), (std::vector<uint8_t>{3, 0, 0, 255}));
    // This picture is loaded by the last statement, which proves that reading went through to the
    // end.
    EXPECT_TRUE(set->pictures[1].HasImage());
    EXPECT_EQ(set->pictures[1].info.width, 8u);
    set->Reset();
}

TEST_F(PilotDataTest, UnknownKeywordStopsReadingAndKeepsEarlierPictures) {
    Write("a.bmp", Bmp(4, 4));
    Write("b.bmp", Bmp(6, 6));
    Write("c.bmp", Bmp(8, 8));
    Write("pilot.txt", Script({"テスト"}));
    Write("3.txt", Script({"三番"}));
    // "LoadPicture" begins with a valid keyword, so matching only the start of the word would
    // wrongly accept it. The two statements after it are valid and have to be dropped all the
    // same.
    Write("pilot.spt", Script({"LoadPic(0, a.bmp)", "Animation(0)", "#(9)", "LoadPic(1, b.bmp)",
                               "LoadPicture(2, c.bmp)", "LoadPic(2, c.bmp)", "#(4)"}));
    MessageBoxRecorder boxes;
    auto set = Load();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].first, Cp932("不明なスクリプト。読み込み中断"));
    EXPECT_EQ(boxes.boxes()[0].second, "");
    EXPECT_EQ(set->kind, kPilotKindScript);
    EXPECT_TRUE(set->pictures[0].HasImage());
    EXPECT_TRUE(set->pictures[1].HasImage());
    EXPECT_FALSE(set->pictures[2].HasImage());
    EXPECT_TRUE(set->pictureNames[2].empty());
    // The 9 was read before the stop. The #(4) after it would have added a second entry here.
    EXPECT_EQ(Table(*set, 0), (std::vector<uint8_t>{9, 0, 0, 255}));
    // Name and texts come from their own files, whatever the script did.
    EXPECT_EQ(std::string(set->name), Cp932("テスト"));
    EXPECT_EQ(std::string(set->texts[3]), Cp932("三番"));
    set->Reset();
}

TEST_F(PilotDataTest, StatementsWithoutTableOrEntryAreIgnored) {
    // The first three statements come before any Animation, and ChangePic(4) and PlayOgg(5) before
    // table 0 has an entry, so they do nothing. The second #(10) makes the entry. PlayOgg(8) finds
    // table 2 empty, and the last two statements go back to table 0 and set picture 6 on its
    // entry.
    Write("pilot.spt", Script({"#(10)", "ChangePic(2)", "PlayOgg(3)", "Animation(0)", "ChangePic(4)", "PlayOgg(5)",
                               "#(10)", "Animation(2)", "PlayOgg(8)", "Animation(0)", "ChangePic(6)"}));
    MessageBoxRecorder boxes;
    auto set = Load();
    EXPECT_TRUE(boxes.boxes().empty());
    // Back in table 0 its last entry is current again.
    EXPECT_EQ(Table(*set, 0), (std::vector<uint8_t>{10, 0, 6, 255}));
    EXPECT_TRUE(set->animations[2].empty());
    set->Reset();
}

TEST_F(PilotDataTest, ScriptStatementsFillTablesPicturesAndVoices) {
    // The bytes come from the BMP helper although the name ends in .png, so the picture has to
    // load by its content and not by its extension.
    Write("face.png", Bmp(20, 15));
    Write("sub/two.bmp", Bmp(10, 10));
    Write("v0.ogg", pilot_test::Ogg(300, 1));
    Write("v12.ogg", pilot_test::Ogg(500, 2));
    // The script mixes the forms a line may take: a comment after an apostrophe, blanks and tabs
    // around the parts, semicolons before and after a statement, and an empty line.
    Write("pilot.spt", Script({
                           "' コメント行 LoadPic(5, face.png)",
                           "  ; \tLoadPic ( 0 , face.png )  ",
                           "LoadPic(2, sub\\two.bmp);",
                           "LoadOgg(0, v0.ogg)",
                           "LoadOgg(12, v12.ogg)",
                           "",
                           "Animation(0)",
                           "#(30)",
                           "ChangePic(2)",
                           "PlayOgg(12)",
                           "#(70000)",
                           "ChangePic(300)",
                           "PlayOgg(-1)",
                           "Animation(9)",
                           "#(-5)",
                           "PlayOgg(60)",
                       }));
    MessageBoxRecorder boxes;
    auto set = Load();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(set->kind, kPilotKindScript);
    EXPECT_EQ(set->pictureNames[0], "face.png");
    EXPECT_EQ(set->pictureNames[2], "sub\\two.bmp");
    // The statement for slot 5 stands inside the comment and must not run.
    EXPECT_TRUE(set->pictureNames[5].empty());
    EXPECT_EQ(set->pictures[0].info.width, 20u);
    EXPECT_EQ(set->pictures[2].info.width, 10u);
    // Both files count towards the total with their full size on disk.
    EXPECT_EQ(set->totalPictureBytes, int32_t(Bmp(20, 15).size() + Bmp(10, 10).size()));
    EXPECT_EQ(set->voiceNames[0], "v0.ogg");
    EXPECT_EQ(set->voiceNames[12], "v12.ogg");
    EXPECT_EQ(set->voices[0].buffers.Count(), 1);
    // Slot 12 is an event voice and gets duplicates, while slot 0 is a numbered voice with one
    // buffer.
    EXPECT_EQ(set->voices[12].buffers.Count(), 1 + kPilotEventVoiceDuplicates);
    // 30 frames showing picture 2 with voice 12; then the longest count, with indexes a byte cannot hold as none.
    EXPECT_EQ(Table(*set, 0), (std::vector<uint8_t>{30, 0, 2, 12, 0xFF, 0xFF, 255, 255}));
    // The negative count -5 becomes 0. Voice 60 fits in a byte, so it is stored although there is
    // no such slot.
    EXPECT_EQ(Table(*set, 9), (std::vector<uint8_t>{0, 0, 0, 60}));
    // Looking up voice 60, which lies past the slots, gives null instead of reading beyond the
    // array.
    EXPECT_EQ(set->GetEntryVoice(set->animations[9][0]), nullptr);
    EXPECT_EQ(set->GetEntryPicture(set->animations[0][0]), &set->pictures[2]);
    EXPECT_EQ(set->GetEntryVoice(set->animations[0][0]), &set->voices[12]);
    set->Reset();
}

TEST_F(PilotDataTest, VoiceLoadedTwiceIntoASlotReleasesTheFirstCopy) {
    Write("a.ogg", pilot_test::Ogg(300, 1));
    Write("b.ogg", pilot_test::Ogg(500, 2));
    Write("pilot.spt", Script({"LoadOgg(0, a.ogg)", "LoadOgg(0, b.ogg)", "LoadOgg(12, a.ogg)", "LoadOgg(12, b.ogg)"}));
    // Voices are counted against this starting value, so others that are already alive do not
    // matter.
    const int before = GetSoundManager().device->LiveVoices();
    auto set = Load();
    EXPECT_EQ(set->voiceNames[0], "b.ogg");
    EXPECT_EQ(set->voices[0].buffers.Count(), 1);
    EXPECT_EQ(set->voiceNames[12], "b.ogg");
    EXPECT_EQ(set->voices[12].buffers.Count(), 1 + kPilotEventVoiceDuplicates);
    // Only the second copies still hold voices.
    EXPECT_EQ(GetSoundManager().device->LiveVoices() - before, 2 + kPilotEventVoiceDuplicates);
    set->Reset();
    // Reset must give back all the voices that the load took.
    EXPECT_EQ(GetSoundManager().device->LiveVoices(), before);
}

TEST_F(PilotDataTest, LoadIndexesOutsideTheSlotsAreIgnored) {
    Write("a.bmp", Bmp(4, 4));
    Write("v.ogg", pilot_test::Ogg(300, 1));
    // 50 is one past the last slot and the negative numbers lie before the first. The good
    // statement for slot 49 comes last, so it also shows that the ignored ones did not stop the
    // reading.
    Write("pilot.spt", Script({"LoadPic(50, a.bmp)", "LoadPic(-1, a.bmp)", "LoadOgg(50, v.ogg)", "LoadOgg(-3, v.ogg)",
                               "LoadPic(49, a.bmp)"}));
    auto set = Load();
    for (int i = 0; i < 49; ++i) {
        EXPECT_FALSE(set->pictures[i].HasImage()) << i;
        EXPECT_TRUE(set->pictureNames[i].empty()) << i;
    }
    for (int i = 0; i < kPilotVoiceCount; ++i) {
        EXPECT_EQ(set->voices[i].cursor, nullptr) << i;
        EXPECT_TRUE(set->voiceNames[i].empty()) << i;
    }
    EXPECT_TRUE(set->pictures[49].HasImage());
    // Just the one accepted picture is counted; the refused loads add nothing to the total.
    EXPECT_EQ(set->totalPictureBytes, int32_t(Bmp(4, 4).size()));
    set->Reset();
}

TEST_F(PilotDataTest, PicturesSummingToHundredFiftyThousandBytesAllLoad) {
    Write("pilot.spt", Script({"LoadPic(0, p0.bmp)", "LoadPic(1, p1.bmp)", "LoadPic(2, p2.bmp)"}));
    // Three files of 50000 bytes each in different colours make a total of 150000. The last one
    // must load like the first, so the bytes already read may not shut out a later picture.
    for (int i = 0; i < 3; ++i)
        Write("p" + std::to_string(i) + ".bmp", Bmp(100, 100, 0x102030u * uint32_t(i + 1), 50000));
    auto set = Load();
    EXPECT_EQ(set->totalPictureBytes, 150000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(set->pictures[i].HasImage()) << i;
        EXPECT_EQ(set->pictures[i].info.width, 100u) << i;
    }
    set->Reset();
}

TEST_F(PilotDataTest, FileNamesLeavingTheFolderAreRefused) {
    // The file really exists one level above the pilot folder. Slots 0 and 1 would therefore load
    // if the name were followed, and an empty slot means a refusal, not a missing file.
    testsupport::WriteFile(dir.path() + "/pilot/outside.bmp", Bmp(4, 4));
    Write("pilot.spt", Script({"LoadPic(0, ../outside.bmp)", "LoadPic(1, sub\\..\\..\\outside.bmp)",
                               "LoadPic(2, /etc/passwd)", "LoadPic(3, C:\\x.bmp)", "LoadOgg(0, ..\\x.ogg)"}));
    auto set = Load();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(set->pictures[i].HasImage()) << i;
        // A refused name is not stored either, so nothing later can take it for a loaded picture.
        EXPECT_TRUE(set->pictureNames[i].empty()) << i;
    }
    EXPECT_TRUE(set->voiceNames[0].empty());
    EXPECT_EQ(set->totalPictureBytes, 0);
    // Two dots inside a longer name do not lead out of the folder and are accepted. It is ".." as
    // a whole path part that is refused.
    EXPECT_TRUE(IsPilotFileNameSafe("a..b.png"));
    EXPECT_TRUE(IsPilotFileNameSafe("img\\face.png"));
    EXPECT_FALSE(IsPilotFileNameSafe(""));
    set->Reset();
}

TEST_F(PilotDataTest, JapaneseFileNamesInAJapaneseFolderLoad) {
    // On disk both are UTF-8; the script names its files in CP932, one of them with 0x5C as a second byte.
    const std::string folder = Dir() + "/pilot/\u30C6\u30B9\u30C8";                     // "テスト"
    testsupport::WriteFile(folder + "/\u9854.bmp", Bmp(6, 6));                          // "顔"
    testsupport::WriteFile(folder + "/\u8868\u60C5/\u30BD\u30D5\u30C8.bmp", Bmp(9, 9)); // "表情/ソフト"
    // The second name has a real backslash as separator, followed by "ソ", whose second byte is
    // also 0x5C. Splitting at each 0x5C byte would look for a wrong file.
    testsupport::WriteFile(folder + "/pilot.spt", Script({"LoadPic(0, 顔.bmp)", "LoadPic(1, 表情\\ソフト.bmp)"}));
    auto set = std::make_unique<PlayerResourceSet>();
    // The folder comes in UTF-8 and the file names in CP932, so the two cannot simply be joined
    // and converted as one text.
    LoadPilot(set.get(), folder.c_str());
    EXPECT_EQ(set->pictures[0].info.width, 6u);
    EXPECT_EQ(set->pictures[1].info.width, 9u);
    // The stored name keeps the script's own encoding and separator, not those of the path on
    // disk.
    EXPECT_EQ(set->pictureNames[1], Cp932("表情\\ソフト.bmp"));
    char first[kPilotFileNameBytes];
    // The name is handed back as the script wrote it, in CP932, and leaves the opening of the file
    // to the caller.
    ASSERT_EQ(FindFirstPicture((folder + "/pilot.spt").c_str(), first), 1);
    EXPECT_EQ(std::string(first), Cp932("顔.bmp"));
    // The select entry finds the picture by that route, so it has to reach the same file as the
    // full load.
    auto entry = std::make_unique<PlayerResourceSet>();
    LoadPilotSelectEntry(entry.get(), folder.c_str());
    EXPECT_EQ(entry->pictures[0].info.width, 6u);
    set->Reset();
    entry->Reset();
}

TEST_F(PilotDataTest, FixedFilePilotLoadsFaceVoicesAndTexts) {
    // There is no pilot.spt in this folder, which makes it a fixed-file pilot.
    Write("face.png", Bmp(20, 15));
    Write("pilot.txt", Script({"名前"}));
    Write("3.ogg", pilot_test::Ogg(300, 1));
    Write("atk1.ogg", pilot_test::Ogg(400, 2));
    Write("wake5.ogg", pilot_test::Ogg(500, 3));
    Write("9.txt", Script({"九番", "二行目"}));
    auto set = Load();
    EXPECT_EQ(set->kind, kPilotKindFixedFiles);
    EXPECT_EQ(set->pictures[0].info.width, 20u);
    EXPECT_EQ(std::string(set->name), Cp932("名前"));
    // The text ends with the first line; the second one in 9.txt is not read.
    EXPECT_EQ(std::string(set->texts[9]), Cp932("九番"));
    EXPECT_STREQ(set->texts[0], "");
    EXPECT_EQ(set->voices[3].buffers.Count(), 1);
    // atk1.ogg belongs to slot 10 and wake5.ogg to slot 44, the first and last of the event
    // voices. Both get their duplicates, unlike slot 3.
    EXPECT_EQ(set->voices[10].buffers.Count(), 1 + kPilotEventVoiceDuplicates);
    EXPECT_EQ(set->voices[44].buffers.Count(), 1 + kPilotEventVoiceDuplicates);
    // Missing files leave their slots empty, including 9 and 11 beside a filled one and 43 next to
    // the last.
    for (int i : {0, 9, 11, 43})
        EXPECT_EQ(set->voices[i].cursor, nullptr) << i;
    // Loading again starts from a reset set: no second ring beside the first.
    LoadPilot(set.get(), Folder().c_str());
    EXPECT_EQ(set->voices[10].buffers.Count(), 1 + kPilotEventVoiceDuplicates);
    set->Reset();
}

// The files go in groups of five from slot 10 to 44, and the number in the name is the slot modulo
// 5, plus 1: slot 19 gives 4 + 1, "s_atk5.ogg", and slot 20 starts again at 1. The slots on either
// side of the range give null.
TEST_F(PilotDataTest, EventVoiceFilesFollowTheSlots) {
    EXPECT_STREQ(PilotEventVoiceFile(10), "atk1.ogg");
    EXPECT_STREQ(PilotEventVoiceFile(19), "s_atk5.ogg");
    EXPECT_STREQ(PilotEventVoiceFile(20), "dmg1.ogg");
    EXPECT_STREQ(PilotEventVoiceFile(25), "die1.ogg");
    EXPECT_STREQ(PilotEventVoiceFile(34), "destroy5.ogg");
    EXPECT_STREQ(PilotEventVoiceFile(35), "rebirth1.ogg");
    EXPECT_STREQ(PilotEventVoiceFile(44), "wake5.ogg");
    EXPECT_EQ(PilotEventVoiceFile(9), nullptr);
    EXPECT_EQ(PilotEventVoiceFile(45), nullptr);
}

TEST_F(PilotDataTest, FirstPictureIsTheLoadPicOfIndexZero) {
    const std::string script = Dir() + "/first.spt";
    char name[kPilotFileNameBytes];
    struct Case {
        std::string text;
        int32_t found;
        const char* name;
    };
    // The first script shows that a comment is skipped, that the blank before the bracket is
    // trimmed and that the first LoadPic of index 0 wins over a later one. The second shows that
    // an unknown keyword does not end this search, although it stops a full load.
    const Case cases[] = {
        {Script({"' LoadPic(0, comment.png)", "LoadPic(1, one.png)", "Animation(0)", "LoadPic(0, zero.png )",
                 "LoadPic(0, later.png)"}),
         1, "zero.png"},
        {Script({"LoadPic(1, one.png)", "Unknown(3)", "LoadPic(0, after.png)"}), 1, "after.png"},
        {Script({"LoadPic(1, one.png)"}), 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(script, c.text);
        EXPECT_EQ(FindFirstPicture(script.c_str(), name), c.found) << c.text;
        // The buffer is shared by all rounds. The third case follows one that left "after.png" in
        // it, so an empty name there proves that it is cleared when nothing is found.
        EXPECT_STREQ(name, c.name);
    }
    // A missing script gives the same answer as one without a picture 0.
    EXPECT_EQ(FindFirstPicture((Dir() + "/missing.spt").c_str(), name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(PilotDataTest, SelectEntryTakesKindFirstPictureAndName) {
    Write("face.png", Bmp(20, 15));
    Write("shot.bmp", Bmp(12, 9));
    Write("pilot.txt", Script({"選択"}));
    auto set = std::make_unique<PlayerResourceSet>();
    // Without a pilot.spt the entry takes its picture from face.png.
    LoadPilotSelectEntry(set.get(), Folder().c_str());
    EXPECT_EQ(set->kind, kPilotKindFixedFiles);
    EXPECT_EQ(set->pictures[0].info.width, 20u);
    EXPECT_EQ(std::string(set->name), Cp932("選択"));

    // Adding a pilot.spt changes the kind although face.png is still there. The picture now comes
    // from the LoadPic of index 0, even though it is not the first statement.
    Write("pilot.spt", Script({"LoadPic(1, face.png)", "LoadPic(0, shot.bmp)", "LoadOgg(0, none.ogg)"}));
    LoadPilotSelectEntry(set.get(), Folder().c_str());
    EXPECT_EQ(set->kind, kPilotKindScript);
    EXPECT_EQ(set->pictures[0].info.width, 12u);
    // The script does load face.png into slot 1, but the select entry takes nothing beyond picture
    // 0.
    EXPECT_FALSE(set->pictures[1].HasImage());

    // A script without picture 0 leaves the entry without a picture, not with the previous one.
    Write("pilot.spt", Script({"LoadPic(1, face.png)"}));
    // The same set is used for the third time without a Reset in between, so the load itself has
    // to clear what the last one left.
    LoadPilotSelectEntry(set.get(), Folder().c_str());
    EXPECT_EQ(set->kind, kPilotKindScript);
    EXPECT_FALSE(set->pictures[0].HasImage());
    set->Reset();
}

} // namespace
