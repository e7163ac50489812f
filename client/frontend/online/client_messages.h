// Builders of the client's messages: each lays its message out and queues it on a connection.
#pragma once

#include "protocol/client_messages.h"

class Connection;

// Builders: each lays its message out and hands it to the connection; a connection that cannot take it
// loses it (nothing is reported).
void SendLogin(const char* name, int32_t robot, int32_t version, Connection& lobby);
void SendLoginInfo(int slot, const char* name, int32_t robot, int32_t team, int32_t kind, Connection& lobby);
void SendRoomSettings(int32_t syncLevel, int32_t inputDelay, uint8_t chat, int32_t stage, float hpRate,
                      float generatorRate, int32_t time, uint8_t voice, Connection& lobby);
void SendRobotSnapshot(const uint8_t* block, Connection& lobby);
void SendHostSync(const uint8_t* block, Connection& lobby);
void SendSyncEnd(Connection& lobby);
void SendGameStart(int32_t ready, Connection& lobby);
void SendGameEnd(Connection& lobby);
void SendBattleStart(Connection& lobby);
void SendFps(uint8_t rate, uint16_t roundTrip, Connection& game);
void SendPing(Connection& game);
void SendRoomInfoRequest(Connection& game);
void SendKeyData(const ControlInput& input, uint8_t sync, int32_t frame, uint8_t count, Connection& game);
// At most 99 text bytes (a two-byte character is never split) and a NUL.
void SendChat(int slot, uint8_t kind, const char* text, int length, Connection& game);
// Nothing is sent unless 0 <= length < limit.
void SendVoiceData(int fileId, int32_t length, const uint8_t* bytes, int32_t limit, Connection& lobby);
void SendVoicePlay(int line, uint8_t scope, Connection& lobby);
void SendHello(int slot, Connection& game);
void SendCommand(const char* text, Connection& lobby);
