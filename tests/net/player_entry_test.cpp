// Room slots, input records and the input bits of the key-data messages.
#include "protocol/input_bits.h"
#include "client/engine/net/player_entry.h"
#include "client/engine/net/session_connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks how a player's input travels: a ControlInput is packed into 16 bits, a relay message
// carries those bits for one or more frames, and PlayerEntry unpacks them into input records that
// are looked up by frame. Input and Same build and compare inputs for these tests. Directions
// follow the number pad with 5 as neutral, and buttons are numbered from 1, so button b sits at
// index b - 1.
ControlInput Input(uint8_t direction, std::vector<int> buttons = {}) {
    ControlInput in;
    in.direction = direction;
    for (int b : buttons)
        in.buttons[b - 1] = 1;
    return in;
}

bool Same(const ControlInput& a, const ControlInput& b) {
    if (a.direction != b.direction)
        return false;
    for (int i = 0; i < kControlButtonCount; ++i) {
        if (a.buttons[i] != b.buttons[i])
            return false;
    }
    return true;
}

TEST(InputBits, EncodeTable) {
    struct Case {
        ControlInput input;
        uint16_t bits;
    };
    // Directions use the low four bits and diagonals combine two: 7 is up 0x0002 with left 0x0001,
    // so 0x0003. Button b is bit 16 - b: button 1 is 0x8000 and button 9 is 0x0080.
    const Case cases[] = {
        {Input(5), 0x0000},
        {Input(7, {1}), 0x8003},
        {Input(3, {9}), 0x008C},
        {Input(1), 0x0009},
        {Input(2), 0x0008},
        {Input(4), 0x0001},
        {Input(6), 0x0004},
        {Input(8), 0x0002},
        {Input(9), 0x0006},
        {Input(5, {2, 8}), 0x4100},
        {Input(5, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 0xFF80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeInputBits(c.input), c.bits) << int(c.input.direction);
}

TEST(InputBits, DecodeInvertsEncodeAndResolvesOpposedDirections) {
    for (int d = 1; d <= 9; ++d) {
        // Steps of 37 give 14 masks from 0 to 481 for each direction, enough to mix the buttons
        // without trying all 512. Mask 37 is binary 100101, so it presses buttons 1, 3 and 6.
        for (int mask = 0; mask < 512; mask += 37) {
            ControlInput in = Input(uint8_t(d));
            for (int b = 0; b < 9; ++b)
                in.buttons[b] = (mask >> b) & 1;
            EXPECT_TRUE(Same(DecodeInputBits(EncodeInputBits(in)), in)) << d << " " << mask;
        }
    }
    // Bits no encoder makes still decode by the table's priority: up before down, left before right.
    EXPECT_EQ(DecodeInputBits(kInputUp | kInputDown).direction, 8);
    EXPECT_EQ(DecodeInputBits(kInputLeft | kInputRight).direction, 4);
    // Left wins over right first and then combines with up, which gives 7 and not 8.
    EXPECT_EQ(DecodeInputBits(kInputUp | kInputLeft | kInputRight).direction, 7);
    EXPECT_EQ(DecodeInputBits(0x0070).direction, 5); // the unused bits carry nothing
}

class PlayerEntryTest : public ::testing::Test {
protected:
    std::unique_ptr<PlayerEntry> entry = std::make_unique<PlayerEntry>();
};

TEST_F(PlayerEntryTest, ResetEmptiesTheSlot) {
    entry->kind = kPlayerHuman;
    entry->name[0] = 'A';
    entry->disconnectedAtFrame = 50;
    entry->unmannedAtFrame = 60;
    entry->pendingPilotLine = 3;
    entry->lineText[0] = 'x';
    entry->pilot = 4;
    // The last byte of the snapshot, so a reset that stops short of the end would show.
    entry->robotSnapshot[20010] = 9;
    entry->AddInputRecord(1, Input(5), 0);
    entry->Reset();
    EXPECT_EQ(entry->kind, kPlayerEmpty);
    EXPECT_EQ(entry->name[0], 0);
    // Not 0, because 0 is a real frame number at which input can start.
    EXPECT_EQ(entry->disconnectedAtFrame, -100);
    EXPECT_EQ(entry->unmannedAtFrame, -100);
    EXPECT_EQ(entry->pendingPilotLine, -1);
    EXPECT_EQ(entry->lineText[0], 0);
    EXPECT_EQ(entry->pilot, 255);
    EXPECT_EQ(entry->robotSnapshot[20010], 0);
    EXPECT_EQ(entry->inputList.Count(), 0);
    EXPECT_EQ(entry->FindInputRecord(1), nullptr);
    EXPECT_EQ(sizeof entry->robotSnapshot, 20011u);
}

TEST_F(PlayerEntryTest, RelayOfThreeAddsFramesNewestFirst) {
    // One relay of three stands for frames 100, 101 and 102, all with the same input and sync
    // byte.
    entry->AddKeyDataRelay(100, 0x8003, 0x5a, 3);
    std::vector<int> frames;
    for (InputRecord* r = entry->inputList.First(); !entry->inputList.IsEnd(r); r = r->next) {
        frames.push_back(r->frame);
        EXPECT_TRUE(Same(r->input, Input(7, {1})));
        EXPECT_EQ(r->syncByte, 0x5a);
        EXPECT_EQ(r->used, 0);
        EXPECT_EQ(r->key, kInputRecordKey);
    }
    EXPECT_EQ(frames, (std::vector<int>{102, 101, 100}));
    // A count of 0 adds no record and leaves the earlier three alone.
    entry->AddKeyDataRelay(200, 0, 0, 0);
    EXPECT_EQ(entry->inputList.Count(), 3);
}

TEST_F(PlayerEntryTest, FindReturnsTheNewestUnusedRecordOfTheFrame) {
    EXPECT_EQ(entry->FindInputRecord(100), nullptr);
    InputRecord* older = entry->AddInputRecord(100, Input(4), 1);
    entry->AddInputRecord(101, Input(5), 9);
    InputRecord* newer = entry->AddInputRecord(100, Input(6), 2);
    EXPECT_EQ(entry->FindInputRecord(100), newer);
    // Marking the newer record as used hides it from the search, so the older one for the same
    // frame comes up.
    newer->used = 1;
    EXPECT_EQ(entry->FindInputRecord(100), older);
    newer->used = 0;
    entry->inputList.Erase(newer); // the lockstep erases what it applied
    EXPECT_EQ(entry->FindInputRecord(100), older);
    EXPECT_EQ(entry->FindInputRecord(102), nullptr);
}

// Relays sent before a repair can come after the reset: only the sender's restart at frame 0 is taken, and
// everything after it.
TEST_F(PlayerEntryTest, AfterANewStretchRelaysCountOnlyFromTheRestartAtFrameZero) {
    entry->AddKeyDataRelay(240, 0, 1, 2);
    entry->StartNewStretch();
    EXPECT_EQ(entry->inputList.Count(), 0);
    // Dropped whole: while the entry waits for the restart, even a high frame number does not
    // count.
    entry->AddKeyDataRelay(250, 0, 2, 2);
    entry->AddKeyDataRelay(1, 0, 3, 1); // one past the restart frame: still from before
    EXPECT_EQ(entry->inputList.Count(), 0);
    // Frame 0 ends the wait and its count of 2 also adds frame 1. With frames 2 and 250 that makes
    // the 4 records checked below.
    entry->AddKeyDataRelay(0, 0, 4, 2);
    entry->AddKeyDataRelay(2, 0, 5, 1);
    entry->AddKeyDataRelay(250, 0, 6, 1); // the new stretch runs on past the old one
    EXPECT_EQ(entry->inputList.Count(), 4);
    ASSERT_NE(entry->FindInputRecord(1), nullptr);
    // Sync byte 4 shows that frame 1 comes from the restart relay and not from the dropped one
    // that carried 3.
    EXPECT_EQ(entry->FindInputRecord(1)->syncByte, 4);
    EXPECT_EQ(entry->FindInputRecord(250)->syncByte, 6);
    // Reset also ends the waiting that StartNewStretch began, so frame 7 is taken with no frame 0
    // before it.
    entry->Reset();
    entry->AddKeyDataRelay(7, 0, 7, 1); // a new battle takes relays at once
    EXPECT_EQ(entry->inputList.Count(), 1);
}

TEST(PlayerEntry, RelayForASlotOutsideTheTableIsIgnored) {
    auto players = std::make_unique<PlayerEntry[]>(kPlayerSlotCount);
    EXPECT_EQ(ApplyKeyDataRelay(players.get(), 3, 10, 0, 0, 2), 1);
    EXPECT_EQ(players[3].inputList.Count(), 2);
    // The first index past the end and, below, a negative one: both must be turned away with 0
    // before the table is indexed.
    EXPECT_EQ(ApplyKeyDataRelay(players.get(), kPlayerSlotCount, 10, 0, 0, 2), 0);
    EXPECT_EQ(ApplyKeyDataRelay(players.get(), -1, 10, 0, 0, 2), 0);
}

TEST(SessionConnection, StartsWithZeroSessionFields) {
    SessionConnection s;
    EXPECT_EQ(s.ownSlot, 0);
    EXPECT_EQ(s.roomRule, 0);
    EXPECT_EQ(s.joinResult, kJoinWaiting);
    EXPECT_EQ(s.battleBegun, 0);
    EXPECT_EQ(s.playerName[0], 0);
    EXPECT_EQ(s.serverIp[0], 0);
    EXPECT_EQ(s.inputDelay, 0);
    // Nothing has been started, so Send refuses with 1, as a plain Connection does.
    EXPECT_EQ(s.Send("x", 1), 1);
}

} // namespace
