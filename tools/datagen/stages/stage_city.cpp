// "map/City": a city of blocks on a grid of streets, a park at its heart and towers around it, under a clear sky.
#include "tools/datagen/data_writer.h"
#include "tools/datagen/stages/city_parts.h"
#include "tools/datagen/stages/stage_common.h"
#include "tools/datagen/stages/stage_textures.h"

namespace datagen::stages {
namespace {

bool WriteCity(const std::string& gameDir) {
    StageBuilder b("map/City");
    b.SetTitle("City: towers, offices and flats on a grid of streets, with a park at the centre");
    CityStyle style;
    style.seed = 1000;
    const CityKit kit = BuildCityKit(&b, style);
    FillCity(&b, kit, style, [](int, int) { return true; });
    b.SetSky(SkyDome(b.Textured("sky.png",
                                [] { return SkyTexture(Hex(0x3A70B8), Hex(0xC6D8E8), Hex(0xF4F4F2), 0.45f, 7); })),
             198, 216, 232);
    b.SetLight(255, 250, 238);
    b.SetWater(WaterSurface(b.Textured(
        "water.png", [] { return WaterTexture(Hex(0x1E4E6E), Hex(0x6A9EBE)); }, 0.8f, 40)));
    b.SetHitMesh(
        BoundaryMesh(b.Textured("barrier.png", [] { return BarrierTexture(Hex(0x40C8FF)); }), 900, 2100, 120, -12));
    b.SetMusic({"battle1.ogg", "battle2.ogg", "battle1.ogg", "battle2.ogg", "battle1.ogg"});
    b.SetPictureView(1500, 1500, 720);
    return b.Write(gameDir);
}

const DataWriter reg("stage_city", WriteCity);

} // namespace
} // namespace datagen::stages
