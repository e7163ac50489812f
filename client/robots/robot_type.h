// One compiled robot or battleship model: the animated model, the two hit meshes, the event lists of its
// animations and the settings of its robot script. Loaded once per battle and shared by every unit of the model.
#pragma once

#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model.h"
#include "client/engine/files/script_reader.h"

#include <atomic>
#include <cstdint>
#include <string>

struct ScriptEvent;

constexpr int kRobotTypeCount = 50;
constexpr int kBattleshipTypeCount = 20;
constexpr int kRobotAnimations = 200;
constexpr int kColourSets = 10;
constexpr int kColourSetEntries = 20;
constexpr int kShaderParams = 10;
constexpr int kBurnerPoints = 20;
constexpr int kWeaponPoints = 30;
constexpr int kEtcPoints = 20;
constexpr int kTurrets = 20;
constexpr int kTurretParams = 5;
constexpr int kPartNames = 20;
constexpr int kExtraMeshes = 20;
constexpr int kAiWeaponSlots = 5;
constexpr int kPartNameSize = 100;
constexpr int kSubLockDists = 20;
constexpr int kRobotNameSize = 256;

// Colour set s of a type, chosen by a unit's colour-set number.
struct ColourSet {
    int32_t used[kColourSetEntries];
    float colour[kColourSetEntries][4]; // red, green, blue, alpha of material i
    uint8_t technique;
    float shaderParams[kShaderParams];
};

struct RobotType {
    RobotType();
    ~RobotType();
    RobotType(const RobotType&) = delete;
    RobotType& operator=(const RobotType&) = delete;

    void Reset();
    void Release();

    // The files of a robot's folder, each named inside it: the two hit meshes, "Script.spt" and "Script.ani";
    // loaded is set last. Files that are missing or damaged leave their part empty. Always 1.
    int32_t LoadFolder(const char* folder);
    // A battleship's folder: "hit.x" only, then the two scripts; loaded is not used for battleships.
    int32_t LoadBattleshipFolder(const char* folder);
    // The scrambled settings script, compiled as settings; 1 (nothing is compiled when it cannot be read).
    int32_t LoadSettingsScript(const char* fileName, uint32_t key);
    // The model, its 200 animations and their compiled event lists; 1. A file that ends early keeps what was
    // read; a count that the rest of the file cannot hold ends the reading there.
    int32_t LoadAnimationFile(const char* fileName);
    // One text through the type's reader: settings with animation = eventIndex = -1, else record eventIndex of
    // the animation's event list. Problems are shown as message boxes; always 1.
    int32_t CompileScript(const char* text, int32_t animation, int32_t eventIndex);

    ScriptReader reader;
    Model model;
    Mesh hitMesh;
    Mesh hitUpMesh;
    int32_t eventCount[kRobotAnimations];
    ScriptEvent* events[kRobotAnimations];
    std::atomic<int32_t> loaded; // written last by the loader, read without the lock
    char name[kRobotNameSize];
    int32_t hp;
    int32_t score;
    int32_t restBody;
    int32_t lockDist;
    int32_t subLockDist[kSubLockDists];
    ColourSet colourSets[kColourSets];
    uint8_t burnerMode[kBurnerPoints];
    char burnerPart[kBurnerPoints][kPartNameSize];
    float burnerSize[kBurnerPoints];
    uint8_t weaponPointMode[kWeaponPoints];
    char weaponPointPart[kWeaponPoints][kPartNameSize];
    uint8_t etcPointMode[kEtcPoints];
    char etcPointPart[kEtcPoints][kPartNameSize];
    uint8_t turretUsed[kTurrets];
    char turretPart[kTurrets][kPartNameSize];
    char turretGunPart[kTurrets][kPartNameSize];
    uint8_t turretValue[kTurrets];
    float turretParams[kTurretParams][kTurrets];
    char attackArmPart[2][kPartNameSize];
    char gunPart[kPartNames][kPartNameSize];
    char swordPart[kPartNames][kPartNameSize];
    int32_t generator;
    int32_t energy;
    Mesh extraMeshes[kExtraMeshes];
    uint8_t extraMeshValue[kExtraMeshes];
    int16_t aiKind;
    float aiValue;
    float aiWeaponMin[kAiWeaponSlots];
    float aiWeaponMax[kAiWeaponSlots];
    uint8_t aiWeaponPercent[kAiWeaponSlots];
    int16_t aiWeaponEnergy[kAiWeaponSlots];
    // The folder being loaded; the files the scripts name are looked up in it.
    std::string folderPath;

private:
    void LoadFiles(const char* folder, bool upperHitMesh);
};
