// Collects one stage (pictures, the material palette of the map pieces, pieces, building kinds, cell templates
// and the cell map) and writes its folder: meshes, pictures, the map data, the map script and the select picture.
#pragma once

#include "tools/datagen/stages/stage_image.h"
#include "tools/datagen/stages/stage_mesh.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace datagen::stages {

constexpr int kCells = 100;
constexpr float kCell = 30.0f;
constexpr int kPiecesPerRow = 10;
constexpr int kPlacementsPerRow = 50;
constexpr float kDry = -10000.0f;

// A coloured rectangle of the map picture, in cell coordinates (0 to 30).
struct PlanRect {
    float x0, z0, x1, z1;
    Rgb colour;
};

struct Placement {
    int kind = 0;
    int hitPoints = 0;
    float x = 0, y = 0, z = 0;
};

struct Row {
    std::vector<int> pieces; // up to 10
    float water = kDry;
    std::vector<Placement> placements;
};

struct BuildingMeshes {
    XMesh standing;
    XMesh standingHit;
    std::optional<XMesh> destroyed;
    std::optional<XMesh> destroyedHit;
    // Map picture: footprint half sizes, height and roof colour.
    float halfWidth = 1, halfDepth = 1, height = 1;
    Rgb roof;
};

// A building standing as built, its hit mesh and its footprint on the map picture; no destroyed form yet.
BuildingMeshes Building(const MeshBuilder& standing, const MeshBuilder& hit, float halfWidth, float halfDepth,
                        float height, Rgb roof);

class StageBuilder {
public:
    explicit StageBuilder(std::string folder);

    const std::string& folder() const { return folder_; }
    // The picture under the stage folder; returns the name meshes refer to it by (relative to the start folder).
    std::string Texture(const std::string& file, const std::function<Image()>& make);
    // An X material showing a picture of the folder.
    XMaterial Textured(const std::string& file, const std::function<Image()>& make, float specular = 0.1f,
                       float power = 8, float emissive = 0);

    // The palette the map pieces are drawn with; pieces index it by material number.
    int AddPaletteMaterial(XMaterial material);
    // A builder whose materials match the palette (the pieces carry no textures of their own).
    MeshBuilder NewPiece() const;

    // Pieces and building kinds return their index. A piece without a collision mesh names "NULL".
    int AddPiece(const std::string& name, const XMesh& draw, const std::optional<XMesh>& hit,
                 std::vector<PlanRect> plan);
    int AddKind(const std::string& name, BuildingMeshes meshes);
    int AddRow(Row row);
    void SetCell(int x, int z, int row);
    int CellRow(int x, int z) const { return cells_[size_t(z) * kCells + size_t(x)]; }
    const Row& RowAt(int index) const { return rows_[size_t(index)]; }

    void SetSky(const XMesh& sky, int r, int g, int b);
    void SetLight(int r, int g, int b);
    void SetWater(const XMesh& water);
    void SetHitMesh(const XMesh& hit);
    void SetMusic(std::vector<std::string> names);
    void SetTitle(std::string title) { title_ = std::move(title); }
    // The select picture shows this square of the map (world units), centred on (x, z).
    void SetPictureView(float centreX, float centreZ, float unitsAcross);

    bool Write(const std::string& gameDir) const;

private:
    bool WriteMesh(const std::string& gameDir, const std::string& file, const XMesh& mesh) const;
    std::string Script() const;
    std::vector<uint8_t> MapData() const;
    Image SelectPicture() const;

    std::string folder_;
    std::string title_;
    std::map<std::string, Image> textures_;
    std::vector<XMaterial> palette_;
    struct Piece {
        std::string name;
        XMesh draw;
        std::optional<XMesh> hit;
        std::vector<PlanRect> plan;
    };
    std::vector<Piece> pieces_;
    struct Kind {
        std::string name;
        BuildingMeshes meshes;
    };
    std::vector<Kind> kinds_;
    std::vector<Row> rows_;
    std::vector<int> cells_;
    XMesh sky_, water_, hit_;
    int skyColour_[3] = {};
    int light_[3] = {255, 255, 255};
    std::vector<std::string> music_;
    float viewX_ = 1500, viewZ_ = 1500, viewUnits_ = 900;
};

// Writes the scrambled picture into the stage's folder below gameDir.
bool WriteScrambledPng(const std::string& path, const Image& image);

} // namespace datagen::stages
