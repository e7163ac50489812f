// Writing a stage folder.
#include "tools/datagen/stages/stage_builder.h"

#include "tools/datagen/scrambled_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datagen::stages {

namespace {

// Collects the parts of one stage in memory and writes them out as a folder of scrambled files.
// The Add methods store textures, pieces, kinds and rows and return their positions, which serve
// as the numbers in the script; SetCell then assigns a row to each map cell. Write comes last: it
// saves the images and meshes, and derives the map data, the script and the select picture from
// the same lists. Since the numbers are list positions, the order of the Add calls decides them.
std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", double(v));
    std::string s = b;
    // There are always two decimals, so the trimming stops at the point at the latest: 10.50
    // becomes 10.5, and 10.00 becomes 10 rather than 1.
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// A small quad per palette material, so every material has its subset.
XMesh PaletteMesh(const std::vector<XMaterial>& palette) {
    MeshBuilder b(palette);
    // Quad i uses material i, which keeps the order of material.x equal to the indices from
    // AddPaletteMaterial.
    for (size_t i = 0; i < palette.size(); ++i)
        b.Floor(float(i), 0, float(i) + 1, 1, 0, 1, int(i));
    return b.Finish("Palette");
}

} // namespace

bool WriteScrambledPng(const std::string& path, const Image& image) {
    const std::vector<uint8_t> png = PngBytes(image.width(), image.height(), image.Argb());
    return WriteScrambledFile(path, png.data(), png.size());
}

// Leaves the destroyed meshes unset. A caller that has them fills them in afterwards; otherwise
// Script writes NULL and Write skips their files.
BuildingMeshes Building(const MeshBuilder& standing, const MeshBuilder& hit, float halfWidth, float halfDepth,
                        float height, Rgb roof) {
    BuildingMeshes out;
    out.standing = standing.Finish();
    out.standingHit = hit.Finish();
    out.halfWidth = halfWidth;
    out.halfDepth = halfDepth;
    out.height = height;
    out.roof = roof;
    return out;
}

// Every cell starts at row 0, so the first row added is what unset cells show.
StageBuilder::StageBuilder(std::string folder) : folder_(std::move(folder)), cells_(kCells * kCells, 0) {}

std::string StageBuilder::Texture(const std::string& file, const std::function<Image()>& make) {
    // make runs only for a new name and before this returns, so it may capture the caller's
    // locals. For a known name it is ignored.
    if (textures_.find(file) == textures_.end())
        textures_.emplace(file, make());
    return folder_ + "/" + file;
}

XMaterial StageBuilder::Textured(const std::string& file, const std::function<Image()>& make, float specular,
                                 float power, float emissive) {
    return XMaterial{
        1, 1, 1, 1, power, {specular, specular, specular}, {emissive, emissive, emissive}, Texture(file, make)};
}

int StageBuilder::AddPaletteMaterial(XMaterial material) {
    palette_.push_back(std::move(material));
    return int(palette_.size()) - 1;
}

MeshBuilder StageBuilder::NewPiece() const {
    std::vector<XMaterial> plain;
    // Pieces keep the number, order and power of the palette materials but not their textures or
    // specular, which are written once in material.x.
    for (const XMaterial& m : palette_)
        plain.push_back(XMaterial{1, 1, 1, 1, m.power, {0, 0, 0}, {0, 0, 0}, ""});
    return MeshBuilder(std::move(plain));
}

// The name becomes the file name. It must be unique and must not be material, sky, water or hit,
// since Write saves the pieces after those and would replace them.
int StageBuilder::AddPiece(const std::string& name, const XMesh& draw, const std::optional<XMesh>& hit,
                           std::vector<PlanRect> plan) {
    pieces_.push_back({name, draw, hit, std::move(plan)});
    return int(pieces_.size()) - 1;
}

int StageBuilder::AddKind(const std::string& name, BuildingMeshes meshes) {
    kinds_.push_back({name, std::move(meshes)});
    return int(kinds_.size()) - 1;
}

int StageBuilder::AddRow(Row row) {
    rows_.push_back(std::move(row));
    return int(rows_.size()) - 1;
}

void StageBuilder::SetCell(int x, int z, int row) {
    // Stored row by row along x, so x = 3, z = 2 is entry 2 * kCells + 3. Both must lie from 0 to
    // kCells - 1.
    cells_[size_t(z) * kCells + size_t(x)] = row;
}

void StageBuilder::SetSky(const XMesh& sky, int r, int g, int b) {
    sky_ = sky;
    skyColour_[0] = r;
    skyColour_[1] = g;
    skyColour_[2] = b;
}

void StageBuilder::SetLight(int r, int g, int b) {
    light_[0] = r;
    light_[1] = g;
    light_[2] = b;
}

void StageBuilder::SetWater(const XMesh& water) {
    water_ = water;
}

void StageBuilder::SetHitMesh(const XMesh& hit) {
    hit_ = hit;
}

void StageBuilder::SetMusic(std::vector<std::string> names) {
    music_ = std::move(names);
}

// unitsAcross is the world width of the 640-pixel picture and must not be 0, because SelectPicture
// divides by the scale it gives.
void StageBuilder::SetPictureView(float centreX, float centreZ, float unitsAcross) {
    viewX_ = centreX;
    viewZ_ = centreZ;
    viewUnits_ = unitsAcross;
}

std::string StageBuilder::Script() const {
    std::vector<std::string> l;
    l.push_back("' " + title_);
    l.push_back("' map data, whole-map collision, water and sky");
    l.push_back("LoadMapData(map.dat)");
    l.push_back("LoadHitXFile(hit.x)");
    l.push_back("LoadWaterXFile(water.x)");
    l.push_back("LoadSkyXFile(sky.x, " + std::to_string(skyColour_[0]) + ", " + std::to_string(skyColour_[1]) + ", " +
                std::to_string(skyColour_[2]) + ")");
    for (size_t i = 0; i < music_.size(); ++i)
        l.push_back("BgmFileName(" + std::to_string(i) + ", " + music_[i] + ")");
    l.push_back("SetLightColor(" + std::to_string(light_[0]) + ", " + std::to_string(light_[1]) + ", " +
                std::to_string(light_[2]) + ")");
    l.push_back("LoadMaterialXFile(material.x)");
    l.push_back("");
    l.push_back("' buildings: standing, its collision, destroyed, its collision");
    for (size_t k = 0; k < kinds_.size(); ++k) {
        const Kind& kind = kinds_[k];
        const std::string d = kind.meshes.destroyed ? kind.name + "_c.x" : "NULL";
        const std::string dh = kind.meshes.destroyedHit ? kind.name + "_d.x" : "NULL";
        l.push_back("LoadBuildingXFile(" + std::to_string(k) + ", " + kind.name + "_a.x, " + kind.name + "_b.x, " + d +
                    ", " + dh + ")");
    }
    l.push_back("");
    l.push_back("' map pieces: drawn, collision");
    for (size_t p = 0; p < pieces_.size(); ++p) {
        const Piece& piece = pieces_[p];
        l.push_back("LoadMapXFile(" + std::to_string(p) + ", " + piece.name + ".x, " +
                    (piece.hit ? piece.name + "_hit.x" : std::string("NULL")) + ")");
    }
    l.push_back("");
    l.push_back("' cell templates");
    for (size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        // A row with no piece or one uses the short command, with -1 for none. City rows have two
        // pieces and take the long form.
        if (row.pieces.size() <= 1) {
            l.push_back("MapSetting(" + std::to_string(r) + ", " +
                        std::to_string(row.pieces.empty() ? -1 : row.pieces[0]) + ", " + Num(row.water) + ")");
        } else {
            std::string s = "MapSettingEx(" + std::to_string(r);
            // The long form has a fixed number of slots: unused ones are filled with -1, and
            // pieces beyond kPiecesPerRow are not written.
            for (int i = 0; i < kPiecesPerRow; ++i)
                s += ", " + std::to_string(i < int(row.pieces.size()) ? row.pieces[size_t(i)] : -1);
            l.push_back(s + ", " + Num(row.water) + ")");
        }
        // Placements beyond kPlacementsPerRow are left out of the script, though SelectPicture
        // still draws them.
        for (size_t k = 0; k < row.placements.size() && k < kPlacementsPerRow; ++k) {
            const Placement& p = row.placements[k];
            l.push_back("SetBuilding(" + std::to_string(r) + ", " + std::to_string(k) + ", " + std::to_string(p.kind) +
                        ", " + std::to_string(p.hitPoints) + ", " + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + ")");
        }
    }
    std::string text;
    for (const std::string& line : l)
        text += line + "\r\n";
    return text;
}

std::vector<uint8_t> StageBuilder::MapData() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(cells_.size() * 4);
    for (int row : cells_) {
        const uint32_t u = uint32_t(row);
        // Four bytes per cell, lowest first, on any machine: row 258 becomes 2, 1, 0, 0.
        bytes.insert(bytes.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    return bytes;
}

// Needs at least one row, as unset cells refer to row 0, and placements whose kind exists.
Image StageBuilder::SelectPicture() const {
    constexpr int kW = 640, kH = 480;
    Image img(kW, kH, Hex(0x101418));
    const float unitsPerPixel = viewUnits_ / float(kW);
    // Takes the centre of the pixel and turns z round, so that +z points up in the picture.
    auto world = [&](int px, int py, float* x, float* z) {
        *x = viewX_ + (float(px) + 0.5f - kW / 2.0f) * unitsPerPixel;
        *z = viewZ_ - (float(py) + 0.5f - kH / 2.0f) * unitsPerPixel;
    };
    // Ground and water.
    for (int py = 0; py < kH; ++py) {
        for (int px = 0; px < kW; ++px) {
            float x = 0, z = 0;
            world(px, py, &x, &z);
            // floor sends -0.2 to cell -1, which is skipped; a plain cast would give 0 and smear
            // the edge cells outwards.
            const int cx = int(std::floor(x / kCell)), cz = int(std::floor(z / kCell));
            if (cx < 0 || cz < 0 || cx >= kCells || cz >= kCells)
                continue;
            const Row& row = rows_[size_t(CellRow(cx, cz))];
            const float lx = x - float(cx) * kCell, lz = z - float(cz) * kCell;
            Rgb c = Hex(0x202428);
            // The last rectangle that contains the point wins, so the order of pieces and of their
            // plans is the order of painting.
            for (int p : row.pieces) {
                if (p < 0 || p >= int(pieces_.size()))
                    continue;
                for (const PlanRect& r : pieces_[size_t(p)].plan) {
                    if (lx >= r.x0 && lx < r.x1 && lz >= r.z0 && lz < r.z1)
                        c = r.colour;
                }
            }
            img.Set(px, py, c);
        }
    }
    // Buildings: a shadow toward the light, then the roofs shaded by height.
    for (int pass = 0; pass < 2; ++pass) {
        for (int cz = 0; cz < kCells; ++cz) {
            for (int cx = 0; cx < kCells; ++cx) {
                const float ox = float(cx) * kCell, oz = float(cz) * kCell;
                // The view reaches only half of viewUnits_ from its centre, so this leaves a
                // margin for shadows and for cells partly in view.
                if (std::fabs(ox + 15 - viewX_) > viewUnits_ || std::fabs(oz + 15 - viewZ_) > viewUnits_)
                    continue;
                for (const Placement& p : rows_[size_t(CellRow(cx, cz))].placements) {
                    const BuildingMeshes& m = kinds_[size_t(p.kind)].meshes;
                    // A height of 14 moves the shadow 4.9 units to the right and down.
                    const float shift = pass == 0 ? m.height * 0.35f : 0;
                    const float x0 = ox + p.x - m.halfWidth + shift, x1 = ox + p.x + m.halfWidth + shift;
                    const float z0 = oz + p.z - m.halfDepth - shift, z1 = oz + p.z + m.halfDepth - shift;
                    const int px0 = int((x0 - viewX_) / unitsPerPixel + kW / 2.0f);
                    const int px1 = int((x1 - viewX_) / unitsPerPixel + kW / 2.0f);
                    const int py0 = int(kH / 2.0f - (z1 - viewZ_) / unitsPerPixel);
                    const int py1 = int(kH / 2.0f - (z0 - viewZ_) / unitsPerPixel);
                    for (int py = std::max(0, py0); py <= std::min(kH - 1, py1); ++py) {
                        for (int px = std::max(0, px0); px <= std::min(kW - 1, px1); ++px) {
                            if (pass == 0) {
                                img.Set(px, py, Scale(img.Get(px, py), 0.6f));
                            } else {
                                // Taller roofs are brighter: a height of 14 gives 0.96, and from
                                // about 16.7 the factor stays at 1.
                                const float lift = std::min(1.0f, 0.75f + m.height * 0.015f);
                                // Compares with the unclamped bounds, so a roof cut off by the
                                // picture's border gets no false outline there.
                                const bool edge = px == px0 || px == px1 || py == py0 || py == py1;
                                img.Set(px, py, Scale(m.roof, edge ? lift * 0.7f : lift));
                            }
                        }
                    }
                }
            }
        }
    }
    // A thin frame.
    for (int x = 0; x < kW; ++x) {
        img.Set(x, 0, Hex(0xC0C8D0));
        img.Set(x, kH - 1, Hex(0xC0C8D0));
    }
    for (int y = 0; y < kH; ++y) {
        img.Set(0, y, Hex(0xC0C8D0));
        img.Set(kW - 1, y, Hex(0xC0C8D0));
    }
    return img;
}

bool StageBuilder::WriteMesh(const std::string& gameDir, const std::string& file, const XMesh& mesh) const {
    const std::vector<uint8_t> bytes = XBinary(mesh);
    return WriteScrambledFile(gameDir + "/" + folder_ + "/" + file, bytes.data(), bytes.size());
}

bool StageBuilder::Write(const std::string& gameDir) const {
    const std::string dir = gameDir + "/" + folder_ + "/";
    // Each call below stands before && ok, so the remaining files are still written after a
    // failure and the result only reports it.
    bool ok = true;
    for (const auto& [file, image] : textures_)
        ok = WriteScrambledPng(dir + file, image) && ok;
    ok = WriteMesh(gameDir, "material.x", PaletteMesh(palette_)) && ok;
    ok = WriteMesh(gameDir, "sky.x", sky_) && ok;
    ok = WriteMesh(gameDir, "water.x", water_) && ok;
    ok = WriteMesh(gameDir, "hit.x", hit_) && ok;
    for (const Piece& p : pieces_) {
        ok = WriteMesh(gameDir, p.name + ".x", p.draw) && ok;
        if (p.hit)
            ok = WriteMesh(gameDir, p.name + "_hit.x", *p.hit) && ok;
    }
    for (const Kind& k : kinds_) {
        ok = WriteMesh(gameDir, k.name + "_a.x", k.meshes.standing) && ok;
        ok = WriteMesh(gameDir, k.name + "_b.x", k.meshes.standingHit) && ok;
        if (k.meshes.destroyed)
            ok = WriteMesh(gameDir, k.name + "_c.x", *k.meshes.destroyed) && ok;
        if (k.meshes.destroyedHit)
            ok = WriteMesh(gameDir, k.name + "_d.x", *k.meshes.destroyedHit) && ok;
    }
    const std::vector<uint8_t> map = MapData();
    ok = WriteScrambledFile(dir + "map.dat", map.data(), map.size()) && ok;
    ok = WriteScrambledFile(dir + "Script.spt", Script()) && ok;
    ok = WriteScrambledPng(dir + "SelectImage.png", SelectPicture()) && ok;
    return ok;
}

} // namespace datagen::stages
