// The selection rings: a position that follows its index a tenth of the remaining way each frame, the shorter
// way round a ring of a fixed number of positions.
#pragma once

#include <cstdint>

// Positions of the robot ring and the pilot ring (the capacities of their lists, whatever is in them).
constexpr int32_t kRobotRingPositions = 50;
constexpr int32_t kPilotRingPositions = 100;

// The position after one frame of moving toward index on a ring of the given number of positions.
float MoveRing(float position, int32_t index, int32_t positions);
// Whether the ring has come to rest at the index (within 0.01 of it). Measured round the ring: crossing the seam
// forward, the position only creeps toward the ring's end and would never come within 0.01 of the index itself.
bool RingRestsAt(float position, int32_t index, int32_t positions);
// The index one step back or on, wrapping within 0 to count - 1 (0 when the count is not positive).
int32_t StepIndex(int32_t index, int32_t step, int32_t count);
