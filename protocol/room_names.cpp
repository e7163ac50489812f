// Room and rule names in CP932.
#include "protocol/room_names.h"

const char* const kRoomNames[kRoomNameCount] = {
    "\x83}\x81[\x83L\x83\x85\x83\x8A\x81[", // Mercury
    "\x83\x94\x83"
    "B\x81[\x83i\x83X",             // Venus
    "\x83}\x81[\x83Y",              // Mars
    "\x83W\x83\x85\x83s\x83^\x81[", // Jupiter
    "\x83T\x83^\x81[\x83\x93",      // Saturn
    "\x83"
    "E\x83\x89\x83m\x83X",                  // Uranus
    "\x83l\x83v\x83`\x83\x85\x81[\x83\x93", // Neptune
    "\x83v\x83\x8B\x81[\x83"
    "e\x83"
    "B\x83m", // Plutino
};

const char* const kRuleNames[kRuleCount] = {
    "\x8E"
    "c\x8B@\x83T\x83o\x83"
    "C\x83o\x83\x8B", // lives survival
    "\x83^\x83"
    "C\x83\x80\x83T\x83o\x83"
    "C\x83o\x83\x8B",        // time survival
    "\x8C}\x8C\x82\x90\xED", // interception
};

const char* RoomName(int room) {
    return room >= 0 && room < kRoomNameCount ? kRoomNames[room] : "";
}

const char* RuleName(int rule) {
    return rule >= 0 && rule < kRuleCount ? kRuleNames[rule] : "";
}
