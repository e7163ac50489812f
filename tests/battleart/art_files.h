// Every picture the battle, the title, the selection, the login and the room scenes load from the "Texture"
// folder, with the format and colour key they are loaded with and the size their drawing code addresses.
#pragma once

#include "platform/gfx/image_decode.h"

#include <cstdint>

namespace battleart_test {

// Pairs each picture with the format and colour key it is loaded with and with a rule for judging
// its size. The load test walks the rows, loads each name below Texture/ and lets the row's check
// decide how width and height are compared with what arrived. The colour key test walks the same
// rows and skips those whose key is 0. A new row therefore enters both tests without further code,
// and its check has to suit the way the picture is drawn.
enum class Check {
    // The two sides are lower bounds, tested separately: for a 28 x 600 row a 32 x 1024 picture
    // passes, while a 1024 x 512 one fails on its height alone.
    kAtLeast, // the code addresses texels up to this size
    // A larger picture fails just as a smaller one does: a 64 x 64 row rejects 128 x 128.
    kExact,   // the code relies on the whole size
    // The side must also divide by 8, so that all 64 cells have whole texel sizes: 256 gives cells
    // of 32, while 260 leaves a remainder of 4 and fails. Only the row's width is compared, since
    // the picture has to be square anyway.
    kSheet,   // a square 8 x 8 sheet whose side is at least this
};

// The rows fill this struct by position, so the order of the fields is part of the table. Width
// and height share one type, and swapping them in a row still compiles.
struct ArtFile {
    // The extension counts: Beam2.bmp and beam2.png are two pictures with rows of their own, as
    // are Beam3.bmp and beam3.png.
    const char* name; // below "Texture/"
    // Only printed in the load test's trace. Rectangles quoted here are not parsed, so width and
    // height must be kept in step by hand: 11 cells of 46 make the 506 of digifont.png.
    const char* loadedBy;
    // Used by the load test alone; the tests that look at texels decode the file without it.
    plat::gfx::PixelFormat format; // kUnknown: the file's own
    // 0 means no key. Any other value is compared with the whole texel at (0, 0), so its alpha
    // byte matters too.
    uint32_t colourKey;
    // Picks the case in the load test's switch, which has no default: a new Check value needs a
    // case there, or its rows pass at any size.
    Check check;
    // In texels. For a lower bound this is the far edge of what is read, not the size of one part:
    // the gauge frame starts 15 above its 600 high column, hence 615, and the radar blip ends at x
    // 206, hence 206 x 200.
    uint32_t width, height;
};

// Opaque ARGB with red and blue at 200 and no green. Keyed pictures must carry exactly this value
// in their top left texel.
constexpr uint32_t kKey = 0xFFC800C8u;
using PF = plat::gfx::PixelFormat;

// The effect table (slot 5 is never loaded), then the HUD table, then the pictures the tasks and scenes load.
inline constexpr ArtFile kArtFiles[] = {
    {"Beam.bmp", "effect 0", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"BlueBall.png", "effect 1", PF::kX8R8G8B8, 0, Check::kAtLeast, 16, 16},
    {"explode2.png", "effect 2", PF::kUnknown, 0, Check::kSheet, 256, 256},
    {"explode1.png", "effect 3", PF::kUnknown, 0, Check::kSheet, 256, 256},
    {"Beam2.bmp", "effect 4", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"smokeline.png", "effect 6", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"laser2.bmp", "effect 7", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"burner.png", "effect 8", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"burner2.png", "effect 9", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"beamHit.png", "effect 10", PF::kX8R8G8B8, 0, Check::kAtLeast, 16, 16},
    {"GSmoke.png", "effect 11", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"sabel.png", "effect 12", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"sabel_line.png", "effect 13", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"beam2.png", "effect 14", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"Beam3.bmp", "effect 15", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"BlueRedBeam.png", "effect 16", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"smoke.png", "effect 17", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"smoke2.png", "effect 18", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"smokeline_b.png", "effect 19", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"WindRing.png", "effect 20", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"beam3.png", "effect 21", PF::kX8R8G8B8, 0, Check::kAtLeast, 8, 8},
    {"beam3Hit.png", "effect 22", PF::kX8R8G8B8, 0, Check::kAtLeast, 16, 16},
    {"summon.png", "effect 23", PF::kX8R8G8B8, 0, Check::kAtLeast, 16, 16},
    {"BlueRedBeam2.png", "effect 24", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"Beam4.png", "effect 25", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"Beam5.png", "effect 26", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"Beam6.png", "effect 27", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"Beam7.png", "effect 28", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"Beam8.png", "effect 29", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"sabel_line2.png", "effect 30", PF::kUnknown, 0, Check::kAtLeast, 8, 8},
    {"fire.png", "effect 31", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"light.png", "effect 32", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"magic.png", "effect 33", PF::kUnknown, 0, Check::kAtLeast, 64, 64},
    {"beamHit2.png", "effect 34", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"Wing.png", "effect 35", PF::kUnknown, 0, Check::kAtLeast, 64, 32},

    {"sys1.png", "HUD 0", PF::kA8R8G8B8, kKey, Check::kAtLeast, 16, 16},
    {"Lock2.png", "HUD 1 (lock ring, 64 x 64)", PF::kA8R8G8B8, kKey, Check::kExact, 64, 64},
    {"gauge1.png", "HUD 2 (boost column rect 0,e,28,600)", PF::kUnknown, 0, Check::kAtLeast, 28, 600},
    {"gauge2.png", "HUD 3 (gauge frame at 30,100 around the column at 32,115)", PF::kUnknown, 0, Check::kAtLeast, 32,
     615},
    {"hp.png", "HUD 4 (rect 0,0,313,129)", PF::kUnknown, 0, Check::kAtLeast, 313, 129},
    {"sys3.png", "HUD 5", PF::kA8R8G8B8, kKey, Check::kAtLeast, 16, 16},
    {"Lock.png", "HUD 6 (reticle, 64 x 64)", PF::kA8R8G8B8, kKey, Check::kExact, 64, 64},
    {"dot.png", "HUD 7, title 2, select 2 (one texel)", PF::kX8R8G8B8, 0, Check::kExact, 1, 1},
    {"Complete.png", "HUD 8, result picture", PF::kUnknown, 0, Check::kAtLeast, 64, 32},
    {"Failed.png", "HUD 9, result picture", PF::kUnknown, 0, Check::kAtLeast, 64, 32},
    {"l.png", "HUD 10 (radar rect 0,0,200,200, blip 201,0,206,5)", PF::kUnknown, 0, Check::kAtLeast, 206, 200},
    {"allow_l.png", "HUD 11 (at 0,256)", PF::kUnknown, 0, Check::kAtLeast, 16, 64},
    {"allow_u.png", "HUD 12 (at 384,0)", PF::kUnknown, 0, Check::kAtLeast, 64, 16},
    {"allow_r.png", "HUD 13 (at 960,256)", PF::kUnknown, 0, Check::kExact, 64, 256},
    {"allow_d.png", "HUD 14 (at 384,704)", PF::kUnknown, 0, Check::kExact, 256, 64},
    {"gauge3.png", "HUD 15 (energy column rect 0,e,28,600)", PF::kUnknown, 0, Check::kAtLeast, 28, 600},
    {"digifont.png", "HUD 16 (11 cells of 46 x 64)", PF::kUnknown, 0, Check::kAtLeast, 506, 64},
    {"window.png", "HUD 17 (rect 0,0,256,90)", PF::kUnknown, 0, Check::kAtLeast, 256, 90},
    {"Font.png", "HUD 18, name entry (8 x 4 cells of 64 x 64)", PF::kUnknown, 0, Check::kAtLeast, 512, 256},
    {"RankCursor.png", "HUD 19, name entry cursor", PF::kUnknown, 0, Check::kExact, 64, 64},
    {"rest.png", "HUD 20 (lives icons 32 apart)", PF::kUnknown, 0, Check::kExact, 32, 32},
    {"Ext.png", "HUD 21 (special fill at 196,742)", PF::kUnknown, 0, Check::kAtLeast, 64, 8},
    {"Ext_w.png", "HUD 22 (special frame)", PF::kUnknown, 0, Check::kAtLeast, 64, 8},
    {"Ext2.png", "HUD 23 (charge overlay)", PF::kUnknown, 0, Check::kAtLeast, 64, 8},

    {"startbattle.png", "start banner", PF::kUnknown, 0, Check::kAtLeast, 64, 32},
    {"result.png", "name entry screen", PF::kUnknown, 0, Check::kExact, 1024, 768},
    {"ranking.png", "ranking table", PF::kUnknown, 0, Check::kExact, 1024, 768},
    {"NetResult.png", "online results", PF::kUnknown, 0, Check::kExact, 1024, 768},
    {"Logo.png", "title logo at 197,100", PF::kA8R8G8B8, kKey, Check::kExact, 630, 220},
    {"gameMode_01.png", "title (not drawn)", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"gameMode_02.png", "title (not drawn)", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"gameMode_03.png", "title (not drawn)", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"gameMode_04.png", "title (not drawn)", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"netLogin.png", "login scene backdrop", PF::kUnknown, 0, Check::kExact, 1024, 768},
    {"netRoom.png", "room scene backdrop", PF::kUnknown, 0, Check::kExact, 1024, 768},
    {"netRoomStart.png", "room: battle begins", PF::kUnknown, 0, Check::kExact, 1024, 768},
    {"NowBattle.png", "room: a player in battle", PF::kUnknown, 0, Check::kAtLeast, 64, 32},
    {"RoomCursor.png", "room: mouse cursor", PF::kUnknown, 0, Check::kAtLeast, 16, 16},
    {"Button_L.png", "room: left buttons 16 apart", PF::kUnknown, 0, Check::kExact, 16, 16},
    {"Button_R.png", "room: right buttons", PF::kUnknown, 0, Check::kExact, 16, 16},
};

} // namespace battleart_test
