// The high-score table and the screens after a battle: ranking a score (equal scores below, the tenth place's
// score not ranked), the 160-byte file, name entry with its wrapping symbols and cursor, the save, the ranking
// table with the robots' faces, and the online results with their places.
#include "hud_fixture.h"

#include "client/battle/battle_texts.h"
#include "client/battle/screen/name_entry.h"
#include "client/battle/screen/net_results.h"
#include "client/battle/return_to_title_task.h"
#include "client/battle/screen/score_table.h"
#include "platform/window/key_map.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hudtest {
namespace {

namespace vk = plat::window::vk;

// Scores 100, 90 ... 10, each named by its rank and with kills and robot to tell them apart.
ScoreTable Tens() {
    ScoreTable t;
    // Kills and robot equal the starting rank, so after an insertion an entry still tells where it
    // came from.
    for (int i = 0; i < kScoreEntries; ++i) {
        ScoreEntry& e = t.entries[i];
        e.name[0] = uint8_t(i);
        e.score = 100 - 10 * i;
        e.kills = i;
        e.robot = i;
    }
    return t;
}

std::vector<int32_t> Scores(const ScoreTable& t) {
    std::vector<int32_t> s;
    for (const ScoreEntry& e : t.entries)
        s.push_back(e.score);
    return s;
}

// A score to insert into Tens(), the rank expected back and the scores expected afterwards. Rank
// 10 means not ranked, with the table unchanged.
struct InsertCase {
    int32_t score;
    int32_t rank;
    std::vector<int32_t> after;
};

TEST(ScoreTableTest, InsertPutsEqualScoresBelowAndLeavesTheTableAloneWhenNotRanked) {
    // 95 goes between 100 and 90, so it gets rank 1 and the old tenth, 10, drops out. A second 100
    // also gets rank 1, below the first. 11 just replaces the tenth; another 10 would come after
    // it, in eleventh place, and is refused.
    const InsertCase cases[] = {
        {101, 0, {101, 100, 90, 80, 70, 60, 50, 40, 30, 20}}, {100, 1, {100, 100, 90, 80, 70, 60, 50, 40, 30, 20}},
        {95, 1, {100, 95, 90, 80, 70, 60, 50, 40, 30, 20}},   {11, 9, {100, 90, 80, 70, 60, 50, 40, 30, 20, 11}},
        {10, 10, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}},  {-5, 10, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}},
    };
    const uint8_t name[3] = {7, 8, 9};
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.score);
        ScoreTable t = Tens();
        EXPECT_EQ(InsertScore(t, name, c.score, 42, 5), c.rank);
        EXPECT_EQ(Scores(t), c.after);
        // An unranked score returns 10, one past the last entry, so the table must not be indexed
        // with it.
        if (c.rank < kScoreEntries) {
            const ScoreEntry& e = t.entries[c.rank];
            EXPECT_EQ(e.name[2], 9);
            EXPECT_EQ(e.kills, 42);
            EXPECT_EQ(e.robot, 5);
            // The entry that held the place moved down one.
            if (c.rank < kScoreEntries - 1) {
                // Kills still hold the starting rank, so the entry below the new one must show
                // c.rank. Rank 9 has nothing below it.
                EXPECT_EQ(t.entries[c.rank + 1].kills, c.rank);
            }
        }
    }
    // A table never written holds zeros: a score of 0 does not enter it, 1 does at the top.
    ScoreTable empty;
    // Equal scores go below, so 0 comes after ten zeros and stays out.
    EXPECT_EQ(InsertScore(empty, name, 0, 0, 0), kNotRanked);
    EXPECT_EQ(InsertScore(empty, name, 1, 0, 0), 0);
}

// Works on a file in a temporary folder, so no test reads another one's table.
class ScoreFile : public ::testing::Test {
protected:
    std::string Path() const { return dir_ / "score.dat"; }
    std::string Bytes() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testsupport::TempDir dir_;
};

TEST_F(ScoreFile, SavesExactly160LittleEndianBytesAndReadsThemBack) {
    ScoreTable t = Tens();
    // Values picked for what they reveal: 31 is a symbol other than the rank, -2 shows that
    // negative scores survive, and 0x01020304 has four different bytes and so shows their order.
    t.entries[1].name[1] = 31;
    t.entries[9].score = -2;
    t.entries[3].robot = 0x01020304;
    ASSERT_TRUE(t.Save(Path().c_str()));
    const std::string bytes = Bytes();
    ASSERT_EQ(bytes.size(), 160u);
    // Entry 1 at offset 16: name, a zero, then score 90 = 0x5A, kills 1, robot 1.
    EXPECT_EQ(bytes.substr(16, 16),
              std::string("\x01\x1F\x00\x00\x5A\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00", 16));
    // An entry takes 16 bytes: three of name and a zero, then score at 4, kills at 8 and robot at
    // 12. Entry 3 starts at 48, so its robot is at 60; entry 9 starts at 144, so its score is at
    // 148.
    EXPECT_EQ(bytes.substr(48 + 12, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes.substr(144 + 4, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    ScoreTable back;
    back.Load(Path().c_str());
    // The whole struct is compared, so names, kills and robots count as well as scores.
    EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
}

TEST_F(ScoreFile, MissingOrShortFilesReadAsAnEmptyTable) {
    ScoreTable t = Tens();
    ASSERT_TRUE(t.Save(Path().c_str()));
    std::string bytes = Bytes();
    struct Case {
        size_t size;
        bool kept;
    };
    // Loading is all or nothing: 159 bytes give an empty table, not nine good entries. One byte
    // too many does no harm, and the first 160 are used.
    for (const Case c : {Case{160, true}, Case{161, true}, Case{159, false}, Case{16, false}, Case{0, false}}) {
        SCOPED_TRACE(c.size);
        std::string sized = bytes;
        sized.resize(c.size, '\x7F');
        testsupport::WriteFile(Path(), sized);
        ScoreTable read = Tens();
        // The target starts with a score found neither in the file nor in an empty table, so a
        // Load that left it untouched would fail in both kinds of case.
        read.entries[0].score = 12345;
        read.Load(Path().c_str());
        EXPECT_EQ(Scores(read), c.kept ? Scores(t) : Scores(ScoreTable{}));
    }
    ScoreTable read = Tens();
    // A missing file clears the table too, instead of leaving the old entries in place.
    read.Load((dir_ / "none.dat").c_str());
    EXPECT_EQ(Scores(read), Scores(ScoreTable{}));
    // A folder that does not exist cannot be written: nothing is kept, nothing breaks.
    EXPECT_FALSE(t.Save((dir_ / "no/such/score.dat").c_str()));
}

TEST_F(ScoreFile, StartUpReadsTheTableIntoTheApp) {
    ScoreTable t = Tens();
    ASSERT_TRUE(t.Save(Path().c_str()));
    App& app = GetApp();
    DefaultAppServices().loadScoreTable(Path().c_str());
    EXPECT_EQ(Scores(app.scoreTable), Scores(t));
    EXPECT_EQ(app.scoreTable.entries[4].kills, 4);
    // The second load finds no file and must clear what the first one read. It also leaves the
    // shared App with an empty table for the tests that follow.
    DefaultAppServices().loadScoreTable((dir_ / "none.dat").c_str());
    EXPECT_EQ(Scores(app.scoreTable), Scores(ScoreTable{}));
}

// For the screens shown once a battle is over: the App starts with the scores 100 down to 10, and
// the own unit is in slot 0.
class AfterBattle : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GetApp().scoreTable = Tens();
        own = Unit({1500, 0, 1500}, 0);
        scene->units[0] = own;
        // Save does not create folders, so the one the table is written to must exist beforehand.
        std::filesystem::create_directories(dir_ / "data");
    }
    // Table, players and own slot live in the shared App and would carry over into later tests.
    void TearDown() override {
        App& app = GetApp();
        app.scoreTable = ScoreTable{};
        for (PlayerEntry& e : app.players)
            e.Reset();
        app.lobby.ownSlot = 0;
        HudTest::TearDown();
    }
    // Finds the display by its key and casts without a check. That holds while names are entered;
    // after Enter the ranking table has the key, and the cast would be wrong.
    NameEntryDisplayTask* Display() const {
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next) {
            if (t->key == kNameEntryDisplayKey)
                return static_cast<NameEntryDisplayTask*>(t);
        }
        return nullptr;
    }
    int Count(uint32_t key) const {
        int n = 0;
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
            n += t->key == key ? 1 : 0;
        return n;
    }
    // Reads the digits back in the order they were drawn, from sheet cells 46 wide.
    std::vector<int> DigitCells() const {
        std::vector<int> cells;
        for (const RecordedPicture& p : Of(kHudDigits))
            cells.push_back(p.source.left / 46);
        return cells;
    }

    Robot* own = nullptr;
};

TEST_F(AfterBattle, NameEntryEditsTheRankedEntrysSymbolsWithWrapping) {
    // Robot 4 with 95 points and 12 kills: between 100 and 90, hence rank 1.
    NameEntryInputTask* input = StartNameEntry(*scene, 4, 95, 12);
    ASSERT_EQ(input->rank, 1);
    // Points into the App's own table: key presses change the ranked entry directly, long before
    // anything is saved.
    uint8_t* name = GetApp().scoreTable.entries[1].name;
    EXPECT_EQ(std::vector<uint8_t>(name, name + 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(GetApp().scoreTable.entries[1].robot, 4);
    NameEntryDisplayTask* display = Display();
    ASSERT_NE(display, nullptr);

    Press({vk::kUp}); // symbol 0 wraps to 31
    EXPECT_EQ(name[0], 31);
    Press({vk::kDown});
    EXPECT_EQ(name[0], 0);
    Press({vk::kUp});
    Press({vk::kDown}); // 31 wraps to 0
    EXPECT_EQ(name[0], 0);
    Press({vk::kLeft}); // cursor 0 wraps to 2
    EXPECT_EQ(input->cursor, 2);
    // The display keeps its own copy of the cursor, which the input task must keep in step.
    EXPECT_EQ(display->cursor, 2);
    Press({vk::kDown});
    Press({vk::kDown});
    EXPECT_EQ(name[2], 2);
    Press({vk::kRight}); // 2 wraps to 0
    EXPECT_EQ(input->cursor, 0);
    Press({vk::kRight});
    EXPECT_EQ(input->cursor, 1);
    // A symbol read from a file beyond 31 is taken as its low five bits.
    name[1] = 40;
    // 40 & 31 = 8, and one step down makes 9.
    Press({vk::kDown});
    EXPECT_EQ(name[1], 9);
    // The own unit is switched off once name entry has started.
    EXPECT_EQ(own->active, 0);
}

TEST_F(AfterBattle, NameEntryDrawsScoreKillsRankNameAndCursor) {
    StartNameEntry(*scene, 4, 95, 12);
    NameEntryDisplayTask* display = Display();
    // The pictures get blank contents of the sizes given, so the draws that use them are recorded.
    ASSERT_TRUE(Blank(&display->result, 1024, 768));
    ASSERT_TRUE(Blank(&display->cursorPicture, 64, 64));
    ASSERT_TRUE(Blank(&display->font, 512, 256));
    // Symbols are cells of 64 in a sheet 512 wide, eight to a row: 9 is column 1, row 1, at (64,
    // 64), and 31 is column 7, row 3, at (448, 192). 0xFF keeps its low five bits, 31.
    GetApp().scoreTable.entries[1].name[0] = 9;    // cell (1, 1)
    GetApp().scoreTable.entries[1].name[2] = 0xFF; // drawn as 31, cell (7, 3)
    Press({vk::kRight});
    Draw2D();
    // In drawing order: kills with three digits (012), score with nine (000000095), and the place
    // with two (02), which is rank 1 counted from one. So index 3 begins the score and index 12
    // the place.
    EXPECT_EQ(DigitCells(), (std::vector<int>{0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 9, 5, 0, 2}));
    const std::vector<RecordedPicture> digits = Of(kHudDigits);
    EXPECT_FLOAT_EQ(digits[0].WindowX(), 405 * kScaleX);
    EXPECT_FLOAT_EQ(digits[0].WindowY(), 218 * kScaleY);
    EXPECT_FLOAT_EQ(digits[3].WindowY(), 398 * kScaleY);
    EXPECT_EQ(digits[12].argb, 0xFFFFFF00u);
    EXPECT_FLOAT_EQ(digits[12].WindowX(), 313 * kScaleX);
    const std::vector<RecordedPicture> cells = recorder.Of(&display->font);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].source.left, 64);
    EXPECT_EQ(cells[0].source.top, 64);
    EXPECT_EQ(cells[2].source.left, 448);
    EXPECT_EQ(cells[2].source.top, 192);
    EXPECT_FLOAT_EQ(cells[2].WindowX(), (413 + 128) * kScaleX);
    const std::vector<RecordedPicture> cursor = recorder.Of(&display->cursorPicture);
    ASSERT_EQ(cursor.size(), 1u);
    // One press of Right put the cursor on the second symbol; symbols are 64 apart from 413.
    EXPECT_FLOAT_EQ(cursor[0].WindowX(), (413 + 64) * kScaleX);
    EXPECT_FLOAT_EQ(cursor[0].WindowY(), 512 * kScaleY);
}

TEST_F(AfterBattle, AnUnrankedScoreShowsOnlyItsNumbersAndEnterStillLeadsToTheRankingAndTheSave) {
    const ScoreTable before = GetApp().scoreTable;
    // 10 equals the tenth score and so does not rank.
    NameEntryInputTask* input = StartNameEntry(*scene, 4, 10, 3);
    EXPECT_EQ(input->rank, kNotRanked);
    EXPECT_EQ(std::memcmp(&before, &GetApp().scoreTable, sizeof before), 0);
    NameEntryDisplayTask* display = Display();
    ASSERT_TRUE(Blank(&display->cursorPicture, 64, 64));
    ASSERT_TRUE(Blank(&display->font, 512, 256));
    // With no ranked entry there is no name to edit, and the key must not write anywhere in the
    // table.
    Press({vk::kUp});
    EXPECT_EQ(std::memcmp(&before, &GetApp().scoreTable, sizeof before), 0);
    Draw2D();
    // Kills and score make 3 + 9 digits; the two for the place are left out, as are the name and
    // its cursor.
    EXPECT_EQ(DigitCells().size(), 12u);
    EXPECT_TRUE(recorder.Of(&display->cursorPicture).empty());
    EXPECT_TRUE(recorder.Of(&display->font).empty());

    Press({vk::kReturn});
    // The display went; the task of its key now is the ranking table, which draws no digit where it did.
    EXPECT_EQ(Count(kRankingTableKey), 1);
    recorder.Clear();
    Draw2D();
    EXPECT_EQ(DigitCells().size(), 140u);
    // 405 is where name entry puts its first digit, so none there confirms that the old display is
    // no longer drawn.
    for (const RecordedPicture& p : Of(kHudDigits))
        EXPECT_NE(p.WindowX(), 405 * kScaleX);
    ASSERT_EQ(Count(kSaveScoreKey), 1); // the input task is gone, the save task came
    // The first Enter only changes screens; nothing is written until the second.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data/score.dat"));

    // Enter again saves the whole table and starts the fade to the title.
    Press({vk::kReturn});
    const std::string saved = testsupport::ReadFile(dir_ / "data/score.dat");
    EXPECT_EQ(saved.size(), 160u);
    EXPECT_EQ(Count(100000), 1);
    EXPECT_EQ(Count(kReturnToTitleKey), 2);
    Press({vk::kReturn});
    EXPECT_EQ(Count(kReturnToTitleKey), 2); // saved again, no second fade
}

TEST_F(AfterBattle, RankingShowsTenRowsWithFacesOnlyForKnownRobots) {
    App& app = GetApp();
    // Entry i names robot i: only entry 0's robot is in the list of one folder; -1 is outside it too.
    app.scoreTable.entries[3].robot = -1;
    app.scoreTable.entries[0].name[1] = 33;
    // The checks below rest on a list of exactly one folder: robot 0 is inside it, while 1 to 9
    // and -1 fall outside and get no face.
    ASSERT_EQ(app.robotFolders.count, 1);
    RankingTableTask* ranking = scene->tasks.CreateOf<RankingTableTask>(kRankingTableKey);
    ASSERT_EQ(ranking->faces.size(), 1u);
    ASSERT_TRUE(Blank(&ranking->ranking, 1024, 768));
    ASSERT_TRUE(Blank(ranking->faces[0].get(), 256, 64));
    Draw2D();
    // Rank, score and kills: 2 + 9 + 3 digits a row.
    EXPECT_EQ(Of(kHudDigits).size(), 140u);
    const std::vector<RecordedPicture> faces = recorder.Of(ranking->faces[0].get());
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].source.right, 256);
    EXPECT_EQ(faces[0].source.bottom, 64);
    EXPECT_FLOAT_EQ(faces[0].WindowX(), 855 * kScaleX);
    EXPECT_FLOAT_EQ(faces[0].WindowY(), 64 * kScaleY);
    const std::vector<RecordedPicture> names = Of(kHudFont);
    // Ten rows of three symbols. Index 1 is the second symbol of the first row.
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names[1].source.left, 64); // 33 drawn as 1
    EXPECT_FLOAT_EQ(names[1].WindowX(), (174 + 64) * kScaleX);
    const std::vector<RecordedPicture> digits = Of(kHudDigits);
    EXPECT_EQ(digits[0].argb, 0xFFFFFF00u);
    // A row has 14 digits, so index 14 begins the second row, 64 below the first. Here the order
    // is place, score, kills: the score starts at index 2 and the kills at index 11, unlike name
    // entry.
    EXPECT_FLOAT_EQ(digits[14].WindowY(), 128 * kScaleY); // the second row
    EXPECT_FLOAT_EQ(digits[2].WindowX(), 370 * kScaleX);
    EXPECT_FLOAT_EQ(digits[11].WindowX(), 738 * kScaleX);
}

TEST_F(AfterBattle, NetResultsPlaceEqualScoresTogetherAndStoreThePlaces) {
    App& app = GetApp();
    app.lobby.ownSlot = 3;
    scene->ownUnit = 3;
    // SetUp put a unit into slot 0; left there, it would be a fifth result.
    scene->units[0] = nullptr;
    // A place is one more than the number of higher scores: both 50s are first, 35 has two above
    // it and is third, 20 is fourth. No second place is given out.
    const int32_t scores[] = {20, 50, 50, 35};
    const int slotsOf[] = {1, 3, 7, 12};
    for (int i = 0; i < 4; ++i) {
        Robot* r = Unit({1500, 0, 1500 + 10.0f * float(i)}, 0);
        r->score = scores[i];
        scene->units[slotsOf[i]] = r;
        std::snprintf(app.players[slotsOf[i]].name, kPlayerNameSize, "P%d", slotsOf[i]);
    }
    NetResultTask* result = scene->tasks.CreateOf<NetResultTask>(kNetResultKey);
    Draw2D();
    // Places are stored by slot in the App's players, not by line of the list.
    EXPECT_EQ(app.players[3].resultPlace, 1);
    EXPECT_EQ(app.players[7].resultPlace, 1);
    EXPECT_EQ(app.players[12].resultPlace, 3);
    EXPECT_EQ(app.players[1].resultPlace, 4);
    ASSERT_EQ(recorder.texts.size(), 4u);
    char line[128];
    std::snprintf(line, sizeof line, battletexts::kNetResultFormat, 1, "P3", 50);
    // Slots 3 and 7 tie, and the lower slot is listed first. The own line, slot 3, is yellow.
    EXPECT_EQ(recorder.texts[0].text, line);
    EXPECT_EQ(recorder.texts[0].argb, 0xFFFFFF00u);
    std::snprintf(line, sizeof line, battletexts::kNetResultFormat, 1, "P7", 50);
    EXPECT_EQ(recorder.texts[1].text, line);
    EXPECT_EQ(recorder.texts[1].argb, 0xFFFFFFFFu);
    std::snprintf(line, sizeof line, battletexts::kNetResultFormat, 3, "P12", 35);
    EXPECT_EQ(recorder.texts[2].text, line);
    EXPECT_EQ(recorder.texts[2].rect.left, 25);
    // Lines are 24 apart, so the third is 48 below the first.
    EXPECT_EQ(recorder.texts[2].rect.top, 124 + 48);
    EXPECT_EQ(recorder.texts[2].font, 1);

    // The scores come in sorted from high to low. A second tie keeps its place as well: both 20s
    // are third, and 10 is fifth.
    const int32_t tie[] = {50, 50, 20, 20, 10};
    int32_t places[5] = {};
    AssignResultPlaces(tie, 5, places);
    EXPECT_EQ(std::vector<int32_t>(places, places + 5), (std::vector<int32_t>{1, 1, 3, 3, 5}));

    // The result list does not end by itself; it stays until removeFlag is set, and the next
    // update takes it away.
    EXPECT_EQ(UpdateTasks(scene->tasks), 0);
    EXPECT_EQ(Count(kNetResultKey), 1);
    result->removeFlag = 1;
    UpdateTasks(scene->tasks);
    EXPECT_EQ(Count(kNetResultKey), 0);
}

TEST_F(AfterBattle, NetResultsKeepTheSlotOrderOfEqualScores) {
    // An exchange of every later higher score would list slot 2 before slot 0 here.
    App& app = GetApp();
    // Traced by slot, such an exchange goes 0 1 2 3, then 1 0 2 3, then 3 0 2 1. Now 20 in the
    // last position changes places with slot 0's 10, giving 3 1 2 0. The order wanted is 3 1 0 2,
    // with slots 0 and 2 sharing third place.
    const int32_t scores[] = {10, 20, 10, 30};
    own->score = scores[0];
    std::snprintf(app.players[0].name, kPlayerNameSize, "P0");
    for (int s = 1; s < 4; ++s) {
        Robot* r = Unit({1500, 0, 1500 + 10.0f * float(s)}, 0);
        r->score = scores[s];
        scene->units[s] = r;
        std::snprintf(app.players[s].name, kPlayerNameSize, "P%d", s);
    }
    scene->tasks.CreateOf<NetResultTask>(kNetResultKey);
    Draw2D();
    ASSERT_EQ(recorder.texts.size(), 4u);
    const int order[] = {3, 1, 0, 2};
    const int32_t placeOf[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        char line[128], name[8];
        std::snprintf(name, sizeof name, "P%d", order[i]);
        std::snprintf(line, sizeof line, battletexts::kNetResultFormat, int(placeOf[i]), name, int(scores[order[i]]));
        EXPECT_EQ(recorder.texts[i].text, line) << i;
    }
}

TEST_F(AfterBattle, IndividualResultsListBestFirstWithTheOwnRowBarred) {
    App& app = GetApp();
    app.lobby.ownSlot = 2;
    const int32_t scores[] = {30, 70, 30, 90};
    own->score = scores[0];
    own->kills = 4;
    std::snprintf(own->displayName, sizeof own->displayName, "Zero");
    for (int s = 1; s < 4; ++s) {
        // The slot doubles as the team, so a row's colour tells which unit it belongs to.
        Robot* r = Unit({1500, 0, 1500 + 10.0f * float(s)}, s);
        r->score = scores[s];
        std::snprintf(r->displayName, sizeof r->displayName, "U%d", s);
        scene->units[s] = r;
    }
    IndividualResultsTask* list = scene->tasks.CreateOf<IndividualResultsTask>(kIndividualResultsKey);
    list->Fill(*scene);
    // Unused rows are skipped, so the list may hold more rows than there are units.
    std::vector<int> order;
    for (const ResultRow& row : list->rows)
        if (row.inUse)
            order.push_back(row.slot);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(list->rows[0].colour, 0xFFFFFF00u); // team 3
    // Row 2 is slot 0, the one unit given 4 kills: the numbers must move with their unit when rows
    // are sorted.
    EXPECT_EQ(list->rows[2].kills, 4);

    Draw2D();
    EXPECT_TRUE(recorder.texts.empty()); // hidden until the rule shows it
    list->visible = 1;
    Draw2D();
    ASSERT_EQ(Texts(battletexts::kIndividualResultsTitle).size(), 1u);
    EXPECT_EQ(Texts(battletexts::kIndividualResultsTitle)[0].font, 2);
    // Slots are numbered from zero here, where the scoreboard writes slot 0 as "01". One text is
    // expected, as this list draws no shadow.
    const std::vector<RecordedText> zero = Texts("00:Zero");
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].font, 5);
    // Rows are 40 apart from 70 down, so the third is at 150.
    EXPECT_FLOAT_EQ(zero[0].WindowTop(), (40 * 2 + 70) * kScaleY);
    char kills[32];
    std::snprintf(kills, sizeof kills, battletexts::kKillsFormat, 4);
    ASSERT_EQ(Texts(kills).size(), 1u);
    EXPECT_FLOAT_EQ(Texts(kills)[0].WindowLeft(), 500 * kScaleX);
    ASSERT_EQ(Texts("Score=90").size(), 1u);
    EXPECT_FLOAT_EQ(Texts("Score=90")[0].WindowLeft(), 700 * kScaleX);
    std::vector<RecordedPicture> bars;
    for (const RecordedPicture& p : Of(kHudDot))
        if (p.argb == 0xC8646464u)
            bars.push_back(p);
    ASSERT_EQ(bars.size(), 1u);
    // The bar follows the own slot to its sorted row, 40 x 3 + 70 = 190. Placed by slot number, it
    // would be at 150.
    EXPECT_FLOAT_EQ(bars[0].WindowY(), (40 * 3 + 70) * kScaleY); // slot 2 is fourth
}

} // namespace
} // namespace hudtest
