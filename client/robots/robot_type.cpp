// A robot type's construction, defaults and release.
#include "client/robots/robot_type.h"

#include "client/robots/script/script_event.h"

#include <cstring>

// Gives a type its starting values and frees what it holds. The constructor zeroes the members
// Reset does not touch, such as the turret names and parameters, and leaves the rest to Reset.
// Release frees the models, meshes and event lists and switches the point and turret entries off,
// but keeps names and numbers as they stand. Reset nulls the event pointers without freeing them,
// so a loaded type has to go through Release first.
RobotType::RobotType() {
    // Members the defaults leave alone still start at zero, so every client sees the same values.
    std::memset(eventCount, 0, sizeof eventCount);
    std::memset(events, 0, sizeof events);
    restBody = 0;
    std::memset(turretPart, 0, sizeof turretPart);
    std::memset(turretGunPart, 0, sizeof turretGunPart);
    std::memset(turretValue, 0, sizeof turretValue);
    std::memset(turretParams, 0, sizeof turretParams);
    Reset();
}

RobotType::~RobotType() {
    for (ScriptEvent*& e : events) {
        delete[] e;
        e = nullptr;
    }
}

void RobotType::Reset() {
    std::memset(eventCount, 0, sizeof eventCount);
    std::memset(events, 0, sizeof events);
    loaded = 0;
    std::memset(name, 0, sizeof name);
    hp = 0;
    score = 0;
    lockDist = 80;
    std::memset(subLockDist, 0, sizeof subLockDist);
    // Zeroing clears used, technique and the shader parameters; the colours then become opaque
    // white, while used stays 0 until a COLORSET statement fills the entry.
    for (ColourSet& set : colourSets) {
        std::memset(&set, 0, sizeof set);
        for (auto& c : set.colour)
            c[0] = c[1] = c[2] = c[3] = 1.0f;
    }
    std::memset(burnerMode, 0, sizeof burnerMode);
    std::memset(burnerPart, 0, sizeof burnerPart);
    for (float& s : burnerSize)
        s = 0.1f;
    std::memset(weaponPointMode, 0, sizeof weaponPointMode);
    std::memset(weaponPointPart, 0, sizeof weaponPointPart);
    std::memset(etcPointMode, 0, sizeof etcPointMode);
    std::memset(etcPointPart, 0, sizeof etcPointPart);
    std::memset(turretUsed, 0, sizeof turretUsed);
    std::memset(attackArmPart, 0, sizeof attackArmPart);
    std::memset(gunPart, 0, sizeof gunPart);
    std::memset(swordPart, 0, sizeof swordPart);
    generator = 1000;
    energy = 1000;
    std::memset(extraMeshValue, 0, sizeof extraMeshValue);
    aiKind = 0;
    aiValue = 40.0f;
    std::memset(aiWeaponMin, 0, sizeof aiWeaponMin);
    std::memset(aiWeaponMax, 0, sizeof aiWeaponMax);
    std::memset(aiWeaponPercent, 0, sizeof aiWeaponPercent);
    std::memset(aiWeaponEnergy, 0, sizeof aiWeaponEnergy);
}

void RobotType::Release() {
    model.Release();
    hitMesh.Release();
    hitUpMesh.Release();
    for (Mesh& m : extraMeshes)
        m.Release();
    for (int a = 0; a < kRobotAnimations; ++a) {
        // delete[] accepts null, so an animation without events needs no test. Pointer and count
        // are cleared together because CompileScript checks an event index against both.
        delete[] events[a];
        events[a] = nullptr;
        eventCount[a] = 0;
    }
    std::memset(burnerMode, 0, sizeof burnerMode);
    std::memset(etcPointMode, 0, sizeof etcPointMode);
    std::memset(turretUsed, 0, sizeof turretUsed);
    std::memset(weaponPointMode, 0, sizeof weaponPointMode);
    loaded = 0;
}
