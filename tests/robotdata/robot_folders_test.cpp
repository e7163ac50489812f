// The generated robot folders: every file the loaders and the front end read, scripts that use only known
// keywords in their proper forms, animation files that follow the layout to the last byte, the named parts in the
// model tree, a motion with events for every state, and fourteen robots that differ and between them fire every
// weapon procedure.
#include "robot_files.h"

#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model.h"
#include "client/engine/files/scramble.h"
#include "platform/xfile/x_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

using namespace robotdata;

namespace {

// One folder's scripts and animation file, already parsed. events[a][j] is the check of the text
// in ani.animations[a].events[j], so the two lists must stay the same length and order; several
// tests use one index for both.
struct Folder {
    // Ends with a slash, so a file name can be appended directly.
    std::string path;
    ScriptCheck settings;
    AniFile ani;
    std::vector<ScriptCheck> events[200]; // per animation, per record
    // Filled from the settings script's "@n=v" assignments before the event texts are checked. A
    // variable the settings never assign stays 0.
    float variables[100] = {};

    // Gives the statements in script order. The pointers lead into settings.statements, so they
    // hold only while this folder lives and that vector is left unchanged.
    std::vector<const Statement*> Settings(const char* keyword) const {
        std::vector<const Statement*> out;
        for (const Statement& s : settings.statements) {
            if (s.keyword == keyword)
                out.push_back(&s);
        }
        return out;
    }
    // Every event statement of every animation.
    template <typename F> void EachEvent(F f) const {
        // Calls f with the animation number and the statement, by animation, then record, then
        // statement. The order is fixed, which lets a caller build a comparable string from the
        // calls.
        for (int a = 0; a < 200; ++a) {
            for (const ScriptCheck& c : events[a]) {
                for (const Statement& s : c.statements)
                    f(a, s);
            }
        }
    }
    // True when the animation has both keys and events. The size test comes first because a file
    // that failed to parse may hold fewer than 200 animations, and the short circuit then keeps
    // the index from being used.
    bool Has(int animation) const {
        return ani.animations.size() == 200 && ani.animations[size_t(animation)].keyCount > 0 &&
               !ani.animations[size_t(animation)].events.empty();
    }
};

// Parses a folder once and keeps it for the whole test run. Inserting into a std::map does not
// move its elements, so references handed out earlier, and Statement pointers taken from them,
// stay valid while other folders load. Nothing is asserted here: faults stay in the error fields
// for the tests to report.
const Folder& Load(const std::string& name) {
    static std::map<std::string, Folder> cache;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    // The entry is created empty in the map and filled in place, so the returned reference is to
    // the cached object itself.
    Folder& f = cache[name];
    f.path = GameDir() + "/" + name + "/";
    // The settings script is stored scrambled, while Script.ani below is parsed from its bytes as
    // they are.
    const std::vector<uint8_t> spt = Unscrambled(ReadFileBytes(f.path + "Script.spt"));
    // The settings must be checked before the events, because "@n" arguments in event texts take
    // the values assigned here.
    f.settings = CheckScript(std::string(spt.begin(), spt.end()), true);
    for (const auto& [n, v] : f.settings.variables)
        f.variables[n] = v;
    f.ani = ParseAniFile(ReadFileBytes(f.path + "Script.ani"));
    // Runs over the animations actually parsed rather than a fixed 200, so a broken file leaves
    // the remaining event lists empty.
    for (size_t a = 0; a < f.ani.animations.size(); ++a) {
        // A text that fails its check is pushed too, with its error set. Skipping it would shift
        // every later record against the events in the animation file.
        for (const AniEvent& e : f.ani.animations[a].events)
            f.events[a].push_back(CheckScript(e.text, false, f.variables));
    }
    return f;
}

// The fourteen robots first, then the two ships.
std::vector<std::string> AllFolders() {
    std::vector<std::string> all(std::begin(kRobotFolders), std::end(kRobotFolders));
    all.insert(all.end(), std::begin(kShipFolders), std::end(kShipFolders));
    return all;
}

// Existing here means having content: a file of zero bytes counts as absent.
bool Exists(const std::string& path) {
    return !ReadFileBytes(path).empty();
}

// A game-relative name with backslashes, as the data writes it.
std::string GamePath(const std::string& name) {
    std::string p = name;
    std::replace(p.begin(), p.end(), '\\', '/');
    return GameDir() + "/" + p;
}

// Any name that is not one of the ships counts as a robot. The list holds C strings, but comparing
// them with a std::string compares the text, not the pointers.
bool IsRobot(const std::string& folder) {
    return std::find(std::begin(kShipFolders), std::end(kShipFolders), folder) == std::end(kShipFolders);
}

// Reads the picture size from the PNG header, where width and height are big-endian 32-bit numbers
// at bytes 16 and 20. Width bytes 0, 0, 1, 64 give 256 + 64 = 320. The bytes must be unscrambled
// first; data that is too short or has no PNG mark gives 0 by 0, which fails any size comparison.
void PngSize(const std::vector<uint8_t>& png, int* w, int* h) {
    *w = *h = 0;
    // 24 bytes are just enough to reach the end of the height. The compare starts at byte 1
    // because the signature's first byte is not a letter.
    if (png.size() < 24 || std::memcmp(png.data() + 1, "PNG", 3) != 0)
        return;
    *w = (png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19];
    *h = (png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23];
}

// Procedures whose word 0 names no weapon point.
bool UsesPoint(int proc) {
    // Procedures 51 and 52 come from ChangeWeapon with all words zero, so without this exclusion
    // they would seem to fire from point 0.
    return proc != 53 && proc != 54 && proc != 56 && proc != 51 && proc != 52;
}

// One weapon action of an animation, in the same form whether it was written as a procedure call
// or as a weapon change.
struct ProcUse {
    int animation;
    int proc;
    std::vector<double> words; // the ten argument words
};

// Collects a folder's weapon actions in the order EachEvent visits them. ChangeWeapon is turned
// into a procedure number, so the tests can treat weapon changes and attacks alike.
std::vector<ProcUse> Procedures(const Folder& f) {
    std::vector<ProcUse> out;
    f.EachEvent([&](int a, const Statement& s) {
        if (s.keyword == "ChangeWeapon") {
            // Changing to SWORD counts as procedure 52 and any other word as 51. Neither has
            // argument words, so all ten are zero.
            out.push_back({a, s.words[0] == "SWORD" ? 52 : 51, std::vector<double>(10, 0)});
            return;
        }
        if (s.keyword != "RunProc" && s.keyword != "RunProc2" && s.keyword != "WeaponAttack" &&
            s.keyword != "WeaponAttack2")
            return;
        // The second number is the procedure; the first is not kept.
        ProcUse u{a, int(s.numbers[1]), std::vector<double>(10, 0)};
        // The argument words start at the third number, so words[0] is numbers[2]. The numbers 0,
        // 5, 2, 7 give procedure 5 with words 2, 7 and then eight zeros: arguments left out read
        // as 0.
        for (size_t i = 2; i < s.numbers.size(); ++i)
            u.words[i - 2] = s.numbers[i];
        out.push_back(u);
    });
    return out;
}

} // namespace

// Uses EXPECT throughout, so one run lists all the missing files of all the folders instead of
// stopping at the first.
TEST(RobotFolders, EveryFolderHoldsTheFilesItsReadersOpen) {
    for (const std::string& folder : AllFolders()) {
        SCOPED_TRACE(folder);
        const std::string dir = GameDir() + "/" + folder + "/";
        // Ships need only these three; a robot needs seven more, ten in all.
        std::vector<std::string> files = {"Script.spt", "Script.ani", "hit.x"};
        if (IsRobot(folder)) {
            files.insert(files.end(), {"hitUp.x", "robo.hod", "select.png", "Select2.png", "face.png", "face2.png",
                                       "charaselect.sdt"});
        }
        for (const std::string& name : files) {
            EXPECT_TRUE(Exists(dir + name)) << name;
        }
        const Folder& f = Load(folder);
        // Node names are mesh file names inside the folder itself, while the LoadXFile names below
        // are relative to the game folder and may hold backslashes, hence GamePath there.
        for (const AniNode& n : f.ani.nodes) {
            EXPECT_TRUE(Exists(dir + n.name)) << "mesh " << n.name;
        }
        for (const Statement* s : f.Settings("LoadXFile")) {
            EXPECT_TRUE(Exists(GamePath(s->words[0]))) << "extra mesh " << s->words[0];
        }
    }
}

TEST(RobotFolders, SettingsScriptsUnscrambleToKnownStatementsOnCrLfLines) {
    for (const std::string& folder : AllFolders()) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        // An empty error means that no statement was refused, so the statements examined below are
        // the whole script.
        EXPECT_EQ(f.settings.error, "");
        const std::vector<uint8_t> spt = Unscrambled(ReadFileBytes(f.path + "Script.spt"));
        const std::string text(spt.begin(), spt.end());
        // Must stop the test when it fails: with fewer than two bytes the start position size() -
        // 2 would wrap round and substr would throw.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                EXPECT_EQ(text[i - 1], '\r') << "a bare line feed at byte " << i;
            }
        }
        const auto names = f.Settings("Name");
        // Asserted because names[0] is read next. A second Name is refused as well as a missing
        // one.
        ASSERT_EQ(names.size(), 1u);
        const std::string& name = names[0]->words[0];
        // The cast matters where char is signed: the byte 0x83 would be -125 there and never reach
        // 0x81, the lowest lead byte of a two-byte CP932 character.
        EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](char c) { return (unsigned char)c >= 0x81; }))
            << "the name is written in CP932 Japanese";
        EXPECT_LT(name.size(), 256u);
        // Exactly one each. Readers such as the boost dash test take element [0] of the Generator
        // list without looking for others.
        for (const char* kw : {"HP", "Score", "RestBody", "LockDist", "Generator", "Energy"}) {
            EXPECT_EQ(f.Settings(kw).size(), 1u) << kw;
        }
        EXPECT_GT(f.Settings("HP")[0]->numbers[0], 0);
        // The ships are exempt from the AI statements; each robot has one general setting and five
        // weapon settings.
        if (IsRobot(folder)) {
            EXPECT_EQ(f.Settings("AISetting").size(), 1u);
            EXPECT_EQ(f.Settings("AIWeaponSetting").size(), 5u);
        }
        // Ten colour sets over the palette's ten materials, each with its technique.
        std::set<std::pair<int, int>> entries;
        for (const Statement* s : f.Settings("COLORSET")) {
            // The first number is the colour set, 0 to 9, and the second the material entry. The
            // entry may go up to 19, since a palette may hold twenty materials.
            EXPECT_TRUE(s->numbers[0] >= 0 && s->numbers[0] <= 9 && s->numbers[1] >= 0 && s->numbers[1] <= 19);
            EXPECT_EQ(s->numbers[2], 1.0) << "alpha";
            // Repeated pairs collapse in the set, so the count of 100 below is of different pairs
            // and a duplicate cannot stand in for a missing one.
            entries.insert({int(s->numbers[0]), int(s->numbers[1])});
        }
        EXPECT_EQ(entries.size(), 100u);
        EXPECT_EQ(f.Settings("Shader").size(), 10u);
        for (const Statement* s : f.Settings("Shader")) {
            EXPECT_TRUE(s->numbers[1] == 0 || s->numbers[1] == 1) << "techniques 0 and 1 draw";
        }
        // Variables: set in the settings, read there and by the animation events.
        EXPECT_FALSE(f.settings.variables.empty());
    }
}

TEST(RobotFolders, AnimationFilesFollowTheLayoutToTheirLastByte) {
    for (const std::string& folder : AllFolders()) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        // These asserts go from the cause to its effects: a parse error is reported by its own
        // text first, and the sizes are then certain before anything below indexes the animations
        // or node 0.
        ASSERT_EQ(f.ani.error, "");
        ASSERT_EQ(f.ani.animations.size(), 200u);
        ASSERT_FALSE(f.ani.nodes.empty());
        EXPECT_EQ(f.ani.nodes[0].partFlag, 0) << "the root is the palette";
        // Starts at 1 because node 0, the palette, is the one node whose flag must be 0.
        for (size_t i = 1; i < f.ani.nodes.size(); ++i) {
            EXPECT_GT(f.ani.nodes[i].partFlag, 0) << f.ani.nodes[i].name;
        }
        for (int a = 0; a < 200; ++a) {
            // Load pushes one check for each event, so j is valid in both lists.
            for (size_t j = 0; j < f.events[a].size(); ++j) {
                EXPECT_EQ(f.events[a][j].error, "") << "animation " << a << " record " << j;
                // A time of 0 is allowed, since chained records have it, but a speed of 0 is not.
                EXPECT_GE(f.ani.animations[size_t(a)].events[j].time, 0);
                EXPECT_GT(f.ani.animations[size_t(a)].events[j].speed, 0) << "animation " << a;
            }
            // Keys without events, or events without keys, are only the sword-mode twins of state motions.
            const AniAnimation& anim = f.ani.animations[size_t(a)];
            // Only this direction is checked. An animation with keys and no events passes, which
            // the sword-mode twins need because they borrow the events of the motion fifty below.
            if (!anim.events.empty()) {
                EXPECT_GT(anim.keyCount, 0) << "animation " << a;
            }
        }
    }
}

TEST(RobotFolders, NamedPartsAreInTheModelTree) {
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        const int lower = f.ani.Find("Body_d.x"), body = f.ani.Find("Body.x");
        // Find gives a negative number for a part that is not there. Both must be ruled out before
        // body is used as an index and lower as an ancestor.
        ASSERT_GE(lower, 0);
        ASSERT_GE(body, 0);
        // The upper body is posed under the lower body's node, and every drawn part is in the lower body's tree.
        EXPECT_EQ(f.ani.nodes[size_t(body)].parent, lower);
        // Skips the palette at node 0, which stands above the lower body. The loop also reaches
        // the lower body's own node, so it relies on Under counting a node as under itself.
        for (size_t i = 1; i < f.ani.nodes.size(); ++i) {
            EXPECT_TRUE(f.ani.Under(int(i), lower)) << f.ani.nodes[i].name;
        }
        for (const char* part : {"Head.x", "Shield_point.x"}) {
            EXPECT_TRUE(f.ani.Under(f.ani.Find(part), body)) << part;
        }
        for (const char* kw :
             {"ATTACKARMSET", "GUNFILENAME", "SWORDFILENAME", "WEAPONPOINT", "BURNERSET", "ETCPOINT"}) {
            // In all six statements the first word is a part's file name. A keyword the folder
            // does not use passes here without a check; the counts below set the minimum for three
            // of them.
            for (const Statement* s : f.Settings(kw)) {
                EXPECT_GE(f.ani.Find(s->words[0]), 0) << kw << " " << s->words[0];
            }
        }
        EXPECT_EQ(f.Settings("ATTACKARMSET").size(), 2u);
        EXPECT_GE(f.Settings("GUNFILENAME").size(), 1u);
        EXPECT_GE(f.Settings("BURNERSET").size(), 4u);
        // Extra points are found on the lower-body model only.
        for (const Statement* s : f.Settings("ETCPOINT")) {
            EXPECT_EQ(s->words[1], "DOWN");
        }
    }
}

TEST(RobotFolders, PalettesStayWithinTheTwentyColourSetEntries) {
    for (const std::string& folder : AllFolders()) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        plat::xfile::MeshData palette;
        // The root node's mesh is the palette. Meshes are stored scrambled, so they must be
        // unscrambled before the reader gets them.
        const std::vector<uint8_t> bytes = Unscrambled(ReadFileBytes(f.path + f.ani.nodes[0].name));
        ASSERT_TRUE(plat::xfile::ReadXMemory(bytes.data(), bytes.size(), &palette, nullptr));
        EXPECT_GT(palette.materials.size(), 0u);
        EXPECT_LE(palette.materials.size(), 20u);
        for (const plat::xfile::Material& m : palette.materials) {
            EXPECT_TRUE(Exists(GamePath(m.textureFile))) << m.textureFile;
        }
        // Each part draws its subsets with the palette's materials, so it lists as many.
        for (size_t i = 1; i < f.ani.nodes.size(); ++i) {
            // A new MeshData for each part, so that no materials or indices of the previous part
            // can be mistaken for this one's.
            plat::xfile::MeshData part;
            const std::vector<uint8_t> p = Unscrambled(ReadFileBytes(f.path + f.ani.nodes[i].name));
            ASSERT_TRUE(plat::xfile::ReadXMemory(p.data(), p.size(), &part, nullptr)) << f.ani.nodes[i].name;
            // The counts must be equal, not merely large enough: a part lists even the palette
            // materials that it does not draw with.
            EXPECT_EQ(part.materials.size(), palette.materials.size()) << f.ani.nodes[i].name;
            EXPECT_FALSE(part.indices.empty()) << f.ani.nodes[i].name;
        }
    }
}

TEST(RobotFolders, EveryStateHasItsMotionWithEventsThatDriveIt) {
    // Motions the states and actions play; the fallbacks (24, 26, 25, 110-118, 130, 141-151, 18) are optional.
    const int required[] = {0,  1,  3,  4,  5,  6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,
                            17, 19, 20, 22, 27, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 131};
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        for (int m : required) {
            // Has asks for events as well as keys, so a motion that has a shape but no script
            // fails too.
            EXPECT_TRUE(f.Has(m)) << "motion " << m;
        }
        // The walk moves the robot, the jump lifts it, the dashes move it without gravity, the guard blocks.
        auto uses = [&](int a, const char* keyword) {
            // Gives the first statement with the keyword, in record order. It points into the
            // cached folder, not at a local copy, so it stays valid after the lambda returns.
            for (const ScriptCheck& c : f.events[a]) {
                for (const Statement& s : c.statements) {
                    if (s.keyword == keyword)
                        return &s;
                }
            }
            // The cast gives both returns the type const Statement*. A lambda with no stated
            // return type needs them to agree, so a bare nullptr would not compile.
            return static_cast<const Statement*>(nullptr);
        };
        // Asserted first, because the next line reads through the pointer.
        ASSERT_TRUE(uses(1, "Move"));
        EXPECT_GT(uses(1, "Move")->numbers[2], 0);
        ASSERT_TRUE(uses(7, "Force"));
        EXPECT_GT(uses(7, "Force")->numbers[1], 0.013) << "lifts against gravity";
        for (int dash : {9, 10, 11, 12, 22}) {
            ASSERT_TRUE(uses(dash, "GvEnable")) << dash;
            EXPECT_EQ(uses(dash, "GvEnable")->numbers[0], 0) << dash;
            EXPECT_TRUE(uses(dash, "BURNER")) << dash;
        }
        ASSERT_TRUE(uses(19, "ShildGuard"));
        EXPECT_GT(uses(19, "ShildGuard")->numbers[0], 0);
        for (int loop : {0, 1}) {
            EXPECT_EQ(uses(loop, "AnimeLoop")->numbers[0], 1) << loop;
        }
        EXPECT_TRUE(uses(13, "Voice")) << "a stagger cries out";
        // A swing strikes with a blade area.
        bool blade = false;
        for (const ScriptCheck& c : f.events[131]) {
            // The strike must be RunProc2 with procedure 57 in the second number, the same place
            // where Procedures reads it. One such statement in any record of the motion is enough.
            for (const Statement& s : c.statements)
                blade = blade || (s.keyword == "RunProc2" && s.numbers[1] == 57);
        }
        EXPECT_TRUE(blade);
        // The boost dash lasts longer than the boost (5 a frame) holds out.
        int total = 0;
        for (const AniEvent& e : f.ani.animations[22].events)
            total += e.time;
        // Compares frames with frames. A Generator of 1000, for example, would last 1000 / 5 = 200
        // frames, so the dash's records would have to add up to at least 201. The numbers are
        // doubles, so the division does not round down.
        EXPECT_GT(total, f.Settings("Generator")[0]->numbers[0] / 5);
    }
}

TEST(RobotFolders, LoopingMotionsCloseTheirKeyCycleWithTheirRecords) {
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        for (int a : {0, 1}) {
            const AniAnimation& anim = f.ani.animations[size_t(a)];
            double keysPlayed = 0;
            // A record moves on by time times speed keys. A loop of 41 keys has 40 steps: 20
            // frames at speed 1 and 40 frames at speed 0.5 give 20 + 20 = 40. If the sum missed
            // keyCount - 1, the events would drift against the pose a little more on each round.
            for (const AniEvent& e : anim.events)
                keysPlayed += e.time * double(e.speed);
            // The event list restarts exactly when the animation wraps.
            EXPECT_NEAR(keysPlayed, anim.keyCount - 1, 0.01) << "animation " << a;
            // Read again without unscrambling, because keysOffset was measured in these same raw
            // bytes when Load parsed them.
            const std::vector<uint8_t> bytes = ReadFileBytes(f.path + "Script.ani");
            // The byte length of one key: 37 fixed bytes, including the 30-byte header, and 328
            // for each node. A model of 10 nodes would have keys of 37 + 3280 = 3317 bytes.
            const size_t record = 30 + 7 + f.ani.nodes.size() * 328;
            const uint8_t* first = bytes.data() + anim.keysOffset;
            // Keys lie one after another at a fixed length, so key n starts n records after key 0
            // and the last is n = keyCount - 1.
            const uint8_t* last = first + record * size_t(anim.keyCount - 1);
            // Compares the whole record bit for bit, header included. Matrices that are equal only
            // within rounding would fail.
            EXPECT_EQ(std::memcmp(first, last, record), 0) << "the last key of a loop is its first";
        }
    }
}

TEST(RobotFolders, WeaponsFireFromPartsAndMeshesTheRobotHas) {
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        std::set<int> points;
        for (const Statement* s : f.Settings("WEAPONPOINT"))
            points.insert(int(s->numbers[0]));
        // Extra meshes are numbered from 0 in the order of their LoadXFile statements, so a mesh
        // number must be below this count.
        const int meshes = int(f.Settings("LoadXFile").size());
        for (const ProcUse& u : Procedures(f)) {
            SCOPED_TRACE("animation " + std::to_string(u.animation) + " procedure " + std::to_string(u.proc));
            // 51 and 52 are the weapon changes that Procedures makes out of ChangeWeapon; the
            // numbers from 30 to 50 are not used.
            EXPECT_TRUE(u.proc == 51 || u.proc == 52 || (u.proc >= 1 && u.proc <= 29) ||
                        (u.proc >= 53 && u.proc <= 58));
            if (UsesPoint(u.proc)) {
                EXPECT_TRUE(points.count(int(u.words[0]))) << "weapon point " << u.words[0];
            }
            // Procedure 29 names two points, the usual one in word 0 and a second one in word 3.
            if (u.proc == 29) {
                EXPECT_TRUE(points.count(int(u.words[3]))) << "thrown part's point";
            }
            // These five procedures name an extra mesh in word 2. For the others -1 turns the
            // check off, so that an unrelated word is not read as a mesh number.
            const int meshWord =
                (u.proc == 5 || u.proc == 10 || u.proc == 18 || u.proc == 19 || u.proc == 29) ? int(u.words[2]) : -1;
            if (meshWord >= 0) {
                EXPECT_LT(meshWord, meshes);
            }
            // From here to procedure 22 no mesh word is read. These procedures are checked only
            // for how many extra meshes the robot loads: one for 3, two for 4 and 16, five for 22.
            if (u.proc == 3) {
                EXPECT_GE(meshes, 1);
            }
            if (u.proc == 4 || u.proc == 16) {
                EXPECT_GE(meshes, 2);
            }
            if (u.proc == 22) {
                EXPECT_GE(meshes, 5);
            }
            if (u.proc == 55) {
                // Word 2 may be -1 but word 3 may not; both stay below 100.
                EXPECT_TRUE(u.words[2] >= -1 && u.words[2] < 100 && u.words[3] >= 0 && u.words[3] < 100);
            }
            // The range without 26 and 27 leaves 24, 25 and 28.
            if (u.proc >= 24 && u.proc <= 28 && u.proc != 26 && u.proc != 27) {
                EXPECT_TRUE(u.words[5] >= 0 && u.words[5] < 100) << "texture word";
            }
        }
    }
}

TEST(RobotFolders, TheFourteenBetweenThemUseEveryProcedureButSeventeenBothModesAndEveryAttackClass) {
    // Both collections run over all fourteen robots, so a procedure or flag needs only one robot
    // that uses it.
    std::set<int> procs;
    int flags = 0;
    for (const char* folder : kRobotFolders) {
        const Folder& f = Load(folder);
        for (const ProcUse& u : Procedures(f))
            procs.insert(u.proc);
        f.EachEvent([&](int, const Statement& s) {
            // Flags are bits and one statement may set several: 3 sets both 1 and 2. Joining them
            // with OR keeps each bit that was seen anywhere.
            if (s.keyword == "AttackFlag")
                flags |= int(s.numbers[0]);
        });
    }
    for (int p = 1; p <= 29; ++p) {
        // A set counts a value as 0 or 1 however often it was inserted, so this asks only whether
        // the procedure is used. 17 is the one that must not be.
        EXPECT_EQ(procs.count(p), p == 17 ? 0u : 1u) << "procedure " << p << (p == 17 ? " is not to be used" : "");
    }
    for (int p = 51; p <= 58; ++p) {
        EXPECT_EQ(procs.count(p), 1u) << "procedure " << p;
    }
    // Mode flags: counts without damage, laser, hits its owner, knocks down, passes shields.
    for (int bit : {1, 2, 4, 8, 0x10}) {
        EXPECT_TRUE(flags & bit) << "attack flag " << bit;
    }
}

TEST(RobotFolders, TheFourteenAreFourteenDifferentRobots) {
    // Each set takes one text per robot, and equal texts collapse. A size of 14 therefore proves
    // that no two robots share that trait.
    std::set<std::string> names, heads, silhouettes, loadouts, colours;
    for (const char* folder : kRobotFolders) {
        const Folder& f = Load(folder);
        names.insert(f.Settings("Name")[0]->words[0]);
        const std::vector<uint8_t> head = ReadFileBytes(f.path + "Head.x");
        heads.insert(std::string(head.begin(), head.end()));
        // The whole model: node names and rest matrices.
        std::string tree;
        // The matrix is appended with its length given, because its bytes contain zeros that would
        // end a C string. The comparison is by bytes, so the smallest change in a rest pose counts
        // as a difference.
        for (const AniNode& n : f.ani.nodes)
            tree += n.name + std::string(reinterpret_cast<const char*>(n.local), sizeof n.local);
        silhouettes.insert(tree);
        std::string loadout;
        // The separators keep the pairs apart: without them animation 1 with procedure 23 and
        // animation 12 with procedure 3 would both read "123". Argument words are left out, so two
        // robots that differ only in those count as the same.
        for (const ProcUse& u : Procedures(f))
            loadout += std::to_string(u.animation) + ":" + std::to_string(u.proc) + ",";
        loadouts.insert(loadout);
        std::string set0;
        // Only colour set 0 is compared. Robots that differ just in their other sets would count
        // as alike.
        for (const Statement* s : f.Settings("COLORSET")) {
            if (s->numbers[0] == 0)
                set0 += std::to_string(s->numbers[3]) + std::to_string(s->numbers[4]) + std::to_string(s->numbers[5]);
        }
        colours.insert(set0);
    }
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(silhouettes.size(), 14u);
    EXPECT_EQ(loadouts.size(), 14u);
    EXPECT_EQ(colours.size(), 14u);
    // Heads are the one trait that robots may share, so nine different ones are enough.
    EXPECT_GE(heads.size(), 9u) << "head shapes";
}

TEST(RobotFolders, SwordModeRobotsSwitchWeaponsAndHaveTheirSwordMotions) {
    int swordRobots = 0;
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        bool toSword = false, toGun = false;
        for (const ProcUse& u : Procedures(f)) {
            toSword = toSword || u.proc == 52;
            toGun = toGun || u.proc == 51;
        }
        // A robot that never changes to the sword has no sword mode, so it must not name a sword
        // part and needs none of the motions below.
        if (!toSword) {
            EXPECT_TRUE(f.Settings("SWORDFILENAME").empty());
            continue;
        }
        ++swordRobots;
        EXPECT_FALSE(f.Settings("SWORDFILENAME").empty());
        // In sword mode a state's motion m plays animation m + 50 with the events of m, and the shot button plays 68.
        for (int m : {0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 19, 22}) {
            // Only keys are asked for, not Has, because the events come from motion m itself.
            // Motion 22, for instance, needs keys in animation 72.
            EXPECT_GT(f.ani.animations[size_t(m + 50)].keyCount, 0) << "animation " << m + 50;
        }
        // Unlike the twins above, 68 needs events of its own.
        EXPECT_TRUE(f.Has(68));
        // Motion 18 is needed only by robots that switch in both directions. One that changes to
        // the sword and never back to the gun may do without it.
        if (toGun) {
            EXPECT_TRUE(f.Has(18)) << "the sword is drawn with the strike button";
        }
    }
    EXPECT_GE(swordRobots, 3);
}

TEST(RobotFolders, SelectionRecordsAndPicturesHaveTheirSizes) {
    const struct {
        const char* file;
        int w, h;
    } pictures[] = {{"select.png", 320, 240}, {"Select2.png", 1024, 768}, {"face.png", 256, 64}, {"face2.png", 48, 40}};
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        const std::string dir = GameDir() + "/" + folder + "/";
        for (const auto& p : pictures) {
            int w = 0, h = 0;
            PngSize(Unscrambled(ReadFileBytes(dir + p.file)), &w, &h);
            EXPECT_EQ(w, p.w) << p.file;
            EXPECT_EQ(h, p.h) << p.file;
        }
        const std::vector<uint8_t> sdt = ReadFileBytes(dir + "charaselect.sdt");
        const std::string text(sdt.begin(), sdt.end());
        std::vector<std::string> lines;
        // Splits at CR LF. A final line without an ending is still taken, as substr stops at the
        // end of the text when the search finds nothing. A final CR LF adds no empty line: "a", CR
        // LF, "b", CR LF gives two lines, so seven lines pass with or without a closing one.
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 2;
        }
        // Must stop the test if it fails, since lines up to number 6 are read below.
        ASSERT_EQ(lines.size(), 7u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(lines[size_t(i)].empty()) << "line " << i;
            // The limit is in bytes; a CP932 character may take two of them.
            EXPECT_LE(lines[size_t(i)].size(), 98u);
        }
        // Starts at a value that the range check refuses, so a line that cannot be read does not
        // pass as technique 0.
        int technique = -1;
        float reflection = -1;
        // sscanf gives the number of values it read, so "1,0.5" gives 2 and a line without the
        // comma gives at most 1.
        EXPECT_EQ(std::sscanf(lines[6].c_str(), "%d,%f", &technique, &reflection), 2);
        EXPECT_TRUE(technique == 0 || technique == 1);
        // The record's name is the script's name.
        EXPECT_EQ(lines[0], Load(folder).Settings("Name")[0]->words[0]);
    }
}

TEST(RobotFolders, BattleshipsNameTheirTurretsWeaponPointsAndEnginesInTheHull) {
    for (const char* folder : kShipFolders) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        const int body = f.ani.Find("body.x");
        ASSERT_GE(body, 0) << "the hull is found by its lower-case name";
        // The sixteen weapon points the ship's controls fire: shells 0-3, guns 4-5, pairs 6-13, missiles 14-15.
        std::set<int> points;
        for (const Statement* s : f.Settings("WEAPONPOINT")) {
            points.insert(int(s->numbers[0]));
            EXPECT_EQ(s->words[1], "DOWN") << "ships bind only lower-half points";
            EXPECT_TRUE(f.ani.Under(f.ani.Find(s->words[0]), body)) << s->words[0];
        }
        EXPECT_EQ(points.size(), 16u);
        // Sixteen different numbers whose largest is 15 are exactly 0 to 15, as long as none is
        // negative, so no point is missing.
        EXPECT_EQ(*points.rbegin(), 15);
        // Each turret's gun turns with it, and the shell and gun muzzles ride on the guns.
        const auto turrets = f.Settings("BATTERY_SETTING");
        ASSERT_GE(turrets.size(), 8u);
        for (const Statement* t : turrets) {
            // The first word is the turret and the second its gun. Both must be found before their
            // places in the tree are compared.
            const int turret = f.ani.Find(t->words[0]), gun = f.ani.Find(t->words[1]);
            ASSERT_GE(turret, 0) << t->words[0];
            ASSERT_GE(gun, 0) << t->words[1];
            EXPECT_TRUE(f.ani.Under(gun, turret)) << t->words[1] << " under " << t->words[0];
            EXPECT_GT(t->numbers[2], 0) << "yaw step";
            EXPECT_GT(t->numbers[4], 0) << "pitch step";
            // Raised while its forward height is below the upper limit, one step past it stays under 45 degrees.
            const double deg = 3.14159265 / 180;
            // numbers[6] is the sine of the upper limit and numbers[4] the pitch step in degrees.
            // A limit of 0.6 is about 36.9 degrees; one step of 2 more gives 38.9, whose sine of
            // about 0.63 is below 0.71. A limit outside -1 to 1 makes asin give NaN, and the check
            // then fails.
            EXPECT_LT(std::sin(std::asin(t->numbers[6]) + t->numbers[4] * deg), std::sin(45 * deg));
        }
        for (const Statement* s : f.Settings("WEAPONPOINT")) {
            // Points 14 and 15, the missiles, need no gun to ride on.
            if (s->numbers[0] > 13)
                continue;
            bool onGun = false;
            // One turret is enough: a muzzle belongs to a single gun, so the search only has to
            // find it somewhere.
            for (const Statement* t : turrets)
                onGun = onGun || f.ani.Under(f.ani.Find(s->words[0]), f.ani.Find(t->words[1]));
            EXPECT_TRUE(onGun) << "point " << s->numbers[0] << " is a muzzle of a turret's gun";
        }
        EXPECT_GE(f.Settings("BURNERSET").size(), 4u);
        for (const Statement* s : f.Settings("BURNERSET"))
            EXPECT_EQ(s->words[1], "DOWN");
        ASSERT_GE(f.Settings("LoadXFile").size(), 1u) << "the salvo's missile";
        EXPECT_TRUE(f.Has(0)) << "animation 0 starts the ship";
    }
}

TEST(RobotFolders, TheBattleshipDeckIsAFloorAtItsHitMeshTop) {
    // hit.x in the hull's frame: straight down from above the deck the ray meets the deck at height 2, along the
    // ship from stern to bow; beside the ship it meets nothing of the deck.
    for (const char* folder : kShipFolders) {
        SCOPED_TRACE(folder);
        plat::xfile::MeshData hit;
        const std::vector<uint8_t> bytes = Unscrambled(ReadFileBytes(GameDir() + "/" + folder + "/hit.x"));
        ASSERT_TRUE(plat::xfile::ReadXMemory(bytes.data(), bytes.size(), &hit, nullptr));
        auto topAt = [&](float x, float z) {
            // Stays at this value when no triangle covers the spot, which is how a miss is told
            // from a surface of any real height.
            float top = -1e9f;
            for (size_t t = 0; t + 2 < hit.indices.size(); t += 3) {
                const auto& a = hit.vertices[hit.indices[t]].position;
                const auto& b = hit.vertices[hit.indices[t + 1]].position;
                const auto& c = hit.vertices[hit.indices[t + 2]].position;
                // Barycentric test in the xz plane.
                const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
                // d is twice the signed area of the triangle seen from above. A vertical wall
                // gives 0: it has no single height at a spot, and dividing by it would fail.
                if (std::fabs(d) < 1e-9f)
                    continue;
                // u and v are the weights of a and b, and c has the rest. Dividing by the signed d
                // makes the result the same for both winding orders, so triangles facing down are
                // found too.
                const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
                const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
                if (u < 0 || v < 0 || u + v > 1)
                    continue;
                // The height at the spot is the weighted mean of the corners: weights 0.25, 0.25
                // and 0.5 with heights 2, 2 and 4 give 3. The highest is kept because the hull's
                // underside and the deck can cover the same spot.
                top = std::max(top, u * a.y + v * b.y + (1 - u - v) * c.y);
            }
            return top;
        };
        for (float z : {-17.0f, -12.0f, 6.0f, 12.0f})
            for (float x : {-3.5f, 0.0f, 3.5f})
                EXPECT_NEAR(topAt(x, z), 2.0f, 0.01f) << x << "," << z;
        EXPECT_GT(topAt(0, -4), 4.0f) << "the bridge stands above the deck";
        // Far below any real height yet above the -1e9 that marks a miss, so no exact float
        // comparison is needed.
        EXPECT_LT(topAt(6, 0), -1e8f) << "nothing beside the hull";
    }
}

TEST(RobotFolders, ThePreviewModelLoadsEveryPartFromItsFolder) {
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        Model model;
        const std::string file = GameDir() + "/" + folder + "/robo.hod";
        ASSERT_EQ(model.LoadFile(file.c_str(), -1, kDataFileKey, nullptr), 1);
        // Comes before the loop because the loop walks nodeArray. The minimum also keeps the loop
        // from passing on an almost empty model.
        ASSERT_GT(model.BuildNodeArray(), 20);
        for (int32_t i = 0; i < model.nodeCount; ++i)
            EXPECT_GT(model.nodeArray[i]->mesh->faceCount, 0u) << model.nodeArray[i]->meshName;
        EXPECT_TRUE(model.FindNode("Body_d.x") && model.FindNode("Head.x"));
        // The preview shows the weapon the robot starts with: a gun robot's sword is left out.
        const Folder& f = Load(folder);
        // The starting weapon is told from the first event text of animation 0, the standing
        // motion: if it contains SWORD, the robot starts with the sword. The gun parts must then
        // be left out instead.
        const bool startsInSword = f.ani.animations[0].events[0].text.find("SWORD") != std::string::npos;
        for (const Statement* s : f.Settings(startsInSword ? "GUNFILENAME" : "SWORDFILENAME"))
            EXPECT_FALSE(model.FindNode(s->words[0].c_str())) << s->words[0];
        model.Release();
    }
}

TEST(RobotFolders, BetweenThemTheFoldersUseEveryKeywordOfTheScripts) {
    // So that every statement the compiler knows is met in real data.
    std::set<std::string> used;
    // The ships are included, since a statement such as BATTERY_SETTING describes their turrets.
    for (const std::string& folder : AllFolders()) {
        const Folder& f = Load(folder);
        for (const Statement& s : f.settings.statements)
            used.insert(s.keyword);
        f.EachEvent([&](int, const Statement& s) { used.insert(s.keyword); });
    }
    for (const char* keyword : {"AnimeLoop",
                                "Move",
                                "Force",
                                "AttackPow",
                                "AttackForce",
                                "AttackDownF",
                                "AttackDelay",
                                "AttackFlag",
                                "LockArmTarget2",
                                "LockArm1Target",
                                "LockArm2Target",
                                "LockBodyDownTarget",
                                "LockBodyUpTarget",
                                "SwordEnable",
                                "LaserReflect",
                                "SwordCancel",
                                "ShildGuard",
                                "ShotTurnAng",
                                "Sub_LRKey",
                                "AddExGauge",
                                "AddEnergy",
                                "GoScriptIndex",
                                "vF_Multi",
                                "GvEnable",
                                "BoostDashMode",
                                "CamEffect",
                                "Snd",
                                "Voice",
                                "GUNFILENAME",
                                "SWORDFILENAME",
                                "ATTACKARMSET",
                                "ATTACK2",
                                "ATTACK",
                                "WEAPONPOINT",
                                "ETCPOINT",
                                "BATTERY_SETTING",
                                "RunProc2",
                                "RunProc",
                                "WeaponAttack2",
                                "WeaponAttack",
                                "ChangeWeapon",
                                "HP",
                                "Name",
                                "Generator",
                                "Energy",
                                "Score",
                                "RestBody",
                                "LockDist",
                                "SubLockDist",
                                "COLORSET",
                                "BURNERSET",
                                "BURNER2",
                                "BURNER",
                                "Shader",
                                "AISetting",
                                "AIWeaponSetting",
                                "LoadXFile"})
        EXPECT_EQ(used.count(keyword), 1u) << keyword;
    // The list above holds 57 names and each was found, so an equal total means that no keyword
    // outside the list is used. A keyword added to the data must be added to the list and to this
    // count.
    EXPECT_EQ(used.size(), 57u);
}

TEST(RobotFolders, ChainedRecordsLeadToTheNextRecordOfTheirList) {
    for (const char* folder : kRobotFolders) {
        SCOPED_TRACE(folder);
        const Folder& f = Load(folder);
        int chains = 0;
        for (int a = 0; a < 200; ++a) {
            const auto& events = f.ani.animations[size_t(a)].events;
            for (size_t j = 0; j < f.events[a].size(); ++j) {
                for (const Statement& s : f.events[a][j].statements) {
                    if (s.keyword != "GoScriptIndex")
                        continue;
                    ++chains;
                    // Record numbers are counted from 0 within the animation's list, so record 0
                    // may lead only to 1, never back or past a record.
                    EXPECT_EQ(int(s.numbers[0]), int(j) + 1) << "animation " << a;
                    // Bars the last record of a list from chaining, as there is nothing after it:
                    // in a list of three, record 2 would lead to 3.
                    EXPECT_LT(s.numbers[0], double(events.size())) << "within the list";
                    EXPECT_EQ(events[j].time, 0) << "a chained record takes no time of its own";
                }
            }
        }
        // Without this a robot with no chained records would pass with nothing checked.
        EXPECT_GT(chains, 0);
    }
}
