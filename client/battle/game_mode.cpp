// Names of the game modes.
#include "client/battle/game_mode.h"

namespace {

// Maps a mode number to its CP932 menu name; the rows are indexed by the mode value, so their
// order has to follow the mode constants.
const char* const kModeNames[kGameModeCount] = {
    "\x83T\x83o\x83"
    "C\x83o\x83\x8B\x83\x82\x81[\x83h",                       // サバイバルモード
    "\x97\xFB\x8FK\x83\x82\x81[\x83h(\x89\xBC)",              // 練習モード(仮)
    "\x83`\x81[\x83\x80\x83o\x83g\x83\x8B\x83\x82\x81[\x83h", // チームバトルモード
    "\x83u\x83\x8A\x83"
    "b\x83"
    "c\x83^\x83N\x83"
    "e\x83"
    "B\x83N\x83X\x83\x82\x81[\x83h", // ブリッツタクティクスモード
    "\x83I\x83\x93\x83\x89\x83"
    "C\x83\x93\x91\xCE\x90\xED\x83\x82\x81[\x83h", // オンライン対戦モード
};

} // namespace

// A negative or too large mode gives an empty text, not null, so the result can be printed
// directly.
const char* GameModeName(int32_t mode) {
    return mode >= 0 && mode < kGameModeCount ? kModeNames[mode] : "";
}
