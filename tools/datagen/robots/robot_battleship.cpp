// The two battleship folders: a flying hull with a flat deck, main and secondary turrets whose guns carry the
// muzzles of the sixteen weapon points, missile cells, stern engines and a bridge whose radar turns.
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/text.h"
#include "tools/datagen/data_writer.h"
#include "tools/datagen/robots/robot_ani_file.h"
#include "tools/datagen/robots/robot_body.h"
#include "tools/datagen/robots/robot_extras.h"
#include "tools/datagen/robots/robot_motion.h"
#include "tools/datagen/robots/robot_palette.h"
#include "tools/datagen/scrambled_file.h"

#include <cstdio>

namespace robots {

namespace {

using namespace plat::math;

constexpr float kPi = 3.14159265f;

// WriteShips fills these by position, so a field that is added or moved must be changed in both of
// its entries as well. Ship keeps a reference to one, which has to outlive the Ship.
struct ShipDesign {
    const char* folder;
    const char* name; // UTF-8
    unsigned seed;
    Colour hull, deck, stripe, metal;
    int hp, score, restBody, engine, weapons;
    bool rearTurret; // a third main turret facing aft
};

// One turret: where it stands, how it turns, and how many barrels its gun carries.
struct TurretDef {
    Vec3 at;
    float size; // 1 main, smaller for the secondary and anti-air mounts
    int barrels;
    float yawStep, pitchStep;
    bool aft;
};

// Builds one battleship into the caller's skeleton and collects the script lines that go with it.
// Fittings become nodes under a deck section, the stern or the bridge, and the methods that add
// turrets, launchers and engines put the node's name into a script line at the same time, so mesh
// files and script agree. WriteShip calls Build once, then reads the skeleton and the three line
// lists.
class Ship {
public:
    Ship(const ShipDesign& d, Skeleton* s) : d_(d), s_(*s) {}

    // The palette goes in first because body.x names node 0 as its parent. The sections come
    // before the fittings: Turrets, Missiles and Engines hang their nodes from fore_, aft_ and
    // stern_, which are 0 until set here.
    void Build() {
        Joint palette;
        palette.name = "palette.x";
        palette.role = Role::kPalette;
        s_.Add(palette);
        body_ = Add("body.x", 0, {0, 0, 0}, Role::kFixed, Hull());
        // A node holds at most ten children: the fittings hang from sections of the hull.
        PartMesh bow, aft, stern;
        bow.Append(Cylinder(6, 0.08f, 3.0f, kMetal, kMetal), AlongY({0, 3.5f, 19.5f}));
        bow.Append(Box(0.9f, 0.5f, 0.04f, kTrim, kTrim), MatrixTranslation(0.45f, 4.7f, 19.5f));
        aft.Append(Cylinder(6, 0.15f, 3.5f, kMetal, kMetal), Place({0, 3.4f, -19}, -60, 0, 0));
        aft.Append(Block(1.2f, 1.0f, 1.6f, 0.1f, 0.05f, kSecond, kSecond), MatrixTranslation(0, 2.5f, -19.5f));
        stern.Append(Block(7.0f, 3.6f, 0.6f, 0.4f, 0.1f, kFrame, kFrame), MatrixTranslation(0, -0.6f, -21.9f));
        // All three sections sit at the hull's origin, so whatever hangs from them is placed in
        // plain ship coordinates.
        fore_ = Add("DeckFore.x", body_, {0, 0, 0}, Role::kFixed, bow);
        aft_ = Add("DeckAft.x", body_, {0, 0, 0}, Role::kFixed, aft);
        stern_ = Add("Stern.x", body_, {0, 0, 0}, Role::kFixed, stern);
        Bridge();
        Turrets();
        Missiles();
        Engines();
    }

    // Filled while the nodes are added and copied into Script.spt by WriteShip; empty before
    // Build.
    std::vector<std::string> turretLines, pointLines, burnerLines;

private:
    int Add(const std::string& name, int parent, const Vec3& at, Role role, PartMesh mesh,
            const Matrix& orient = MatrixIdentity()) {
        Joint j;
        j.name = name;
        j.parent = parent;
        j.offset = at;
        j.role = role;
        j.orient = orient;
        j.mesh = std::move(mesh);
        return s_.Add(std::move(j));
    }

    void Point(int index, const std::string& part) {
        pointLines.push_back("WEAPONPOINT(" + std::to_string(index) + "," + part + ",DOWN)");
    }

    // The hull: a long trapezoid section with a flat deck at y 2 and a pointed bow, keel fins and armour belts.
    PartMesh Hull() const {
        PartMesh m;
        // The outline is 5 high about its middle and lowered by 0.5, which puts the deck at 2.5 -
        // 0.5 = 2, the height the foremost turret stands at. HitHull repeats these stations;
        // change both together or the hit shape leaves the visible hull.
        m.Append(Loft(TrapezoidOutline(5.0f, 9.0f, 5.0f),
                      {{-22, 0.78f, 0.85f, 0, 0.3f},
                       {-18, 1, 1},
                       {13, 1, 1},
                       {19, 0.55f, 1, 0, 0.1f},
                       {23, 0.04f, 0.9f, 0, 0.3f}},
                      kMain, kMain),
                 MatrixTranslation(0, -0.5f, 0));
        // Deck planking and the belt along each side.
        m.Append(Box(8.6f, 0.12f, 30, kSecond, kSecond), MatrixTranslation(0, 2.05f, -2));
        for (float side : {-1.0f, 1.0f}) {
            // The sides lean out from 2.5 to 4.5 over a height of 5, and atan(2 / 5) is 21.8
            // degrees, so the belt lies flat along them.
            m.Append(Box(0.2f, 0.7f, 34, kTrim, kTrim), Place({side * 4.1f, 0.6f, -1}, 0, 0, side * -21.8f));
            m.Append(Taper(0.25f, 2.2f, 9, 1, 0.4f, 0, -0.6f, 0, kFrame, kFrame),
                     Place({side * 1.8f, -3.6f, -6}, 0, 0, side * 20));
        }
        m.Append(Taper(0.4f, 2.8f, 26, 1, 0.5f, 0, 0.6f, 0, kFrame, kFrame), MatrixTranslation(0, -3.6f, 0));
        return m;
    }

    void Bridge() {
        PartMesh tower;
        tower.Append(Block(5.0f, 1.6f, 6.5f, 0.3f, 0.15f, kMain, kMain), MatrixTranslation(0, 2.8f, -4));
        tower.Append(Block(3.6f, 1.5f, 4.6f, 0.25f, 0.1f, kMain, kMain), MatrixTranslation(0, 4.3f, -4.3f));
        tower.Append(Block(2.6f, 1.4f, 3.0f, 0.2f, 0.1f, kMain, kMain), MatrixTranslation(0, 5.7f, -4.0f));
        tower.Append(Box(2.7f, 0.35f, 3.1f, kEye, kEye), MatrixTranslation(0, 5.9f, -4.0f));
        tower.Append(Taper(2.2f, 1.0f, 2.4f, 0.7f, 0.7f, 0, 0, 0.2f, kSecond, kSecond),
                     MatrixTranslation(0, 6.9f, -4.2f));
        // The mast is 4 long about y 8.8, so it ends at 10.8, just above the radar joint at 10.6.
        tower.Append(Cylinder(8, 0.12f, 4.0f, kMetal, kMetal), AlongY({0, 8.8f, -4.6f}));
        // The funnel behind the bridge.
        tower.Append(Loft(ChamferOutline(1.6f, 2.4f, 0.5f), {{2.0f, 1.1f, 1.1f}, {5.6f, 0.9f, 0.9f}}, kSecond, kFrame),
                     Place({0, 0, -9}, -90, 0, 0));
        const int bridge = Add("Bridge.x", body_, {0, 0, 0}, Role::kFixed, tower);
        PartMesh radar;
        radar.Append(Box(1.6f, 0.5f, 0.08f, kMetal, kMetal), MatrixTranslation(0, 0.25f, 0));
        radar.Append(Cylinder(6, 0.08f, 0.3f, kFrame, kFrame), AlongY({0, 0, 0}));
        // The radar turns with the head angle of the pose.
        Add("Radar.x", bridge, {0, 10.6f, -4.6f}, Role::kHead, radar);
    }

    // Every measure but the roof plate's thickness grows with size, so one shape serves all
    // mounts. It is authored looking along +z; Turrets turns it for aft mounts.
    PartMesh TurretMesh(const TurretDef& t) const {
        PartMesh m;
        const float s = t.size;
        m.Append(Cylinder(12, 1.5f * s, 0.5f * s, kFrame, kFrame, true), AlongY({0, 0.2f * s, 0}));
        m.Append(Loft(TrapezoidOutline(3.0f * s, 2.4f * s, 1.3f * s),
                      {{-1.8f * s, 1, 1}, {1.2f * s, 1, 1}, {1.9f * s, 0.85f, 0.7f, 0, -0.2f * s}}, kMain, kMain),
                 MatrixTranslation(0, 1.0f * s, 0));
        m.Append(Box(2.2f * s, 0.12f, 2.0f * s, kSecond, kSecond), MatrixTranslation(0, 1.7f * s, -0.3f * s));
        return m;
    }

    // Adds one muzzle position per barrel to muzzles, in the gun's own forward-looking axes. The
    // caller has to turn them along with the mesh.
    PartMesh GunMesh(const TurretDef& t, std::vector<Vec3>* muzzles) const {
        PartMesh m;
        const float s = t.size;
        const float len = 4.2f * s;
        m.Append(Box(2.0f * s, 0.7f * s, 0.6f * s, kFrame, kFrame), MatrixTranslation(0, 0, 0));
        for (int b = 0; b < t.barrels; ++b) {
            // Barrels are spread evenly about the middle, 0.7 apart at size 1: two stand at -0.35
            // and 0.35, three at -0.7, 0 and 0.7.
            const float x = t.barrels == 1 ? 0.0f : (float(b) - (t.barrels - 1) * 0.5f) * 0.7f * s;
            m.Append(Cone(10, 0.22f * s, 0.15f * s, len, kMetal, kFrame), AlongZ({x, 0, len * 0.5f}));
            m.Append(Cylinder(10, 0.2f * s, 0.3f * s, kFrame, kNozzle), AlongZ({x, 0, len}));
            // The collar is 0.3 long about the barrel's end, so its front face lies 0.15 further:
            // 4.2 + 0.15 = 4.35 at size 1.
            muzzles->push_back({x, 0, len + 0.15f * s});
        }
        return m;
    }

    void Turrets() {
        // The order is part of the data: it numbers the turret and gun nodes and decides which
        // entries of pointOrder their muzzles get. A mount put in the middle would shift the
        // weapon points of all that follow.
        std::vector<TurretDef> turrets = {
            {{0, 2.0f, 14.5f}, 1.0f, 2, 0.8f, 0.8f, false},   {{0, 3.1f, 8.0f}, 1.0f, 2, 0.8f, 0.8f, false},
            {{3.6f, 2.0f, 0.5f}, 0.6f, 1, 1.6f, 1.2f, false}, {{-3.6f, 2.0f, 0.5f}, 0.6f, 1, 1.6f, 1.2f, false},
            {{3.8f, 2.0f, 4.0f}, 0.4f, 2, 3.0f, 2.0f, false}, {{-3.8f, 2.0f, 4.0f}, 0.4f, 2, 3.0f, 2.0f, false},
            {{3.7f, 2.0f, -11}, 0.4f, 2, 3.0f, 2.0f, true},   {{-3.7f, 2.0f, -11}, 0.4f, 2, 3.0f, 2.0f, true},
        };
        if (d_.rearTurret)
            turrets.push_back({{0, 2.0f, -15.5f}, 0.85f, 3, 0.8f, 0.8f, true});
        // Weapon points: 0-3 the main guns, 4-5 the secondary guns, 6-13 the anti-air pairs (A: 8-11, B: 6, 7,
        // 12, 13), in the order the guns are listed.
        const int pointOrder[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 6, 7, 12, 13, 16, 17, 18};
        // Counts muzzles across all turrets. The eight fixed mounts have 2+2+1+1+2+2+2+2 = 14 and
        // the rear turret adds 3, which uses up the table's 17 entries exactly; a further barrel
        // needs a further entry.
        int next = 0;
        for (size_t i = 0; i < turrets.size(); ++i) {
            const TurretDef& t = turrets[i];
            const std::string tn = "Turret" + std::to_string(i + 1) + ".x";
            const std::string gn = "Gun" + std::to_string(i + 1) + ".x";
            // An aft mount looks backward at rest; its own axes turn with it.
            const Matrix facing = t.aft ? MatrixRotationY(kPi) : MatrixIdentity();
            // Mounts ahead of z 0 hang from the fore section, the others from the aft one. Mesh
            // and node get the same facing, since the mesh is kept in ship axes.
            const int turret =
                Add(tn, t.at.z > 0 ? fore_ : aft_, t.at, Role::kFixed, Turned(TurretMesh(t), facing), facing);
            std::vector<Vec3> muzzles;
            PartMesh gunMesh = GunMesh(t, &muzzles);
            // Offsets are in ship axes too, so an aft mount needs its gun position turned: at size
            // 0.4, {0, 0.44, 0.52} becomes {0, 0.44, -0.52}.
            const Vec3 gunAt = TransformCoord(Vec3{0, 1.1f * t.size, 1.3f * t.size}, facing);
            const int gun = Add(gn, turret, gunAt, Role::kFixed, Turned(gunMesh, facing), facing);
            for (const Vec3& mz : muzzles) {
                PartMesh ring;
                ring.Append(Cylinder(8, 0.24f * t.size, 0.1f, kFrame, kNozzle), AlongZ({0, 0, 0}));
                const std::string name = "Muzzle" + std::to_string(pointOrder[next]) + ".x";
                Add(name, gun, TransformCoord(mz, facing), Role::kFixed, Turned(ring, facing), facing);
                // The ship's controls fire sixteen points; further muzzles only turn with their turret.
                if (pointOrder[next] < 16)
                    Point(pointOrder[next], name);
                // Advances for unfired muzzles as well, to stay level with the muzzle count.
                ++next;
            }
            char line[200];
            // Yaw step, a value the aim ignores, pitch step, then the two limits of the gun's forward height: it
            // turns down while at least -0.15 and up while below 0.68, so it never passes 45 degrees.
            std::snprintf(line, sizeof line, "BATTERY_SETTING(%zu,%d,%s,%s,0,%s,%s,-0.15,0.68)", i,
                          t.size >= 1 ? 1 : (t.size > 0.5f ? 2 : 3), tn.c_str(), Num(t.yawStep).c_str(), gn.c_str(),
                          Num(t.pitchStep).c_str());
            turretLines.push_back(line);
        }
    }

    // A mesh authored in a turned node's own axes, placed in the ship's axes (joint meshes are kept in those).
    static PartMesh Turned(const PartMesh& m, const Matrix& facing) {
        // NodeMesh later applies the transposed facing when the file is written, which cancels
        // this turn and leaves the mesh as it was authored.
        PartMesh out;
        out.Append(m, facing);
        return out;
    }

    void Missiles() {
        // Vertical launch cells aft of the bridge: the missiles leave straight up.
        for (int side = 0; side < 2; ++side) {
            // Side 0 is right at x 2 with weapon point 14, side 1 left at -2 with point 15; the
            // launcher names carry the same numbers.
            const float x = side == 0 ? 2.0f : -2.0f;
            PartMesh cells;
            cells.Append(Block(2.4f, 0.5f, 3.4f, 0.1f, 0.05f, kFrame, kMetal), MatrixTranslation(0, 0.25f, 0));
            // c % 2 is the column and c / 2 the row: cell 0 lies at x -0.6, z -1 and cell 5 at x
            // 0.6, z 1.
            for (int c = 0; c < 6; ++c)
                cells.Append(Box(0.6f, 0.06f, 0.8f, kNozzle, kNozzle),
                             MatrixTranslation(-0.6f + 1.2f * float(c % 2), 0.52f, -1.0f + 1.0f * float(c / 2)));
            const int block = Add(side == 0 ? "CellsR.x" : "CellsL.x", aft_, {x, 2.0f, -15.0f}, Role::kFixed, cells);
            PartMesh hatch;
            hatch.Append(Cylinder(8, 0.25f, 0.1f, kMetal, kNozzle), AlongY({0, 0, 0}));
            const std::string name = side == 0 ? "Launcher14.x" : "Launcher15.x";
            // Forward of the launcher is straight up.
            Add(name, block, {0, 0.6f, 0}, Role::kFixed, hatch, MatrixRotationX(-kPi / 2));
            Point(14 + side, name);
        }
    }

    void Engines() {
        // Burner flames of a ship run along the node's +z: the nozzles face aft.
        const Matrix aft = MatrixRotationY(kPi);
        const struct {
            Vec3 at;
            float size;
        } engines[] = {{{1.8f, 0.2f, -22.2f}, 1.2f},
                       {{-1.8f, 0.2f, -22.2f}, 1.2f},
                       {{1.8f, -1.7f, -21.0f}, 0.9f},
                       {{-1.8f, -1.7f, -21.0f}, 0.9f},
                       {{0, 1.2f, -22.0f}, 0.7f}};
        for (size_t i = 0; i < std::size(engines); ++i) {
            PartMesh nozzle;
            // This mesh is drawn facing aft in ship axes from the start, so it needs no Turned:
            // 1.2 sizes long about -0.6 sizes, it runs from the joint backward.
            nozzle.Append(Cone(12, engines[i].size * 0.55f, engines[i].size * 0.8f, engines[i].size * 1.2f, kFrame,
                               kNozzle, true),
                          AlongZ({0, 0, -engines[i].size * 0.6f}));
            const std::string name = "Engine" + std::to_string(i + 1) + ".x";
            Add(name, stern_, engines[i].at, Role::kFixed, nozzle, aft);
            // The burner number counts from 0 and the node name from 1. The flame size follows the
            // nozzle, 1.2 giving 2.64.
            burnerLines.push_back("BURNERSET(" + std::to_string(i) + "," + name + "," + Num(engines[i].size * 2.2f) +
                                  ",DOWN)");
        }
    }

    const ShipDesign& d_;
    Skeleton& s_;
    int body_ = 0, fore_ = 0, aft_ = 0, stern_ = 0;
};

// Dresses a ship's colours as a robot design, so that PaletteMesh, ColourSets and BuildExtra can
// be used for ships too. Fields not set here stay as RobotDesign starts them.
RobotDesign AsDesign(const ShipDesign& d) {
    RobotDesign r;
    r.folder = d.folder;
    r.seed = d.seed;
    r.main = d.hull;
    r.second = d.deck;
    r.trim = d.stripe;
    r.metal = d.metal;
    r.frame = {0.22f, 0.23f, 0.25f};
    r.eye = {1.0f, 0.9f, 0.5f};
    r.visor = {0.1f, 0.12f, 0.15f};
    return r;
}

// Both forms go through the scrambled writer; text picks the text form, which WriteShip asks for
// only for the palette.
bool WriteX(const std::string& path, const datagen::XMesh& mesh, bool text) {
    if (text)
        return datagen::WriteScrambledFile(path, datagen::XText(mesh));
    const std::vector<uint8_t> bytes = datagen::XBinary(mesh);
    return datagen::WriteScrambledFile(path, bytes.data(), bytes.size());
}

// The deck and the sides: the hull's outline without its fittings, and the bridge's blocks to stand on.
PartMesh HitHull() {
    // A simpler solid for hits: the hull loft and the two lower bridge blocks, without bevels,
    // turrets, mast or the bridge's upper tiers.
    PartMesh m;
    m.Append(Loft(TrapezoidOutline(5.0f, 9.0f, 5.0f),
                  {{-22, 0.78f, 0.85f, 0, 0.3f},
                   {-18, 1, 1},
                   {13, 1, 1},
                   {19, 0.55f, 1, 0, 0.1f},
                   {23, 0.04f, 0.9f, 0, 0.3f}},
                  kMain, kMain),
             MatrixTranslation(0, -0.5f, 0));
    m.Append(Box(5.0f, 1.6f, 6.5f, kMain, kMain), MatrixTranslation(0, 2.8f, -4));
    m.Append(Box(3.6f, 1.5f, 4.6f, kMain, kMain), MatrixTranslation(0, 4.3f, -4.3f));
    return m;
}

// Writes everything in one folder: node meshes, palette, slot pictures, hit shape, missile,
// animation and script. A failed write doesn't stop the rest: each call stands before && ok, so it
// still runs once ok is false, and the result tells whether all succeeded.
bool WriteShip(const ShipDesign& d, const std::string& gameDir) {
    const std::string dir = gameDir + "/robo/" + d.folder + "/";
    // Backslashes here, because this path is handed to PaletteMesh and written into the script,
    // while dir is the path the files are written to.
    const std::string gameFolder = std::string("robo\\") + d.folder + "\\";
    Skeleton skeleton;
    Ship ship(d, &skeleton);
    ship.Build();
    const RobotDesign look = AsDesign(d);
    bool ok = true;
    // The palette node is passed over here: its mesh comes from PaletteMesh and is written as text
    // below.
    for (const Joint& j : skeleton.Joints()) {
        if (j.role != Role::kPalette)
            ok = WriteX(dir + j.name, NodeMesh(j).ToX(kSlotCount), false) && ok;
    }
    ok = WriteX(dir + "palette.x", PaletteMesh(look, gameFolder), true) && ok;
    for (int s = 0; s < int(kSlotCount); ++s) {
        const std::vector<uint8_t> png = datagen::PngBytes(kSlotPictureSize, kSlotPictureSize, SlotPicture(s, d.seed));
        ok = datagen::WriteScrambledFile(PicturePath(dir, s), png.data(), png.size()) && ok;
    }
    ok = WriteX(dir + "hit.x", HitHull().ToX(1), false) && ok;
    // The salvo's missile: the first extra mesh.
    BuiltRobot none;
    // A ship has no robot to pass to BuildExtra, so an empty one takes its place.
    const ExtraMesh missile = BuildExtra(RobotDesign::Extra::kBigMissile, look, none, 0);
    ok = WriteX(dir + missile.file, missile.mesh, false) && ok;

    // Animation 0: the radar turns, one record per quarter turn, over and over.
    MotionBuilder idle("cruise");
    // Keys at 0, 90, 180 and 270 degrees; the last quarter back to the start is left to Loop, so
    // no key at 360 repeats the first.
    for (int k = 0; k < 4; ++k) {
        Pose p;
        p.head.y = 90.0f * float(k);
        idle.Key(p, 60);
    }
    idle.Loop(60);
    idle.Always(Int("AnimeLoop", 1) + Int("LaserReflect", 0) + Int("CamEffect", 0));
    // One clip fills slot 0; AnimationFileBytes writes the other 199 slots empty.
    std::vector<Clip> clips(1, idle.Build());
    const std::vector<uint8_t> ani = AnimationFileBytes(skeleton, skeleton.Describe({}), clips);
    // Unlike the other files of the folder, this one does not go through the scrambled writer.
    ok = datagen::WriteFileIfChanged(dir + "Script.ani", ani.data(), ani.size()) && ok;

    std::vector<std::string> lines = {"' battleship settings",
                                      std::string("Name = ") + d.name,
                                      "HP = " + std::to_string(d.hp),
                                      "Score = " + std::to_string(d.score),
                                      "RestBody = " + std::to_string(d.restBody),
                                      "LockDist = 150",
                                      "' engine gauge and weapon gauge",
                                      "@0=" + std::to_string(d.engine),
                                      "Generator = @0",
                                      "Energy = " + std::to_string(d.weapons)};
    const std::vector<ColourSetDef> sets = ColourSets(look);
    for (size_t s = 0; s < sets.size(); ++s) {
        for (int e = 0; e < int(kSlotCount); ++e) {
            const Colour& c = sets[0].slot[e];
            lines.push_back("COLORSET(" + std::to_string(s) + "," + std::to_string(e) + ",1," + Num(c.r) + "," +
                            Num(c.g) + "," + Num(c.b) + ")");
        }
        lines.push_back("Shader(" + std::to_string(s) + ",0,0,0,0,0,0,0,0,0,0,0)");
    }
    lines.insert(lines.end(), ship.burnerLines.begin(), ship.burnerLines.end());
    lines.insert(lines.end(), ship.pointLines.begin(), ship.pointLines.end());
    lines.insert(lines.end(), ship.turretLines.begin(), ship.turretLines.end());
    lines.push_back("LoadXFile(0," + gameFolder + missile.file + ",0)");
    // Converted line by line from UTF-8 to code page 932, which matters for the katakana name, and
    // closed with CRLF.
    std::string text;
    for (const std::string& l : lines)
        text += plat::os::Utf8ToCp932(l) + "\r\n";
    ok = datagen::WriteScrambledFile(dir + "Script.spt", text) && ok;
    if (!ok)
        std::fprintf(stderr, "datagen: battleship folder %s was not written completely\n", d.folder);
    return ok;
}

bool WriteShips(const std::string& gameDir) {
    // After the four colours come hp, score, restBody, engine and weapons, then rearTurret: yamato
    // has hp 12000 and the third main turret, senkan01 has 8000 and goes without.
    const ShipDesign ships[] = {
        {"yamato",
         "ヤマト",
         91,
         {0.55f, 0.58f, 0.62f},
         {0.55f, 0.42f, 0.28f},
         {0.7f, 0.12f, 0.1f},
         {0.4f, 0.42f, 0.45f},
         12000,
         8000,
         1,
         1500,
         9000,
         true},
        {"senkan01",
         "センカン",
         92,
         {0.38f, 0.42f, 0.36f},
         {0.3f, 0.3f, 0.28f},
         {0.85f, 0.6f, 0.15f},
         {0.35f, 0.36f, 0.38f},
         8000,
         5000,
         0,
         1200,
         8000,
         false},
    };
    bool ok = true;
    for (const ShipDesign& d : ships)
        ok = WriteShip(d, gameDir) && ok;
    return ok;
}

// Constructed during static initialisation, which is what hands WriteShips to the data tool;
// nothing in this file calls it.
const datagen::DataWriter reg("battleships", WriteShips);

} // namespace

} // namespace robots
