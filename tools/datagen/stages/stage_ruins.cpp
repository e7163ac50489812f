// "map/City3": the same kind of city after the fighting: shattered towers, rubble, craters, dead trees and a sky
// of smoke lit by fires.
#include "tools/datagen/data_writer.h"
#include "tools/datagen/stages/city_parts.h"
#include "tools/datagen/stages/stage_common.h"
#include "tools/datagen/stages/stage_textures.h"

namespace datagen::stages {
namespace {

// Builds a city stage that is ordinary city from edge to edge, with the damage expressed through
// the style. The style has to be filled in before BuildCityKit, since the kit and then FillCity
// both receive it. Sky, light, water, barrier and music follow, and Write ends the work.
bool WriteRuins(const std::string& gameDir) {
    StageBuilder b("map/City3");
    b.SetTitle("Ruined city: broken towers, rubble and craters under a sky of smoke");
    CityStyle style;
    style.seed = 3000;
    style.damage = 0.8f;
    style.brokenTops = true;
    style.grass = Hex(0x5E6A3A);
    style.dryness = 0.8f;
    style.leaves = Hex(0x4A4630);
    const CityKit kit = BuildCityKit(&b, style);
    // Every cell is accepted, so no cell needs a row set by hand here.
    FillCity(&b, kit, style, [](int, int) { return true; });
    b.SetSky(SkyDome(b.Textured("sky.png",
                                [] { return SkyTexture(Hex(0x3A3430), Hex(0xC08A5A), Hex(0x6A5E56), 0.7f, 13); })),
             176, 132, 96);
    b.SetLight(255, 196, 150);
    b.SetWater(WaterSurface(b.Textured(
        "water.png", [] { return WaterTexture(Hex(0x2A3228), Hex(0x5A6248)); }, 0.5f, 30)));
    b.SetHitMesh(
        BoundaryMesh(b.Textured("barrier.png", [] { return BarrierTexture(Hex(0xFF7040)); }), 900, 2100, 120, -12));
    b.SetMusic({"battle2.ogg", "battle1.ogg", "battle2.ogg", "battle1.ogg", "battle2.ogg"});
    b.SetPictureView(1500, 1500, 720);
    return b.Write(gameDir);
}

const DataWriter reg("stage_ruins", WriteRuins);

} // namespace
} // namespace datagen::stages
