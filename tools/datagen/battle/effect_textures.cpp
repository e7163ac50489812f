// The battle's effect pictures ("Texture" folder, scrambled): beams, glows, hit flashes, sparks, smoke, rings,
// flames, magic circles and the two 8 x 8 explosion sheets, under the names of the battle's effect table.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/battle/effect_shapes.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"

namespace battleart {

namespace {

using art::Canvas;
using art::FileKind;
using art::Rgba;

// Paints a fixed list of effect pictures and writes them under the game directory's "Texture"
// folder. Each table entry pairs a file name and a file kind with a small function that calls one
// of the shape painters with its sizes, colours and seed. Nothing is painted while the table is
// built: the writer turns the entries into jobs, and a job calls the entry's function and hands
// the canvas straight to the picture writer.
struct EffectPicture {
    const char* file;
    // X8R8G8B8 pictures (drawn additively, no alpha) are written as colour over black.
    FileKind kind;
    // A plain function pointer, so the table's lambdas must stay without captures; one that
    // captures a variable would not convert. Sizes, colours and seeds therefore stand as constants
    // inside each lambda.
    Canvas (*make)();
};

// Fills every field of the look except tailFade, which keeps its default of 0.4. The two widths
// are fractions of the picture's width and the three numbers before the seed are all floats, so a
// swapped pair still compiles.
RibbonLook Beam(Rgba core, Rgba glow, float coreWidth, float glowWidth, float flicker, uint32_t seed) {
    RibbonLook look;
    look.core = core;
    look.glow = glow;
    look.coreWidth = coreWidth;
    look.glowWidth = glowWidth;
    look.flicker = flicker;
    look.seed = seed;
    return look;
}

const Rgba kWhite{1, 1, 1, 1};

// Names that look alike are separate pictures: "Beam2.bmp" is a flickering ribbon, "beam2.png" a
// streak, and their extensions keep them apart even where case is ignored. The explosion sheets
// hold 8 x 8 frames, so 512 gives frames of 64 pixels and 1024 frames of 128.
const EffectPicture kPictures[] = {
    {"Beam.bmp", FileKind::kBmp,
     [] {
         // A core width of 0.09 on a picture 64 wide is 5.76 pixels, and a glow width of 0.26 is
         // 16.64. Changing the picture's width scales both.
         return Ribbon(64, 64, Beam(kWhite, {1, 0.25f, 0.6f, 1}, 0.09f, 0.26f, 0, 1));
     }},
    {"BlueBall.png", FileKind::kPngOpaque,
     [] {
         return Glow(128, {0.9f, 0.95f, 1, 1}, {0.15f, 0.4f, 1, 1}, 0.22f, 1.6f);
     }},
    {"explode2.png", FileKind::kPng, [] { return ExplosionSheet(512, false, 202); }},
    {"explode1.png", FileKind::kPng, [] { return ExplosionSheet(1024, true, 101); }},
    {"Beam2.bmp", FileKind::kBmp,
     [] {
         return Ribbon(64, 128, Beam({0.85f, 1, 0.95f, 1}, {0.2f, 1, 0.55f, 1}, 0.07f, 0.22f, 1.0f, 4));
     }},
    {"smokeline.png", FileKind::kPng,
     [] {
         return SmokeRibbon(64, 256, {0.95f, 0.95f, 0.95f, 1}, {0.55f, 0.55f, 0.58f, 1}, 6);
     }},
    {"laser2.bmp", FileKind::kBmp,
     [] {
         return Streak(32, 128, kWhite, {0.35f, 0.6f, 1, 1});
     }},
    {"burner.png", FileKind::kPngOpaque, [] { return Flame(64, 128, 8); }},
    {"burner2.png", FileKind::kPngOpaque,
     [] {
         return Glow(64, {1, 0.95f, 0.8f, 1}, {1, 0.55f, 0.15f, 1}, 0.2f, 2.0f);
     }},
    {"beamHit.png", FileKind::kPngOpaque,
     [] {
         return Flash(128, kWhite, {1, 0.3f, 0.65f, 1}, 8, 10);
     }},
    {"GSmoke.png", FileKind::kPng,
     [] {
         return Puff(128, {0.78f, 0.7f, 0.58f, 1}, {0.42f, 0.36f, 0.28f, 1}, 0.9f, 11);
     }},
    {"sabel.png", FileKind::kPng,
     [] {
         return Ribbon(64, 64, Beam(kWhite, {1, 0.3f, 0.55f, 1}, 0.12f, 0.3f, 0, 12));
     }},
    {"sabel_line.png", FileKind::kPng,
     [] {
         return SwordTrail(128, kWhite, {1, 0.35f, 0.6f, 1});
     }},
    {"beam2.png", FileKind::kPngOpaque,
     [] {
         return Streak(16, 64, kWhite, {1, 0.85f, 0.3f, 1});
     }},
    {"Beam3.bmp", FileKind::kBmp,
     [] {
         return Ribbon(64, 64, Beam({1, 1, 0.9f, 1}, {1, 0.65f, 0.1f, 1}, 0.12f, 0.3f, 0, 15));
     }},
    {"BlueRedBeam.png", FileKind::kPng,
     [] {
         return Ribbon(64, 64, Beam({0.6f, 0.8f, 1, 1}, {1, 0.15f, 0.1f, 1}, 0.1f, 0.3f, 0, 16));
     }},
    {"smoke.png", FileKind::kPng,
     [] {
         return Puff(128, {0.92f, 0.92f, 0.92f, 1}, {0.5f, 0.5f, 0.52f, 1}, 0.85f, 17);
     }},
    {"smoke2.png", FileKind::kPng,
     [] {
         return Puff(128, {0.45f, 0.44f, 0.43f, 1}, {0.12f, 0.12f, 0.12f, 1}, 0.9f, 18);
     }},
    {"smokeline_b.png", FileKind::kPng,
     [] {
         return SmokeRibbon(64, 256, {0.35f, 0.33f, 0.32f, 1}, {0.08f, 0.08f, 0.08f, 1}, 19);
     }},
    {"WindRing.png", FileKind::kPng, [] { return WindRing(128); }},
    {"beam3.png", FileKind::kPngOpaque,
     [] {
         return Streak(32, 64, kWhite, {0.3f, 0.6f, 1, 1});
     }},
    {"beam3Hit.png", FileKind::kPngOpaque,
     [] {
         return Flash(128, kWhite, {0.25f, 0.55f, 1, 1}, 6, 22);
     }},
    {"summon.png", FileKind::kPngOpaque,
     [] {
         return MagicCircle(256, {0.35f, 0.8f, 1, 1}, {0.85f, 0.5f, 1, 1}, 6, 23);
     }},
    {"BlueRedBeam2.png", FileKind::kPng,
     [] {
         // Colours the other way round from "BlueRedBeam.png": here the core is reddish and the
         // glow blue. It also flickers at half strength, where that one is steady.
         return Ribbon(64, 64, Beam({1, 0.7f, 0.6f, 1}, {0.2f, 0.35f, 1, 1}, 0.1f, 0.3f, 0.5f, 24));
     }},
    {"Beam4.png", FileKind::kPng,
     [] {
         return Ribbon(64, 64, Beam(kWhite, {0.65f, 0.25f, 1, 1}, 0.1f, 0.28f, 0, 25));
     }},
    {"Beam5.png", FileKind::kPng,
     [] {
         return Streak(16, 64, {1, 1, 0.85f, 1}, {1, 0.6f, 0.1f, 1});
     }},
    {"Beam6.png", FileKind::kPng,
     [] {
         return Ribbon(64, 64, Beam({0.9f, 1, 0.85f, 1}, {0.35f, 1, 0.2f, 1}, 0.1f, 0.27f, 0, 27));
     }},
    {"Beam7.png", FileKind::kPng,
     [] {
         return Ribbon(64, 64, Beam({1, 0.9f, 0.85f, 1}, {1, 0.12f, 0.08f, 1}, 0.1f, 0.28f, 0, 28));
     }},
    {"Beam8.png", FileKind::kPng,
     [] {
         return Ribbon(64, 64, Beam(kWhite, {0.1f, 0.85f, 1, 1}, 0.12f, 0.3f, 0.3f, 29));
     }},
    {"sabel_line2.png", FileKind::kPng,
     [] {
         return SwordTrail(128, kWhite, {0.3f, 0.75f, 1, 1});
     }},
    {"fire.png", FileKind::kPng, [] { return FireBall(128, 31); }},
    {"light.png", FileKind::kPng,
     [] {
         return Glow(64, kWhite, {0.8f, 0.9f, 1, 1}, 0.25f, 2.2f);
     }},
    {"magic.png", FileKind::kPng,
     [] {
         return MagicCircle(256, {1, 0.8f, 0.3f, 1}, {1, 0.45f, 0.2f, 1}, 5, 33);
     }},
    {"beamHit2.png", FileKind::kPng,
     [] {
         return Flash(128, kWhite, {0.3f, 1, 0.5f, 1}, 8, 34);
     }},
    {"Wing.png", FileKind::kPng, [] { return Wings(256, 128); }},
};

bool WriteEffectTextures(const std::string& gameDir) {
    std::vector<std::function<bool()>> jobs;
    // The loop variable must stay a reference: each job keeps a reference to the table entry
    // itself, which outlives the loop. A copy made per turn would be gone before the jobs run.
    for (const EffectPicture& p : kPictures)
        jobs.push_back(
            [&gameDir, &p] { return art::WritePicture(gameDir + "/Texture/" + p.file, p.make(), p.kind, true); });
    // The jobs also refer to the caller's gameDir, so they must be finished when this returns.
    return art::RunAll(jobs);
}

const art::ArtPart reg("battle_effects", WriteEffectTextures);

} // namespace

} // namespace battleart
