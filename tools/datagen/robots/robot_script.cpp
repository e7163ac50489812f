// Writing the settings statements: name and gauges, colour sets, named parts, extra meshes, computer pilot.
#include "tools/datagen/robots/robot_script.h"

#include "platform/os/text.h"
#include "tools/datagen/robots/robot_motions.h"

#include <algorithm>
#include <cstdio>

namespace robots {

namespace {

// Builds two text outputs from a robot design: the settings script and the short selection record.
// Both gather their lines first, then convert each to CP932 and end it with CR LF, so the joining
// is done beforehand on unconverted strings. SubCost and SubRange read a sub weapon's shots to
// give the computer pilot an energy figure and a firing distance.
const char* Half(bool upper) {
    return upper ? "UP" : "DOWN";
}

// Shots with proc 53 and up add nothing here, and a count below 1 is charged as one: words[1] of
// 30 with count 3 plus 20 with count 0 makes 110.
int SubCost(const SubWeapon& w) {
    int cost = 0;
    for (const Shot& s : w.shots) {
        if (s.proc < 53)
            cost += s.words[1] * std::max(1, s.count);
    }
    return cost;
}

// How far away a weapon is worth firing, by what it launches.
void SubRange(const SubWeapon& w, float* lo, float* hi) {
    *lo = 8;
    *hi = 70;
    // Each matching shot overwrites the range, so the last one decides: proc 7 then 3 ends at 20
    // to 100, the reverse at 0 to 25. With no match, 8 to 70 stays.
    for (const Shot& s : w.shots) {
        switch (s.proc) {
        case 7:
        case 16:
        case 27:
        case 53:
        case 56:
            *lo = 0, *hi = 25;
            break;
        case 3:
        case 4:
        case 10:
        case 22:
        case 24:
        case 25:
        case 28:
            *lo = 20, *hi = 100;
            break;
        default:
            break;
        }
    }
}

} // namespace

std::string SettingsScript(const RobotDesign& d, const BuiltRobot& body, const std::vector<ExtraMesh>& extras,
                           const std::string& gameFolder) {
    std::vector<std::string> lines;
    auto add = [&](const std::string& s) { lines.push_back(s); };
    char buf[256];
    add("' " + d.motto + " : settings");
    add("Name = " + d.name);
    add("HP = " + std::to_string(d.hp));
    add("Score = " + std::to_string(d.score));
    add("RestBody = " + std::to_string(d.restBody));
    // The value goes into @0 first because the next statement reads it.
    add("@0=" + std::to_string(d.lockDist));
    add("LockDist = @0");
    // Integer halving: 75 gives 37.
    add("SubLockDist(0," + std::to_string(d.lockDist / 2) + ")");
    add("Generator = " + std::to_string(d.generator));
    add("Energy = " + std::to_string(d.energy));
    add("' values the animation events read");
    add("@" + std::to_string(kArmCostVariable) + "=" + std::to_string(d.armShot.words[1]));
    add("@" + std::to_string(kMeleePowerVariable) + "=" + std::to_string(d.melee.power));
    add("' colour sets: set, material, alpha, red, green, blue");
    const std::vector<ColourSetDef> sets = ColourSets(d);
    for (size_t s = 0; s < sets.size(); ++s) {
        for (int e = 0; e < int(kSlotCount); ++e) {
            const Colour& c = sets[s].slot[e];
            // The strings from Num last until the call ends, so their c_str pointers stay valid
            // inside it.
            std::snprintf(buf, sizeof buf, "COLORSET(%zu,%d,1,%s,%s,%s)", s, e, Num(c.r).c_str(), Num(c.g).c_str(),
                          Num(c.b).c_str());
            add(buf);
        }
        std::snprintf(buf, sizeof buf, "Shader(%zu,%d,%s,0,0,0,0,0,0,0,0,0)", s, sets[s].technique,
                      Num(sets[s].reflection).c_str());
        add(buf);
    }
    add("' parts");
    for (size_t i = 0; i < body.burners.size(); ++i)
        add("BURNERSET(" + std::to_string(i) + "," + body.burners[i].part + "," + Num(body.burners[i].size) + "," +
            Half(body.burners[i].upper) + ")");
    // Points carry their own index, unlike the burners, guns, swords and extra meshes, which are
    // numbered by list position, so reordering those lists renumbers them.
    for (const NamedPoint& p : body.weaponPoints)
        add("WEAPONPOINT(" + std::to_string(p.index) + "," + p.part + "," + Half(p.upper) + ")");
    for (const NamedPoint& p : body.etcPoints)
        add("ETCPOINT(" + std::to_string(p.index) + "," + p.part + "," + Half(p.upper) + ")");
    for (int i = 0; i < 2; ++i)
        add("ATTACKARMSET(" + std::to_string(i) + "," + body.attackArm[i] + ")");
    for (size_t i = 0; i < body.gunParts.size(); ++i)
        add("GUNFILENAME(" + std::to_string(i) + "," + body.gunParts[i] + ")");
    for (size_t i = 0; i < body.swordParts.size(); ++i)
        add("SWORDFILENAME(" + std::to_string(i) + "," + body.swordParts[i] + ")");
    // No separator is added between gameFolder and the file name, so the folder must bring its
    // own.
    for (size_t i = 0; i < extras.size(); ++i)
        add("LoadXFile(" + std::to_string(i) + "," + gameFolder + extras[i].file + "," +
            std::to_string(extras[i].renderMode) + ")");
    add("' computer pilot: kind and distance, then per button: from, to, chance, energy");
    add("AISetting(" + std::to_string(d.aiKind) + "," + Num(d.aiDistance) + ")");
    add("AIWeaponSetting(0,0," + std::to_string(d.lockDist) + ",80," + std::to_string(d.armShot.words[1]) + ")");
    add("AIWeaponSetting(1,0," + Num(d.melee.lunge ? 14.0f : 6.0f) + ",60,0)");
    // Buttons 0 and 1 are taken by the arm shot and melee, so at most three subs go to 2 to 4,
    // with chances 30, 40 and 50.
    for (size_t k = 0; k < d.subs.size() && k < 3; ++k) {
        float lo = 0, hi = 0;
        SubRange(d.subs[k], &lo, &hi);
        add("AIWeaponSetting(" + std::to_string(k + 2) + "," + Num(lo) + "," + Num(hi) + "," +
            std::to_string(30 + 10 * int(k)) + "," + std::to_string(SubCost(d.subs[k])) + ")");
    }
    std::string text;
    for (const std::string& l : lines)
        text += plat::os::Utf8ToCp932(l) + "\r\n";
    return text;
}

std::string SelectRecord(const RobotDesign& d) {
    std::vector<std::string> lines = {d.name, d.armLabel};
    for (size_t k = 0; k < 3; ++k)
        lines.push_back(k < d.subs.size() ? d.subs[k].label : std::string());
    lines.push_back(d.meleeLabel);
    std::string text;
    for (const std::string& l : lines)
        text += plat::os::Utf8ToCp932(l) + "\r\n";
    char tail[64];
    std::snprintf(tail, sizeof tail, "%d,%f\r\n", d.shader, double(d.reflection));
    return text + tail;
}

} // namespace robots
