// What the tests that photograph a battle share: the battle's world pass as a task, the application pointed at
// the generated game, the city stage with the effect pictures a test needs, and the translucent passes' states.
#pragma once

#include "client/world/battle_scene.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The battle's world pass, as its update and collision tasks run it.
class WorldStep : public Task {
public:
    int Update() override;
    BattleScene* scene = nullptr;
};

// Points the application at the generated game (GAME_DIR) with a window of this size and a short view; returns
// the game folder, or nullptr when GAME_DIR is not set.
const char* StartPictureApp(int width, int height);

// The city stage in a fresh scene, with its map grid built.
void LoadCity(BattleScene& scene, const std::string& game);

using EffectPicture = std::pair<int, const char*>; // effect texture slot, file in the game's Texture folder

// Returns the first picture that did not load, empty when all did.
std::string LoadEffectPictures(BattleScene& scene, const std::string& game, const std::vector<EffectPicture>& pictures);

// Lighting, fog, depth writes and culling off for what is drawn translucent; EndTranslucent puts them back as the
// battle's passes leave them and returns the finished frame. Blending is left as it stands unless asked for.
void BeginTranslucent(bool alphaBlend = false);
std::vector<uint32_t> EndTranslucent();

} // namespace testsupport
