// One of the 20 room slots the client keeps, and the relayed input records of its player.
#pragma once

#include "protocol/control_input.h"
#include "client/engine/app/task_list.h"

#include <cstdint>

constexpr int kPlayerSlotCount = 20;
constexpr int kPlayerNameSize = 24;
constexpr int kRobotSnapshotSize = 20011;
constexpr int kLineTextSize = 100;
constexpr int32_t kNoFrameMark = -100;
constexpr int32_t kNoPilotLine = -1;
constexpr uint8_t kNoPilot = 255;
constexpr uint32_t kInputRecordKey = 1;

// Player kinds (the server's state of a slot).
constexpr int32_t kPlayerEmpty = 0;
constexpr int32_t kPlayerHuman = 1;
constexpr int32_t kPlayerComputer = 2;

// Repair states.
constexpr uint8_t kRepairNone = 0;
constexpr uint8_t kRepairSnapshot = 1;
constexpr uint8_t kRepairSyncEnd = 2;

class InputRecord : public ListNode<InputRecord> {
public:
    int32_t frame = 0;
    ControlInput input;
    uint8_t syncByte = 0;
    uint8_t used = 0;
};

class PlayerEntry {
public:
    PlayerEntry();
    PlayerEntry(const PlayerEntry&) = delete;
    PlayerEntry& operator=(const PlayerEntry&) = delete;

    // Empties the slot: name and state zero, frame marks -100, no input, no pilot line, pilot 255.
    void Reset();
    // A record for the frame in front of every other (the list runs newest first).
    InputRecord* AddInputRecord(int32_t recordFrame, const ControlInput& decoded, uint8_t sync);
    // The newest unused record of the frame, or null.
    InputRecord* FindInputRecord(int32_t recordFrame) const;
    // A relayed key-data message: records for frames first to first + count - 1, one decoded input for all.
    void AddKeyDataRelay(int32_t firstFrame, uint16_t bits, uint8_t sync, int count);
    // The repair's restart: no records, and relays are dropped until one for frame 0 comes. The sender's relays
    // arrive in order, and those it sent before the repair may come after this client's reset.
    void StartNewStretch();

    char name[kPlayerNameSize];
    int32_t kind;
    int32_t announced;
    int32_t inBattle;
    int32_t battleSetUpDone;
    int32_t disconnectedAtFrame;
    int32_t unmannedAtFrame;
    int32_t robot; // robot list index, 999 random
    int32_t team;  // 0 to 9, 100 spectator
    uint8_t ready;
    int32_t resultPlace;
    uint8_t frameRate;
    uint8_t robotSnapshot[kRobotSnapshotSize];
    uint8_t repairState;
    int32_t waitCounter;
    int32_t ping;      // ms
    int32_t roundTrip; // ms
    int32_t sendCountdown;
    TaskList<InputRecord> inputList;
    uint8_t awaitingRestart;
    int32_t pendingPilotLine;
    char lineText[kLineTextSize];
    uint8_t pilot;
};

// A relay for slot s of the room's entries; 0 when the slot lies outside the table (nothing added), else 1.
int ApplyKeyDataRelay(PlayerEntry* players, int slot, int32_t firstFrame, uint16_t bits, uint8_t sync, int count);
