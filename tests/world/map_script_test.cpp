// The map script: every keyword, comments and blanks, "NULL" names, MapSettingEx before MapSetting, the stop at
// an unknown keyword, the limits of the record, a missing script and short or bad map data.
#include "world_fixture.h"

#include "platform/os/text.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <functional>

namespace worldtest {
namespace {

// Each test writes small mesh, picture and data files into a stage folder, feeds script lines to
// the loader and compares the stage record that comes out. Run joins the lines into Script.spt,
// resets the record and loads it, so the files a line names must be on disk before Run is called.
// Tests then look at the record through Stage() and at the recorded message boxes. Where the
// effect on the map's cells matters, BuildMapGrid is called after the load, since it is what turns
// rows into cells.
std::string Png(int w, int h) {
    // One value fills all four channels, so the picture is a plain, partly transparent grey and
    // only its size matters to the tests.
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 200);
    std::string out;
    // The encoder hands its bytes to the callback, which appends them to the string behind ctx.
    // The last argument is the row stride in bytes, four per pixel.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::string MapData(const std::vector<int32_t>& rows) {
    std::string bytes;
    for (int32_t r : rows) {
        // Going through unsigned keeps the shifts well defined for negative rows. Bytes go out
        // lowest first: 200 becomes C8 00 00 00 and -1 becomes FF FF FF FF.
        const uint32_t u = uint32_t(r);
        bytes += {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    }
    return bytes;
}

// The stage folder holds a flat ground box, a tower 12 high with a picture, and a rubble box 1
// high. The different heights let a test tell which file ended up in which slot.
class MapScript : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        stageDir = dir_ / "map/Test";
        WriteBytes(stageDir + "/ground.x", BoxesX({{0, -1, 0, 30, 0, 30}}), true);
        // The only mesh here that names a picture, so it is the one that shows whether pictures
        // are loaded or left out.
        WriteBytes(stageDir + "/tower.x", BoxesX({{0, 0, 0, 4, 12, 4}}, stageDir + "/wall.png"), true);
        WriteBytes(stageDir + "/rubble.x", BoxesX({{0, 0, 0, 4, 1, 4}}), true);
        WriteBytes(stageDir + "/wall.png", Png(8, 8), true);
    }
    // Runs a script of these lines (CR LF, scrambled) into the scene's stage.
    void Run(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        WriteBytes(stageDir + "/Script.spt", text, true);
        // Without this, a second Run in the same test would start from what the first one left in
        // the record.
        scene->stage.Reset();
        // The result is 1 even for a script that stops at an unknown keyword, so a failed line
        // shows only in the message boxes and the record.
        EXPECT_EQ(scene->stage.LoadMapScript((stageDir + "/Script.spt").c_str(), kDataFileKey), 1);
    }
    StageRecord& Stage() { return scene->stage; }

    std::string stageDir;
    // Message boxes are kept as pairs, text first and caption second, and add up over all the runs
    // of one test.
    testsupport::MessageBoxRecorder boxes;
};

TEST_F(MapScript, EveryKeywordFillsTheStageRecord) {
    std::vector<int32_t> rows(10000, 0);
    // Map data is stored row by row, 100 cells to a row: entry 102 is row 1, column 2. The check
    // of cellRows[2][1] below catches swapped axes.
    rows[1 * 100 + 2] = 7;
    WriteBytes(stageDir + "/map.dat", MapData(rows), true);
    GetApp().textureLevel = 1;
    // MapSettingEx begins with the whole of MapSetting, so a loader that tried the shorter name
    // first by prefix would misread it. Rows 7 and 8 use one keyword each to show that they are
    // told apart.
    Run({"LoadMapData(map.dat)", "LoadHitXFile(ground.x)", "LoadWaterXFile(ground.x)",
         "LoadSkyXFile(rubble.x, 10, 20, 300)", "BgmFileName(2, battle2.ogg)", "SetLightColor(255, 128, 1)",
         "LoadMaterialXFile(tower.x)", "LoadBuildingXFile(3, tower.x, tower.x, rubble.x, rubble.x)",
         "LoadMapXFile(4, ground.x, ground.x)", "MapSettingEx(7, 4, -1, 4, -1, -1, -1, -1, -1, -1, 1, -2.5)",
         "MapSetting(8, 4, -10000)", "SetBuilding(7, 49, 3, 500, 10, 0, 12.5)"});
    StageRecord& s = Stage();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(s.cellRows[1][2], 7);
    EXPECT_EQ(s.cellRows[2][1], 0);
    // One box has six faces of two triangles each, which makes 12.
    EXPECT_EQ(s.hitMesh.CollisionCount(), 12u);
    EXPECT_EQ(s.hitMesh.boxMax.x, 30);
    EXPECT_EQ(s.waterMesh.CollisionCount(), 12u);
    EXPECT_TRUE(s.skyMesh.mesh);
    // The sky is only drawn, so it is loaded without collision triangles.
    EXPECT_EQ(s.skyMesh.CollisionCount(), 0u);
    EXPECT_EQ(s.clearColour, 0xFF0A142Cu); // each component taken as a byte: 300 gives 0x2C
    EXPECT_STREQ(s.bgmNames[2], "battle2.ogg");
    // Red, green and blue fill the bytes from high to low under a full alpha: 255, 128, 1 gives
    // FF, 80, 01.
    EXPECT_EQ(s.lightColour, 0xFFFF8001u);
    EXPECT_TRUE(s.materialMesh.mesh);
    for (int stage = 0; stage < kBuildingMeshStages; ++stage)
        EXPECT_GT(s.buildingMeshes[stage][3].CollisionCount(), 0u) << stage;
    // The tower is 12 high and the rubble 1, so this height shows that the line's names went to
    // the right stages.
    EXPECT_EQ(s.buildingMeshes[kBuildingStanding][3].boxMax.y, 12);
    // Drawn meshes get their pictures at the user's texture size, collision meshes none at all.
    ASSERT_EQ(s.buildingMeshes[kBuildingStanding][3].textures.size(), 1u);
    EXPECT_TRUE(s.buildingMeshes[kBuildingStanding][3].textures[0]->HasImage());
    // The size on the GPU can be checked only where a device can be made; the rest of the test
    // runs without one.
    if (EnsureDevice()) {
        plat::gfx::GpuTexture* gpu = s.buildingMeshes[kBuildingStanding][3].textures[0]->GetGpuTexture();
        ASSERT_TRUE(gpu);
        EXPECT_EQ(gpu->Width(), 4); // the 8 x 8 picture at texture level 1
    }
    // The texture entry is still there for a collision mesh, but no image is read for it.
    EXPECT_FALSE(s.buildingMeshes[kBuildingStandingHit][3].textures[0]->HasImage());
    EXPECT_GT(s.pieceMeshes[4].CollisionCount(), 0u);
    EXPECT_FALSE(s.pieceMeshes[4].textures[0]->HasImage());
    EXPECT_GT(s.pieceHitMeshes[4].CollisionCount(), 0u);
    EXPECT_EQ(s.rows[7].pieces[0], 4);
    EXPECT_EQ(s.rows[7].pieces[2], 4);
    // The ten numbers after the row are the pieces, so the 1 just before the water height is slot
    // 9.
    EXPECT_EQ(s.rows[7].pieces[9], 1);
    EXPECT_EQ(s.rows[7].waterHeight, -2.5f);
    EXPECT_EQ(s.rows[8].pieces[0], 4);
    // Slot 49 is the last one a row has. The line's arguments after it are kind, hit points and
    // the position.
    const BuildingPlacement& p = s.rows[7].placements[49];
    EXPECT_EQ(p.used, 1);
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(p.hitPoints, 500);
    EXPECT_EQ(p.z, 12.5f);
}

TEST_F(MapScript, CommentsAndBlankLinesLeaveAnEmptyMap) {
    Run({"' a stage with nothing in it", "", "   ", "\t;;", "'LoadMapXFile(0, ground.x, ground.x)",
         "' MapSetting(0, 0, 5)"});
    EXPECT_TRUE(boxes.boxes().empty());
    // With no map data every cell uses row 0, which still has its defaults. Had the quoted
    // MapSetting line run, all cells would have water at height 5.
    BuildMapGrid(*scene);
    for (const MapCell& cell : scene->cells) {
        for (int i = 0; i < kCellPieces; ++i)
            ASSERT_EQ(cell.drawMeshes[i], nullptr);
        ASSERT_EQ(cell.waterHeight, kNoWater);
        ASSERT_EQ(cell.buildings.Count(), 0);
    }
    EXPECT_FALSE(Stage().pieceMeshes[0].mesh);
}

TEST_F(MapScript, MapSettingSetsOnlyTheFirstPieceWhereMapSettingExSetsTen) {
    Run({"MapSetting(3, 5, 2.5)", "MapSettingEx(4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0)"});
    const MapSettingRow& three = Stage().rows[3];
    EXPECT_EQ(three.pieces[0], 5);
    // The slots that MapSetting does not mention stay at -1, the mark for no piece, and not at 0,
    // which is a valid piece.
    for (int i = 1; i < kCellPieces; ++i)
        EXPECT_EQ(three.pieces[i], -1) << i;
    EXPECT_EQ(three.waterHeight, 2.5f);
    for (int i = 0; i < kCellPieces; ++i)
        EXPECT_EQ(Stage().rows[4].pieces[i], i + 1);
    EXPECT_EQ(Stage().rows[4].waterHeight, 0);
}

// Each of the two names is handled by itself: NULL leaves that mesh empty, gives no message and
// does not stop the other from loading.
TEST_F(MapScript, NullNameLoadsOnlyTheOtherMesh) {
    Run({"LoadMapXFile(7, NULL, ground.x)", "LoadMapXFile(8, ground.x, NULL)"});
    EXPECT_FALSE(Stage().pieceMeshes[7].mesh);
    EXPECT_TRUE(Stage().pieceHitMeshes[7].mesh);
    EXPECT_TRUE(Stage().pieceMeshes[8].mesh);
    EXPECT_FALSE(Stage().pieceHitMeshes[8].mesh);
}

TEST_F(MapScript, UnknownKeywordStopsTheScriptWithItsMessageAndKeepsWhatWasRead) {
    Run({"SetLightColor(1, 2, 3)", "SetLightColour(4, 5, 6)", "SetLightColor(7, 8, 9)"});
    // The third line would have made this 0xFF070809, so the first line's colour proves that
    // reading ended at the misspelt second one.
    EXPECT_EQ(Stage().lightColour, 0xFF010203u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The message is held in code page 932 and is converted so that it can be compared with this
    // UTF-8 literal.
    EXPECT_EQ(plat::os::Cp932ToUtf8(boxes.boxes()[0].first), "不明なスクリプト。読み込み中断");
    EXPECT_EQ(boxes.boxes()[0].second, "");
    // A line ended by LF alone is no line end of the script either.
    Run({"SetLightColor(1, 1, 1)\nSetLightColor(2, 2, 2)"});
    EXPECT_EQ(Stage().lightColour, 0xFF010101u);
    // The count goes from 1 to 2 because this run ends with a message as well.
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

// Lines whose index or name lies outside the record are skipped; the ones at the limits are taken.
struct LimitCase {
    const char* line;
    bool taken;
    // For a skipped line this returns true and says nothing; the search through all rows in the
    // test does the checking instead.
    std::function<bool(const StageRecord&)> applied;
};

TEST_F(MapScript, LinesOutsideTheRecordsLimitsAreSkipped) {
    // 49 characters is the longest name taken, 50 the first that is skipped.
    const std::string name49(49, 'a'), name50(50, 'b');
    const std::vector<LimitCase> cases = {
        {"MapSetting(199, 1, 0)", true, [](const StageRecord& s) { return s.rows[199].pieces[0] == 1; }},
        {"MapSetting(200, 1, 0)", false, [](const StageRecord&) { return true; }},
        {"MapSetting(-1, 1, 0)", false, [](const StageRecord&) { return true; }},
        {"MapSettingEx(200, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0)", false, [](const StageRecord&) { return true; }},
        {"SetBuilding(0, 49, 0, 1, 0, 0, 0)", true, [](const StageRecord& s) { return s.rows[0].placements[49].used; }},
        {"SetBuilding(0, 50, 0, 1, 0, 0, 0)", false, [](const StageRecord&) { return true; }},
        {"SetBuilding(200, 0, 0, 1, 0, 0, 0)", false, [](const StageRecord&) { return true; }},
        {"SetBuilding(0, 0, 200, 1, 0, 0, 0)", false, [](const StageRecord&) { return true; }},
        {"LoadMapXFile(199, ground.x, ground.x)", true,
         [](const StageRecord& s) { return bool(s.pieceMeshes[199].mesh); }},
        {"LoadMapXFile(200, ground.x, ground.x)", false, [](const StageRecord&) { return true; }},
        {"LoadBuildingXFile(-1, tower.x, tower.x, tower.x, tower.x)", false, [](const StageRecord&) { return true; }},
        {"BgmFileName(4, x.ogg)", true, [](const StageRecord& s) { return std::string(s.bgmNames[4]) == "x.ogg"; }},
        {"BgmFileName(5, x.ogg)", false, [](const StageRecord&) { return true; }},
    };
    for (const LimitCase& c : cases) {
        // Each case starts from a released and reset record, so a check cannot pass on something
        // an earlier case loaded.
        scene->stage.Release();
        Run({c.line, "SetLightColor(0, 0, 9)"});
        EXPECT_TRUE(c.applied(Stage())) << c.line;
        // The line after a skipped one still runs.
        EXPECT_EQ(Stage().lightColour, 0xFF000009u) << c.line;
        // Cleared so that the next case's colour check needs its own second line to have run.
        Stage().lightColour = 0;
        if (!c.taken) {
            // The search covers every row, not just the one named, because a write past the end of
            // one row could land in another.
            for (const MapSettingRow& row : Stage().rows) {
                ASSERT_EQ(row.pieces[0], -1) << c.line;
                for (const BuildingPlacement& p : row.placements)
                    ASSERT_EQ(p.used, 0) << c.line;
            }
        }
    }
    Run({"BgmFileName(0, " + name49 + ")", "BgmFileName(1, " + name50 + ")"});
    EXPECT_EQ(std::string(Stage().bgmNames[0]), name49);
    // A name that is too long is dropped whole, not cut to fit.
    EXPECT_EQ(Stage().bgmNames[1][0], '\0');
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MapScript, MissingScriptLoadsAnEmptyStageWithOneMessage) {
    // A value left from before, to show that a missing script gives an empty stage and not the
    // previous one.
    Stage().rows[5].pieces[0] = 3;
    scene->stage.Reset();
    // Called directly because Run would first write the script file. The load still reports 1, and
    // the one message names the file.
    EXPECT_EQ(Stage().LoadMapScript((stageDir + "/NoSuchScript.spt").c_str(), kDataFileKey), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].first.find("NoSuchScript.spt"), std::string::npos);
    EXPECT_EQ(Stage().rows[5].pieces[0], -1);
    BuildMapGrid(*scene);
    EXPECT_EQ(scene->cells[0].drawMeshes[0], nullptr);
}

TEST_F(MapScript, ShortMissingOrBadMapDataReadsAsRowZero) {
    // 25 cells and a half; rows outside 0-199 read as row 0.
    std::string bytes = MapData({9, 199, 200, -1, 5}) + MapData(std::vector<int32_t>(20, 3)) + "\x07\x00";
    // What follows the 25 whole entries is too short for another, so cell 25 reads as 0 and not as
    // 7.
    WriteBytes(stageDir + "/short.dat", bytes, true);
    Stage().cellRows[50][50] = 4;
    Run({"LoadMapData(short.dat)"});
    const auto& rows = Stage().cellRows;
    EXPECT_EQ(rows[0][0], 9);
    // 199 is the last valid row and is kept; 200 and -1 in the next two cells become 0.
    EXPECT_EQ(rows[0][1], 199);
    EXPECT_EQ(rows[0][2], 0);
    EXPECT_EQ(rows[0][3], 0);
    EXPECT_EQ(rows[0][4], 5);
    EXPECT_EQ(rows[0][24], 3);
    EXPECT_EQ(rows[0][25], 0);
    EXPECT_EQ(rows[50][50], 0);
    // A map data file that is absent clears the grid too, and does so without a message.
    Stage().cellRows[99][99] = 6;
    Run({"LoadMapData(absent.dat)"});
    EXPECT_EQ(Stage().cellRows[99][99], 0);
    // A longer file is read to its 40,000th byte only.
    std::vector<int32_t> many(10001, 2);
    // 10,001 entries are 40,004 bytes, one entry more than the 100 x 100 grid holds.
    WriteBytes(stageDir + "/long.dat", MapData(many), true);
    Run({"LoadMapData(long.dat)"});
    EXPECT_EQ(Stage().cellRows[99][99], 2);
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
} // namespace worldtest
