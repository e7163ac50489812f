// Room slots and their input records.
#include "client/engine/net/player_entry.h"

#include "protocol/input_bits.h"

#include <cstring>

// Splits relayed key-data messages into one input record per frame and looks those records up
// again by frame. ApplyKeyDataRelay checks the slot, then AddKeyDataRelay decodes the bits once
// and stores the records through AddInputRecord. FindInputRecord passes over records whose used
// mark is set, and StartNewStretch makes the entry ignore relays until a new frame 0.
PlayerEntry::PlayerEntry() {
    Reset();
}

void PlayerEntry::Reset() {
    std::memset(name, 0, sizeof name);
    kind = kPlayerEmpty;
    announced = 0;
    inBattle = 0;
    battleSetUpDone = 0;
    disconnectedAtFrame = kNoFrameMark;
    unmannedAtFrame = kNoFrameMark;
    robot = 0;
    team = 0;
    ready = 0;
    resultPlace = 0;
    frameRate = 0;
    std::memset(robotSnapshot, 0, sizeof robotSnapshot);
    repairState = kRepairNone;
    waitCounter = 0;
    ping = 0;
    roundTrip = 0;
    sendCountdown = 0;
    inputList.Clear();
    inputList.Reset();
    awaitingRestart = 0;
    pendingPilotLine = kNoPilotLine;
    std::memset(lineText, 0, sizeof lineText);
    pilot = kNoPilot;
}

InputRecord* PlayerEntry::AddInputRecord(int32_t recordFrame, const ControlInput& decoded, uint8_t sync) {
    InputRecord* record = inputList.CreateBefore(kInputRecordKey);
    record->frame = recordFrame;
    record->input = decoded;
    record->syncByte = sync;
    record->used = 0;
    return record;
}

InputRecord* PlayerEntry::FindInputRecord(int32_t recordFrame) const {
    // The search starts at the newest record, so of two unused records for one frame the later
    // arrival wins.
    for (InputRecord* r = inputList.First(); !inputList.IsEnd(r); r = r->next) {
        if (r->frame == recordFrame && r->used == 0)
            return r;
    }
    return nullptr;
}

void PlayerEntry::AddKeyDataRelay(int32_t firstFrame, uint16_t bits, uint8_t sync, int count) {
    if (awaitingRestart) {
        if (firstFrame != 0)
            return;
        // The frame 0 relay that ends the wait is itself stored below.
        awaitingRestart = 0;
    }
    const ControlInput decoded = DecodeInputBits(bits);
    for (int i = 0; i < count; ++i)
        AddInputRecord(static_cast<int32_t>(static_cast<uint32_t>(firstFrame) + uint32_t(i)), decoded, sync);
}

void PlayerEntry::StartNewStretch() {
    inputList.Reset();
    awaitingRestart = 1;
}

int ApplyKeyDataRelay(PlayerEntry* players, int slot, int32_t firstFrame, uint16_t bits, uint8_t sync, int count) {
    if (slot < 0 || slot >= kPlayerSlotCount)
        return 0;
    players[slot].AddKeyDataRelay(firstFrame, bits, sync, count);
    return 1;
}
