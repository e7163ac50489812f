// A robot's palette: the root mesh's materials with their pictures, and the ten colour sets that recolour them.
#pragma once

#include "tools/datagen/robots/robot_design.h"
#include "tools/datagen/x_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace robots {

constexpr int kColourSetCount = 10;

struct ColourSetDef {
    Colour slot[kSlotCount];
    int technique = 0;
    float reflection = 0;
};

// Set 0 is the design's own; set t (1-9) wears the team colour t on its main armour (the battle gives computer
// units their team's set); set 3 of every robot is a white and gold parade finish.
std::vector<ColourSetDef> ColourSets(const RobotDesign& design);

// The palette X file: one tiny triangle per slot, each slot a material with set 0's colour and a picture.
datagen::XMesh PaletteMesh(const RobotDesign& design, const std::string& pictureFolder);
std::string PicturePath(const std::string& gameFolder, int slot);
// The slot's picture (64 x 64, 0xAARRGGBB), light grey so the material colour shows through.
std::vector<uint32_t> SlotPicture(int slot, unsigned seed);
constexpr int kSlotPictureSize = 64;

} // namespace robots
