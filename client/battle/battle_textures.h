// The battle's pictures: the effect and HUD tables the set-up fills, and single pictures read with the data-file
// key from the start folder.
#pragma once

#include <cstdint>

class BattleScene;
class Texture;

// Colour that the keyed HUD pictures hold where they are empty.
constexpr uint32_t kHudColourKey = 0xFFC800C8u;

// One level at the file's own size; false (the texture left empty) when the file is missing or no picture.
bool LoadBattlePicture(Texture* texture, const char* startRelativePath);
// Every entry of the effect and HUD tables from the "Texture" folder; a file that cannot be read leaves its
// slot empty.
void LoadBattleTextureTables(BattleScene& scene);
