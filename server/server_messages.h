// Builders of the room server's messages: each lays its message out and hands it to the listener.
#pragma once

#include "protocol/server_messages.h"

#include <cstdint>

class RoomListener;
struct ClientEntry;

// The builders: each lays its message out and hands it to the listener for the entry; results are not reported.
void SendWelcome(const char* name, int slot, int gameMode, RoomListener& listener, ClientEntry* to);
void SendPlayerInfo(const char* name, int slot, int32_t robot, int32_t team, int32_t inBattle, int32_t state,
                    uint8_t ready, RoomListener& listener, ClientEntry* to);
void SendPlayerLeft(int slot, int32_t lastFrame, RoomListener& listener, ClientEntry* to);
void SendLoginRefused(int connection, int32_t reason, RoomListener& listener, ClientEntry* to);
void SendRoomSettingsNotice(const RoomSettings& settings, RoomListener& listener, ClientEntry* to);
void SendBattleBegin(uint32_t seed, RoomListener& listener, ClientEntry* to);
void SendBattleStartRelay(int slot, RoomListener& listener, ClientEntry* to);
void SendGameEndRelay(int slot, int32_t lastFrame, RoomListener& listener, ClientEntry* to);
void SendRobotSnapshotRelay(const uint8_t* block, RoomListener& listener, ClientEntry* to);
void SendHostSyncRelay(const uint8_t* block, RoomListener& listener, ClientEntry* to);
void SendSyncEndRelay(int slot, RoomListener& listener, ClientEntry* to);
void SendKeyDataRelay(int slot, int32_t frame, uint16_t bits, uint8_t sync, uint8_t count, RoomListener& listener,
                      ClientEntry* to);
void SendFpsRelay(int slot, uint8_t rate, uint16_t roundTrip, RoomListener& listener, ClientEntry* to);
void SendPingReply(RoomListener& listener, ClientEntry* to);
// names holds the ten slots' names (null or "" for an empty slot); each is copied up to its NUL, at most 24
// bytes, and the message up to 199 bytes.
void SendRoomInfo(int roomNumber, int gameMode, int humans, const char* const* names, const char* message,
                  RoomListener& listener, ClientEntry* to);
// At most 99 text bytes (a two-byte character is never split) and a NUL.
void SendChatRelay(int slot, uint8_t kind, const char* text, int length, RoomListener& listener, ClientEntry* to);
void SendVoiceDataRelay(int slot, int fileId, int32_t length, const uint8_t* bytes, RoomListener& listener,
                        ClientEntry* to);
void SendVoicePlayRelay(int slot, int line, RoomListener& listener, ClientEntry* to);
