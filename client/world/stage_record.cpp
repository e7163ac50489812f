// The stage record: reset, release, and the map script that fills it.
#include "client/world/stage_record.h"

#include "client/engine/app/app.h"
#include "client/engine/files/file_buffer.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/os/message_box.h"

#include <cstring>

namespace {

// 不明なスクリプト。読み込み中断
constexpr const char kUnknownKeyword[] = "\x95s\x96\xBE\x82\xC8\x83X\x83N\x83\x8A\x83v\x83g\x81"
                                         "B\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x92\x66";
// マップスクリプトを開けません:
constexpr const char kCannotOpen[] = "\x83}\x83\x62\x83v\x83X\x83N\x83\x8A\x83v\x83g\x82\xF0\x8A"
                                     "J\x82\xAF\x82\xDC\x82\xB9\x82\xF1: ";
// In a script this word stands for a mesh slot that is to stay empty; the comparison is exact,
// capitals included.
constexpr const char kNullName[] = "NULL";

bool InRange(int32_t v, int32_t count) {
    return v >= 0 && v < count;
}

// The alpha is always full and each part keeps only its low byte: 255, 128, 0 gives 0xFFFF8000,
// and 256 wraps to 0.
uint32_t Argb(int32_t r, int32_t g, int32_t b) {
    return 0xFF000000u + (uint32_t(r) & 0xFF) * 65536u + (uint32_t(g) & 0xFF) * 256u + (uint32_t(b) & 0xFF);
}

} // namespace

// An action starts with the cursor just past the character that follows the keyword, and should
// stop in front of the closing one, which RunStatement skips.
struct StageRecord::Keyword {
    const char* word;
    void (StageRecord::*action)();
};

// Tested in this order, each for exactly its own length: the longer MapSettingEx before MapSetting.
const StageRecord::Keyword StageRecord::kKeywords[] = {
    {"LoadMapData", &StageRecord::LoadMapData},
    {"LoadHitXFile", &StageRecord::LoadHitXFile},
    {"LoadWaterXFile", &StageRecord::LoadWaterXFile},
    {"LoadSkyXFile", &StageRecord::LoadSkyXFile},
    {"BgmFileName", &StageRecord::BgmFileName},
    {"SetLightColor", &StageRecord::SetLightColor},
    {"LoadMaterialXFile", &StageRecord::LoadMaterialXFile},
    {"LoadBuildingXFile", &StageRecord::LoadBuildingXFile},
    {"LoadMapXFile", &StageRecord::LoadMapXFile},
    {"MapSettingEx", &StageRecord::MapSettingEx},
    {"MapSetting", &StageRecord::MapSetting},
    {"SetBuilding", &StageRecord::SetBuilding},
};

// "data/map/a.txt" gives "data/map", and a bare "a.txt" or a null name gives ".", so StagePath can
// put a slash after it.
std::string FolderOf(const char* fileName) {
    const std::string name = fileName ? fileName : "";
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : name.substr(0, slash);
}

StageRecord::StageRecord() {
    Reset();
}

// Puts back the cells, rows and tune names only. Meshes and the two colours keep their values; the
// meshes are let go in Release.
void StageRecord::Reset() {
    std::memset(cellRows, 0, sizeof cellRows);
    std::memset(cellHeights, 0, sizeof cellHeights);
    for (MapSettingRow& row : rows) {
        for (int32_t& p : row.pieces)
            p = -1;
        row.waterHeight = kNoWater;
        for (BuildingPlacement& placement : row.placements)
            placement = BuildingPlacement{};
    }
    std::memset(bgmNames, 0, sizeof bgmNames);
}

void StageRecord::Release() {
    for (auto& stage : buildingMeshes) {
        for (Mesh& m : stage)
            m.Release();
    }
    for (Mesh& m : pieceMeshes)
        m.Release();
    for (Mesh& m : pieceHitMeshes)
        m.Release();
    materialMesh.Release();
    waterMesh.Release();
    hitMesh.Release();
    skyMesh.Release();
}

// Does not call Reset, so what an earlier script set stays until a statement overwrites it. The
// result is 1 in both cases; a script that fails to open is reported only by the message box.
int32_t StageRecord::LoadMapScript(const char* fileName, uint32_t key) {
    // Folder and key are kept before any statement runs, because the load actions build their
    // paths from the one and LoadMapData unscrambles with the other.
    folder_ = FolderOf(fileName);
    key_ = key;
    if (!fileName || !reader.Open(fileName, key)) {
        plat::os::ShowMessageBox((std::string(kCannotOpen) + (fileName ? fileName : "")).c_str(), "");
        return 1;
    }
    while (RunStatement()) {
    }
    // The cursor points into the text, so it is cleared together with it.
    reader.text.reset();
    reader.cursor = nullptr;
    return 1;
}

// Handles one blank, one line end, one comment line or one whole statement per call. False ends
// the script, either at its terminator or at an unknown word; what ran before stays in force.
bool StageRecord::RunStatement() {
    // A reference, so the steps the actions make through the reader show here too.
    char*& c = reader.cursor;
    if (*c == '\0')
        return false;
    if (*c == '\t' || *c == ' ' || *c == ';') {
        ++c;
        return true;
    }
    // Only the pair counts as a line end; a lone one of the two ends up as an unknown keyword.
    if (c[0] == '\r' && c[1] == '\n') {
        c += 2;
        return true;
    }
    if (*c == '\'') {
        reader.NextLine();
        return true;
    }
    for (const Keyword& k : kKeywords) {
        // This is a prefix test, which is why the table order matters: if MapSetting came first,
        // it would match "MapSettingEx(", the skip below would swallow the E, and the numbers
        // would be read from "x(".
        const size_t n = std::strlen(k.word);
        if (std::strncmp(c, k.word, n) != 0)
            continue;
        c += n;
        reader.SkipBlanks();
        // Steps over the opening bracket without checking which character it is; the same goes for
        // the closing one below.
        SkipPastChar();
        (this->*k.action)();
        reader.SkipBlanks();
        SkipPastChar();
        return true;
    }
    plat::os::ShowMessageBox(kUnknownKeyword, "");
    return false;
}

// Never passes the terminator, so a script cut off inside a statement still ends at the next
// RunStatement.
void StageRecord::SkipPastChar() {
    if (*reader.cursor != '\0')
        ++reader.cursor;
}

std::string StageRecord::StagePath(const char* name) const {
    return folder_ + "/" + name;
}

bool StageRecord::LoadStageMesh(Mesh* mesh, const char* name, int32_t textureShift, bool withBounds) {
    // The old mesh goes first, so NULL or a failed load leaves the slot empty instead of showing
    // the previous stage's mesh.
    mesh->Release();
    if (std::strcmp(name, kNullName) == 0)
        return false;
    const std::string path = StagePath(name);
    // Mesh files use the fixed data key, not the key the script was opened with.
    if (!mesh->LoadScrambledXScaled(path.c_str(), textureShift, kDataFileKey, &GetGraphicsManager().textureManager))
        return false;
    if (withBounds) {
        mesh->ComputeBounds();
        mesh->BuildCollisionTriangles();
    }
    return true;
}

void StageRecord::LoadMapData() {
    char name[kScriptStringBytes];
    reader.ReadString(name);
    // A missing or short file reads as zeros past what it holds.
    std::memset(cellRows, 0, sizeof cellRows);
    FileBuffer file;
    if (!file.Load(StagePath(name)))
        return;
    file.Unscramble(key_);
    // Counts whole cells only and never more than the map holds: a file of 10 bytes gives 2 cells,
    // and its last 2 bytes are ignored.
    const int32_t cells = (file.size < kMapDataBytes ? file.size : kMapDataBytes) / 4;
    for (int32_t i = 0; i < cells; ++i) {
        const uint8_t* b = file.data.get() + size_t(i) * 4;
        // Built byte by byte, low byte first, so the result does not depend on the machine: 2C 01
        // 00 00 gives 300.
        const int32_t row = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        // The second index runs fastest. A number outside the rows, negative ones included,
        // becomes row 0, so each stored cell is a valid index into rows.
        cellRows[i / kMapCells][i % kMapCells] = InRange(row, kMapRows) ? row : 0;
    }
}

void StageRecord::LoadHitXFile() {
    char name[kScriptStringBytes];
    LoadStageMesh(&hitMesh, reader.ReadString(name), 0, true);
}

void StageRecord::LoadWaterXFile() {
    char name[kScriptStringBytes];
    LoadStageMesh(&waterMesh, reader.ReadString(name), GetApp().textureLevel, true);
}

void StageRecord::LoadSkyXFile() {
    char name[kScriptStringBytes];
    reader.ReadString(name);
    // One statement for each number, because C++ leaves the order of call arguments open; reading
    // them inside the Argb call could swap the colours.
    const int32_t r = reader.ReadInt();
    const int32_t g = reader.ReadInt();
    const int32_t b = reader.ReadInt();
    LoadStageMesh(&skyMesh, name, 0, false);
    // Set even when the sky mesh is NULL or fails to load.
    clearColour = Argb(r, g, b);
}

void StageRecord::BgmFileName() {
    const int32_t n = reader.ReadInt();
    char name[kScriptStringBytes];
    reader.ReadString(name);
    // A name that leaves no room for its terminator is dropped whole, not cut, and the slot keeps
    // its old name.
    if (!InRange(n, kBgmNames) || std::strlen(name) >= size_t(kBgmNameBytes))
        return;
    std::memcpy(bgmNames[n], name, std::strlen(name) + 1);
}

void StageRecord::SetLightColor() {
    const int32_t r = reader.ReadInt();
    const int32_t g = reader.ReadInt();
    const int32_t b = reader.ReadInt();
    lightColour = Argb(r, g, b);
}

void StageRecord::LoadMaterialXFile() {
    char name[kScriptStringBytes];
    LoadStageMesh(&materialMesh, reader.ReadString(name), GetApp().textureLevel, false);
}

void StageRecord::LoadBuildingXFile() {
    const int32_t n = reader.ReadInt();
    char names[kBuildingMeshStages][kScriptStringBytes];
    for (auto& name : names)
        reader.ReadString(name);
    // Checked only after all the names are read. Returning earlier would leave the cursor inside
    // the statement, and the rest would be taken for an unknown keyword and stop the script. The
    // other indexed actions keep the same order.
    if (!InRange(n, kMapMeshSlots))
        return;
    const int32_t level = GetApp().textureLevel;
    // One entry per name, in script order: the first and third meshes follow the texture level
    // setting, the second and fourth always use -1.
    const int32_t shifts[kBuildingMeshStages] = {level, -1, level, -1};
    for (int s = 0; s < kBuildingMeshStages; ++s)
        LoadStageMesh(&buildingMeshes[s][n], names[s], shifts[s], true);
}

void StageRecord::LoadMapXFile() {
    const int32_t n = reader.ReadInt();
    char draw[kScriptStringBytes];
    char collision[kScriptStringBytes];
    reader.ReadString(draw);
    reader.ReadString(collision);
    if (!InRange(n, kMapMeshSlots))
        return;
    // Both meshes go under the same number, so a piece and its collision shape are found by one
    // index.
    LoadStageMesh(&pieceMeshes[n], draw, -1, true);
    LoadStageMesh(&pieceHitMeshes[n], collision, -1, true);
}

void StageRecord::MapSettingEx() {
    const int32_t n = reader.ReadInt();
    // Read into a local array first, so a row number out of range changes nothing.
    int32_t pieces[kCellPieces];
    for (int32_t& p : pieces)
        p = reader.ReadInt();
    const float water = reader.ReadFloat();
    if (!InRange(n, kMapRows))
        return;
    std::memcpy(rows[n].pieces, pieces, sizeof pieces);
    rows[n].waterHeight = water;
}

void StageRecord::MapSetting() {
    const int32_t n = reader.ReadInt();
    const int32_t piece = reader.ReadInt();
    const float water = reader.ReadFloat();
    if (!InRange(n, kMapRows))
        return;
    // Only the first piece is set; the others keep what an earlier MapSettingEx gave them, or -1
    // after Reset.
    rows[n].pieces[0] = piece;
    rows[n].waterHeight = water;
}

void StageRecord::SetBuilding() {
    const int32_t n = reader.ReadInt();
    const int32_t k = reader.ReadInt();
    const int32_t kind = reader.ReadInt();
    const int32_t hitPoints = reader.ReadInt();
    const float x = reader.ReadFloat();
    const float y = reader.ReadFloat();
    const float z = reader.ReadFloat();
    // One bad index drops the whole placement. A valid one replaces whatever stood in that place
    // of the row, so the last statement for a place wins.
    if (!InRange(n, kMapRows) || !InRange(k, kRowPlacements) || !InRange(kind, kMapMeshSlots))
        return;
    rows[n].placements[k] = BuildingPlacement{kind, hitPoints, 1, x, y, z};
}
