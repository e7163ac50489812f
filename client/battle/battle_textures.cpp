// The effect and HUD picture tables, with the formats some entries are forced to.
#include "client/battle/battle_textures.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/texture.h"
#include "client/engine/files/scramble.h"
#include "client/world/battle_scene.h"

#include <iterator>
#include <string>

namespace {

using plat::gfx::PixelFormat;

// Reads the battle's effect and HUD pictures into the scene's texture arrays, and single pictures
// on request. Each table row names a target slot, a file and a look, and LoadTable turns the look
// into a pixel format and a colour key before reading the file. Both ways in build their paths
// from the start folder and read with the same data-file key, one level per picture and no
// filtering.
constexpr uint32_t kNoFilter = 1;
constexpr const char kTextureFolder[] = "Texture";

// kOwn leaves the format to the loader. kOpaque forces a format without alpha bits, so
// transparency stored in the file is dropped. kKeyed forces a format with alpha and adds the HUD
// colour key.
enum class Look { kOwn, kOpaque, kKeyed };

// slot is the index into the target array, not the row's position in the table.
struct TableEntry {
    int slot;
    const char* file;
    Look look;
};

// Slot 5 has no row, so from "smokeline.png" on a row's position is one less than its slot, and
// LoadTable leaves slot 5 untouched. Some names differ by little more than their extension:
// "Beam2.bmp" is slot 4 and "beam2.png" is slot 14.
const TableEntry kEffectTextures[] = {
    {0, "Beam.bmp", Look::kOpaque},      {1, "BlueBall.png", Look::kOpaque}, {2, "explode2.png", Look::kOwn},
    {3, "explode1.png", Look::kOwn},     {4, "Beam2.bmp", Look::kOpaque},    {6, "smokeline.png", Look::kOwn},
    {7, "laser2.bmp", Look::kOpaque},    {8, "burner.png", Look::kOpaque},   {9, "burner2.png", Look::kOpaque},
    {10, "beamHit.png", Look::kOpaque},  {11, "GSmoke.png", Look::kOwn},     {12, "sabel.png", Look::kOwn},
    {13, "sabel_line.png", Look::kOwn},  {14, "beam2.png", Look::kOpaque},   {15, "Beam3.bmp", Look::kOpaque},
    {16, "BlueRedBeam.png", Look::kOwn}, {17, "smoke.png", Look::kOwn},      {18, "smoke2.png", Look::kOwn},
    {19, "smokeline_b.png", Look::kOwn}, {20, "WindRing.png", Look::kOwn},   {21, "beam3.png", Look::kOpaque},
    {22, "beam3Hit.png", Look::kOpaque}, {23, "summon.png", Look::kOpaque},  {24, "BlueRedBeam2.png", Look::kOwn},
    {25, "Beam4.png", Look::kOwn},       {26, "Beam5.png", Look::kOwn},      {27, "Beam6.png", Look::kOwn},
    {28, "Beam7.png", Look::kOwn},       {29, "Beam8.png", Look::kOwn},      {30, "sabel_line2.png", Look::kOwn},
    {31, "fire.png", Look::kOwn},        {32, "light.png", Look::kOwn},      {33, "magic.png", Look::kOwn},
    {34, "beamHit2.png", Look::kOwn},    {35, "Wing.png", Look::kOwn},
};

// Slots 0 to 23 without a gap. The two lock pictures and the two sys sheets are keyed by colour.
const TableEntry kHudTextures[] = {
    {0, "sys1.png", Look::kKeyed},   {1, "Lock2.png", Look::kKeyed},     {2, "gauge1.png", Look::kOwn},
    {3, "gauge2.png", Look::kOwn},   {4, "hp.png", Look::kOwn},          {5, "sys3.png", Look::kKeyed},
    {6, "Lock.png", Look::kKeyed},   {7, "dot.png", Look::kOpaque},      {8, "Complete.png", Look::kOwn},
    {9, "Failed.png", Look::kOwn},   {10, "l.png", Look::kOwn},          {11, "allow_l.png", Look::kOwn},
    {12, "allow_u.png", Look::kOwn}, {13, "allow_r.png", Look::kOwn},    {14, "allow_d.png", Look::kOwn},
    {15, "gauge3.png", Look::kOwn},  {16, "digifont.png", Look::kOwn},   {17, "window.png", Look::kOwn},
    {18, "Font.png", Look::kOwn},    {19, "RankCursor.png", Look::kOwn}, {20, "rest.png", Look::kOwn},
    {21, "Ext.png", Look::kOwn},     {22, "Ext_w.png", Look::kOwn},      {23, "Ext2.png", Look::kOwn},
};

std::string StartPath(const char* relative) {
    return std::string(GetApp().startDirectory) + "/" + relative;
}

// The load results are not looked at, so one unreadable file does not stop the rows after it.
// Nothing here checks the slot, so each row has to fit the array passed as table.
void LoadTable(Texture* table, const TableEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const TableEntry& e = entries[i];
        PixelFormat format = PixelFormat::kUnknown;
        uint32_t key = 0;
        if (e.look == Look::kOpaque)
            format = PixelFormat::kX8R8G8B8;
        else if (e.look == Look::kKeyed) {
            format = PixelFormat::kA8R8G8B8;
            // The key includes alpha: 0xFFC800C8 is alpha 255, red 200, green 0, blue 200. The
            // format set above has alpha bits, which the keyed pixels need to become transparent.
            key = kHudColourKey;
        }
        const std::string path = StartPath(kTextureFolder) + "/" + e.file;
        table[e.slot].LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, format, kPoolManaged,
                                        kNoFilter, kNoFilter, key, nullptr, kDataFileKey);
    }
}

} // namespace

// Uses the same settings as a kOwn row, no forced format and no key. The loader's result 1 becomes
// true and any other value false.
bool LoadBattlePicture(Texture* texture, const char* startRelativePath) {
    const std::string path = StartPath(startRelativePath);
    return texture->LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, PixelFormat::kUnknown,
                                      kPoolManaged, kNoFilter, kNoFilter, 0, nullptr, kDataFileKey) == 1;
}

void LoadBattleTextureTables(BattleScene& scene) {
    LoadTable(scene.effectTextures, kEffectTextures, std::size(kEffectTextures));
    LoadTable(scene.hudTextures, kHudTextures, std::size(kHudTextures));
}
