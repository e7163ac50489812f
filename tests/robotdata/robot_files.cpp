// The layout reader of the animation file and the statement checker of script texts.
#include "robot_files.h"

#include "client/engine/files/scramble.h"
#include "client/engine/files/script_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace robotdata {

// Reads two kinds of robot data strictly: the binary animation file and the texts of settings and
// events. The animation parser walks the bytes with one bounds-checked cursor, and the node tree
// it reads first fixes the size of each later motion record. The script checker steps through a
// text with the client's ScriptReader and matches each statement against a keyword table. Both
// report a problem through an error string and still return what they had gathered, so a caller
// has to look at the error before using the result.
const char* const kRobotFolders[14] = {"robo/KD-05",   "robo/KD-06",   "robo/KD-04",   "robo/KD-03",   "robo/KD-06_2",
                                       "robo/KD-07",   "robo/KD-05_2", "robo/KD-08",   "robo/KD-07_2", "robo/KD-06_0",
                                       "robo/KD-08_2", "robo/KD-08_3", "robo/KD-04_2", "robo/KD-05_3"};
const char* const kShipFolders[2] = {"robo/yamato", "robo/senkan01"};

namespace {

// Part flag 4, child count 4, name 256 and matrix 64 bytes add up to 328.
constexpr size_t kNodeRecord = 328;
// The file stores no animation count; the parser reads exactly this many slots, and a slot may
// hold zero keys.
constexpr int kAnimations = 200;

// Holds a reference, so the byte vector must outlive it. The position never passes the end, which
// keeps the unsigned subtraction from wrapping. Once ok is false it stays false and the position
// stops moving, so several reads can be made before a single check.
struct Cursor {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;
    bool Take(size_t n) {
        // Comparing with the bytes left, rather than adding n to the position, avoids overflow for
        // a huge n.
        if (!ok || bytes.size() - at < n)
            return ok = false;
        at += n;
        return true;
    }
    // Copies the value before Take moves the position. With fewer than 4 bytes left it returns 0
    // and clears ok. The copy also allows unaligned positions.
    int32_t Int() {
        int32_t v = 0;
        if (ok && bytes.size() - at >= 4)
            std::memcpy(&v, bytes.data() + at, 4);
        Take(4);
        return v;
    }
    float Float() {
        float v = 0;
        if (ok && bytes.size() - at >= 4)
            std::memcpy(&v, bytes.data() + at, 4);
        Take(4);
        return v;
    }
};

// Uses an explicit stack instead of recursion. A root with children A and C, where A has child B,
// is stored as root, A, B, C and gets the parents -1, 0, 1, 0. Returns false at the first damaged
// record, with the earlier nodes already added.
bool ReadNodes(Cursor& c, AniFile* f) {
    // Depth first: each node's record, then its children's subtrees.
    struct Open {
        // The node's index in the list, which stays valid when the vector grows, and the number of
        // its children still to be read.
        int node, left;
    };
    std::vector<Open> open;
    int parent = -1;
    do {
        if (!open.empty()) {
            if (open.back().left == 0) {
                open.pop_back();
                // In a do-while loop continue jumps to the condition, so popping the root ends the
                // walk without reading another record.
                continue;
            }
            --open.back().left;
            parent = open.back().node;
        }
        if (c.bytes.size() - c.at < kNodeRecord)
            return false;
        AniNode n;
        std::memcpy(&n.partFlag, c.bytes.data() + c.at, 4);
        std::memcpy(&n.childCount, c.bytes.data() + c.at + 4, 4);
        const char* name = reinterpret_cast<const char*>(c.bytes.data() + c.at + 8);
        // The name is taken as a C string below, so its 256 bytes must contain a terminator. The
        // child count is limited to 0 to 10.
        if (!std::memchr(name, 0, 256) || n.childCount < 0 || n.childCount > 10)
            return false;
        n.name = name;
        std::memcpy(n.local, c.bytes.data() + c.at + 264, 64);
        n.parent = parent;
        c.at += kNodeRecord;
        f->nodes.push_back(n);
        // Leaves are pushed too, with 0 children left, and are popped on the next round.
        open.push_back({int(f->nodes.size()) - 1, n.childCount});
    } while (!open.empty());
    return true;
}

struct Keyword {
    const char* name;
    // 'A' is written as keyword=value, 'B' with its arguments in brackets.
    char form;        // 'A' or 'B'
    const char* args; // i int, f float, s name, w word
    // True for keywords of animation event texts, false for those of the settings text.
    bool event;
};

// In the compiler's comparison order.
const Keyword kKeywords[] = {
    {"AnimeLoop", 'A', "i", true},
    {"Move", 'B', "fff", true},
    {"Force", 'B', "fff", true},
    {"AttackPow", 'A', "i", true},
    {"AttackForce", 'A', "f", true},
    {"AttackDownF", 'A', "i", true},
    {"AttackDelay", 'B', "ii", true},
    {"AttackFlag", 'A', "i", true},
    {"LockArmTarget2", 'A', "i", true},
    {"LockArm1Target", 'B', "ff", true},
    {"LockArm2Target", 'B', "ff", true},
    {"LockBodyDownTarget", 'B', "ff", true},
    {"LockBodyUpTarget", 'B', "ff", true},
    {"SwordEnable", 'A', "i", true},
    {"LaserReflect", 'A', "i", true},
    {"SwordCancel", 'A', "i", true},
    {"ShildGuard", 'A', "i", true},
    {"ShotTurnAng", 'A', "f", true},
    {"Sub_LRKey", 'A', "f", true},
    {"AddExGauge", 'A', "i", true},
    {"AddEnergy", 'A', "i", true},
    {"GoScriptIndex", 'A', "i", true},
    {"vF_Multi", 'A', "f", true},
    {"GvEnable", 'A', "i", true},
    {"BoostDashMode", 'A', "i", true},
    {"CamEffect", 'A', "i", true},
    {"Snd", 'B', "iw", true},
    {"Voice", 'B', "ww", true},
    {"GUNFILENAME", 'B', "is", false},
    {"SWORDFILENAME", 'B', "is", false},
    {"ATTACKARMSET", 'B', "is", false},
    {"ATTACK2", 'B', "iiff", true},
    {"ATTACK", 'B', "iif", true},
    {"WEAPONPOINT", 'B', "isw", false},
    {"ETCPOINT", 'B', "isw", false},
    {"BATTERY_SETTING", 'B', "iisffsfff", false},
    {"RunProc2", 'B', "iiiiiiiiiiiiw", true},
    {"RunProc", 'B', "iiiw", true},
    {"WeaponAttack2", 'B', "iiiiiiiiiiiiw", true},
    {"WeaponAttack", 'B', "iiiiw", true},
    {"ChangeWeapon", 'B', "w", true},
    {"HP", 'A', "i", false},
    {"Name", 'A', "s", false},
    {"Generator", 'A', "i", false},
    {"Energy", 'A', "i", false},
    {"Score", 'A', "i", false},
    {"RestBody", 'A', "i", false},
    {"LockDist", 'A', "i", false},
    {"SubLockDist", 'B', "ii", false},
    {"COLORSET", 'B', "iiffff", false},
    {"BURNERSET", 'B', "isfw", false},
    {"BURNER2", 'B', "iw", true},
    {"BURNER", 'B', "i", true},
    {"Shader", 'B', "iiffffffffff", false},
    {"AISetting", 'B', "if", false},
    {"AIWeaponSetting", 'B', "iffii", false},
    {"LoadXFile", 'B', "isi", false},
};

// The index counts the words already taken in the statement, names included. It matters just for
// Voice, whose first word is a voice and whose second is a layer.
bool WordAllowed(const std::string& keyword, size_t index, const std::string& word) {
    static const std::set<std::string> layers = {"UP", "DOWN", "BOTH"};
    static const std::set<std::string> halves = {"UP", "DOWN"};
    static const std::set<std::string> voices = {"Attack", "S_Attack", "Damage", "Die", "Destroy", "Rebirth", "Wake"};
    if (keyword == "ChangeWeapon")
        return word == "SWORD" || word == "GUN";
    if (keyword == "Voice")
        return index == 0 ? voices.count(word) > 0 : layers.count(word) > 0;
    // These take one half of the body, so BOTH is refused here, while the remaining word keywords
    // accept it.
    if (keyword == "WEAPONPOINT" || keyword == "ETCPOINT" || keyword == "BURNERSET" || keyword == "BURNER2")
        return halves.count(word) > 0;
    return layers.count(word) > 0;
}

// Quotes at most 30 characters for an error message and stops at the end of the text or of the
// line.
std::string Near(const char* p) {
    std::string s;
    for (int i = 0; i < 30 && p[i] && p[i] != '\r'; ++i)
        s += p[i];
    return s;
}

} // namespace

// Returns the first match when names repeat, or -1 when there is none.
int AniFile::Find(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name == name)
            return int(i);
    }
    return -1;
}

// A node counts as being under itself. The walk ends because ReadNodes gives each node a parent
// with a smaller index, or -1 for the root.
bool AniFile::Under(int node, int ancestor) const {
    for (int n = node; n >= 0; n = nodes[size_t(n)].parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

AniFile ParseAniFile(const std::vector<uint8_t>& bytes) {
    AniFile f;
    Cursor c{bytes};
    if (!c.Take(3 + 256)) {
        f.error = "shorter than the tag and text";
        return f;
    }
    f.hodOffset = c.at;
    if (bytes.size() - c.at < 7 || std::memcmp(bytes.data() + c.at, "HOD", 3) != 0) {
        f.error = "no HOD block";
        return f;
    }
    c.Take(7);
    if (!ReadNodes(c, &f)) {
        f.error = "the HOD block's node tree is damaged";
        return f;
    }
    f.hodSize = c.at - f.hodOffset;
    // A motion record repeats the 7-byte head and one record for each node of the tree: 20 nodes
    // give 7 + 20 * 328 = 6567 bytes.
    const size_t motionRecord = 7 + f.nodes.size() * kNodeRecord;
    for (int a = 0; a < kAnimations; ++a) {
        AniAnimation anim;
        // The result can be ignored, because a failed Take makes Int return 0 and the ok test
        // below catches it.
        c.Take(256);
        anim.keyCount = c.Int();
        anim.keysOffset = c.at;
        if (!c.ok || anim.keyCount < 0) {
            f.error = "animation " + std::to_string(a) + " has no key count";
            return f;
        }
        for (int k = 0; k < anim.keyCount; ++k) {
            // The remaining size is tested before the tag is compared, so the comparison stays
            // inside the buffer.
            if (!c.Take(30) || bytes.size() - c.at < motionRecord || std::memcmp(bytes.data() + c.at, "HOD", 3) != 0) {
                f.error = "animation " + std::to_string(a) + " key " + std::to_string(k) + " is not a motion record";
                return f;
            }
            c.Take(motionRecord);
        }
        const int32_t m = c.Int();
        // Testing ok on each round stops a damaged, huge count as soon as the bytes run out. A
        // negative count gives no events.
        for (int32_t j = 0; c.ok && j < m; ++j) {
            AniEvent e;
            e.time = c.Int();
            e.speed = c.Float();
            const int32_t len = c.Int();
            if (len > 0) {
                // The start is saved because Take moves the position past the text.
                const size_t at = c.at;
                if (c.Take(size_t(len)))
                    e.text.assign(reinterpret_cast<const char*>(bytes.data() + at), size_t(len));
            }
            anim.events.push_back(e);
        }
        if (!c.ok) {
            f.error = "animation " + std::to_string(a) + " ends inside its events";
            return f;
        }
        f.animations.push_back(std::move(anim));
    }
    // Left-over bytes set the error, but all the animations read so far are still returned.
    if (c.at != bytes.size())
        f.error = std::to_string(bytes.size() - c.at) + " bytes follow the last animation";
    return f;
}

// Walks the text to its terminating zero. The settings flag picks which group of keywords is
// allowed. The optional variables must cover the reader's whole array, since all of it is copied.
ScriptCheck CheckScript(const std::string& text, bool settings, const float* variables) {
    ScriptCheck out;
    ScriptReader r;
    r.OpenBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
    if (variables)
        std::memcpy(r.variables, variables, sizeof r.variables);
    // Returns a copy of the result, so a failing branch can return it directly. The quoted text
    // starts where the reader stands at that moment.
    auto fail = [&](const std::string& why) {
        if (out.error.empty())
            out.error = why + " at \"" + Near(r.cursor) + "\"";
        return out;
    };
    while (*r.cursor) {
        char* c = r.cursor;
        if (*c == ' ' || *c == '\t' || *c == ';') {
            ++r.cursor;
            continue;
        }
        // Only the pair counts as a line break; a lone one of the two characters falls through to
        // the unknown keyword error.
        if (c[0] == '\r' && c[1] == '\n') {
            r.cursor += 2;
            continue;
        }
        if (*c == '\'') {
            r.NextLine();
            continue;
        }
        if (*c == '@') {
            ++r.cursor;
            const int n = r.ReadInt();
            r.SkipBlanks();
            if (*r.cursor != '=')
                return fail("a variable without '='");
            ++r.cursor;
            const float v = r.ReadFloat();
            // The range test has to come before the number is used as an array index. For example,
            // @5=1.5 puts 1.5 into variable 5 and lists the pair in the result.
            if (n < 0 || n >= kScriptVariableCount)
                return fail("variable number outside 0-99");
            r.variables[n] = v;
            out.variables.push_back({n, v});
            continue;
        }
        const Keyword* k = nullptr;
        for (const Keyword& kw : kKeywords) {
            // This compares only the keyword's own length and the first hit wins, so longer names
            // must stand earlier in the table: with ATTACK before ATTACK2, the 2 would be left
            // over and fail the bracket test.
            if (std::strncmp(c, kw.name, std::strlen(kw.name)) == 0) {
                k = &kw;
                break;
            }
        }
        if (!k)
            return fail("unknown keyword");
        // Equal flags mean a mismatch: an event keyword in settings is true and true, a settings
        // keyword in an event text is false and false.
        if (k->event == settings)
            return fail(settings ? "an event keyword in the settings" : "a settings keyword in an event text");
        r.cursor += std::strlen(k->name);
        r.SkipBlanks();
        const bool pair = std::strcmp(k->name, "Move") == 0 || std::strcmp(k->name, "Force") == 0;
        // Move and Force are the two bracketed keywords that also need an equals sign.
        const char* open = k->form == 'A' ? "=" : (pair ? "=(" : "(");
        if (std::strncmp(r.cursor, open, std::strlen(open)) != 0)
            return fail(std::string("expected \"") + open + "\" after " + k->name);
        r.cursor += std::strlen(open);
        Statement s;
        s.keyword = k->name;
        // Numbers and words go into separate lists, each in its own order: the pattern isw gives
        // one number and two words.
        for (const char* a = k->args; *a; ++a) {
            if (*a == 'i') {
                s.numbers.push_back(r.ReadInt());
            } else if (*a == 'f') {
                s.numbers.push_back(r.ReadFloat());
            } else {
                char buffer[kScriptStringBytes];
                r.ReadString(std::span<char, kScriptStringBytes>(buffer, kScriptStringBytes));
                // The list size before the push is the index of this word, which tells the two
                // words of Voice apart.
                if (*a == 'w' && !WordAllowed(k->name, s.words.size(), buffer))
                    return fail(std::string("the word \"") + buffer + "\" in " + k->name);
                if (*a == 's' && buffer[0] == 0)
                    return fail(std::string("an empty name in ") + k->name);
                s.words.push_back(buffer);
            }
        }
        if (k->form == 'B') {
            r.SkipBlanks();
            if (*r.cursor != ')')
                return fail(std::string("no closing bracket after ") + k->name);
            ++r.cursor;
        } else if (*r.cursor == ')') {
            // The form without brackets must not end in one, so a stray closing bracket is
            // reported here with its keyword.
            return fail(std::string("a bracket after ") + k->name);
        }
        out.statements.push_back(std::move(s));
    }
    return out;
}

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Takes the bytes by value, so the in-place change does not reach a vector the caller keeps.
std::vector<uint8_t> Unscrambled(std::vector<uint8_t> bytes) {
    ScrambleBytes(bytes.data(), bytes.size(), kDataFileKey);
    return bytes;
}

std::string GameDir() {
    const char* dir = std::getenv("GAME_DIR");
    return dir ? dir : ".";
}

} // namespace robotdata
