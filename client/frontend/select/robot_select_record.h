// What the selection scene shows of a robot and how it draws the robot's preview: "charaselect.sdt" in each
// robot folder.
#pragma once

#include <cstdint>

constexpr int kRobotSelectTextBytes = 100;
constexpr int kRobotSelectWeapons = 5;
// Fixed-function drawing, or the effect technique "Reflection".
constexpr int32_t kPreviewFixedFunction = 0;
constexpr int32_t kPreviewReflection = 1;

struct RobotSelectRecord {
    char name[kRobotSelectTextBytes] = {};
    char weapons[kRobotSelectWeapons][kRobotSelectTextBytes] = {};
    int32_t technique = kPreviewFixedFunction;
    float reflection = 0;
};

// Six text lines (name, weapons 1 to 5; each read with a 99-byte buffer, the line break kept when it fits), then
// "technique,reflection". A missing file leaves the record empty; with shaders disabled (exactly 1) the technique
// is 0. 1 when the file was read.
int32_t ReadRobotSelectRecord(const char* fileName, uint8_t disableShader, RobotSelectRecord* record);
