// The client's one handler of server messages. It runs on the main thread and only updates the App's copy of the
// room, the session fields, the chat log, the players' input lists and the pilot files relayed to the slots; the
// scenes and the online battle act on what it records.
#pragma once

#include "protocol/room_settings.h"

#include <cstdint>

// type is the message's type byte, bytes the n bytes after it. A message shorter than its layout, a type the
// client does not know and a slot outside the 20 entries are ignored; values that index a table are brought into
// it on receipt (the same on every client). The result is not used.
int OnNetMessage(uint8_t type, const uint8_t* bytes, int32_t n);

// A relayed pilot file into the resource set of the slot (0 to 19): voices 0 to 49, pictures 100 to 149, texts 200
// to 209, animation tables 300 to 309; any other id changes nothing. bytes holds n bytes (n >= 0).
void StoreRelayedFile(int slot, int fileId, const uint8_t* bytes, int32_t n);

// What the settings and the slot fields hold once received: SyncLevel 1 to 5, input delay 1 to 20, chat 0 or 1, a
// stage of the online list (else 0), rates 0.1 to 10.0 (1.0 for a rate that is not a number), time 5 to 60 minutes,
// voice sending 0 to 2 (else 0).
RoomSettings SettingsFromNetwork(const RoomSettings& received);
// A robot of the robot list or 999 (random); anything else becomes 0.
int32_t RobotFromNetwork(int32_t robot);
// A team 0 to 9 or 100 (spectator); anything else becomes 0.
int32_t TeamFromNetwork(int32_t team);
