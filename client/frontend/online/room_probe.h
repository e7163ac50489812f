// The login's probe of the server's five rooms on their game ports: each room that answers fills its row of the
// App's room list; one that cannot be reached stays unanswered.
#pragma once

#include <cstdint>

constexpr int kGamePortBase = 3123;
constexpr int kLobbyPortBase = 2123;
constexpr int kProbeConnectAttempts = 500;
constexpr uint32_t kProbeStepMs = 10;
// 10 ms steps a room may take to answer once asked.
constexpr int kProbeAnswerSteps = 180;

// Blocks until every room has answered, failed or run out of time; the game connection is closed after each.
void ProbeRooms(const char* address);
