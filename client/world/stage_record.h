// The stage a map script fills: its meshes, colours, music names and the 200 cell templates ("rows") that the
// map data assigns to the 100 x 100 cells.
#pragma once

#include "client/engine/assets/mesh.h"
#include "client/engine/files/script_reader.h"

#include <cstdint>
#include <string>

constexpr int kMapCells = 100;        // cells along x and along z
constexpr float kCellSize = 30.0f;    // world units
constexpr float kMapCentre = 1500.0f; // the whole-map mesh's frame
constexpr int kMapRows = 200;         // cell templates
constexpr int kMapMeshSlots = 200;    // map pieces and building kinds
constexpr int kCellPieces = 10;       // map pieces per template and cell
constexpr int kRowPlacements = 50;    // buildings per template
constexpr int kBgmNames = 5;
constexpr int kBgmNameBytes = 50; // so at most 49 characters
constexpr float kNoWater = -10000.0f;
constexpr int kMapDataBytes = kMapCells * kMapCells * 4;
constexpr int kBuildingMeshStages = 4; // standing, its hit mesh, destroyed, its hit mesh

enum BuildingMeshStage { kBuildingStanding = 0, kBuildingStandingHit, kBuildingDestroyed, kBuildingDestroyedHit };

struct BuildingPlacement {
    int32_t kind = 0;
    int32_t hitPoints = 0;
    int32_t used = 0;
    float x = 0, y = 0, z = 0; // offset from the cell's origin
};

struct MapSettingRow {
    int32_t pieces[kCellPieces] = {};
    float waterHeight = kNoWater;
    BuildingPlacement placements[kRowPlacements];
};

class StageRecord {
public:
    StageRecord();
    ~StageRecord() = default;
    StageRecord(const StageRecord&) = delete;
    StageRecord& operator=(const StageRecord&) = delete;

    // Cell data, templates and music names back to empty; the meshes are kept.
    void Reset();
    // Runs the map script (returns 1). File names in it are relative to the script's folder. A script that
    // cannot be opened leaves the stage empty, with one message.
    int32_t LoadMapScript(const char* fileName, uint32_t key);
    void Release();

    ScriptReader reader;
    int32_t cellRows[kMapCells][kMapCells];
    float cellHeights[kMapCells][kMapCells];
    Mesh buildingMeshes[kBuildingMeshStages][kMapMeshSlots];
    Mesh pieceMeshes[kMapMeshSlots];
    Mesh pieceHitMeshes[kMapMeshSlots];
    Mesh materialMesh;
    Mesh waterMesh;
    Mesh hitMesh;
    Mesh skyMesh;
    uint32_t clearColour = 0;
    uint32_t lightColour = 0;
    MapSettingRow rows[kMapRows];
    char bgmNames[kBgmNames][kBgmNameBytes];

private:
    struct Keyword;
    static const Keyword kKeywords[];

    // Keyword actions; the reader stands on the first argument.
    void LoadMapData();
    void LoadHitXFile();
    void LoadWaterXFile();
    void LoadSkyXFile();
    void BgmFileName();
    void SetLightColor();
    void LoadMaterialXFile();
    void LoadBuildingXFile();
    void LoadMapXFile();
    void MapSettingEx();
    void MapSetting();
    void SetBuilding();

    // One line of the script; false at the end of the text or at an unknown keyword.
    bool RunStatement();
    void SkipPastChar();
    std::string StagePath(const char* name) const;
    // Loads a scrambled mesh of the stage folder into the slot (freed first); bounds and collision table too.
    bool LoadStageMesh(Mesh* mesh, const char* name, int32_t textureShift, bool withBounds);

    std::string folder_;
    uint32_t key_ = 0;
};

// The folder part of a file name (up to its last '/' or '\'), or "." when it has none.
std::string FolderOf(const char* fileName);
