// What the online frame steps share: the slots the lockstep waits for, the own player, the players who left, and
// the fixed numbers of the lockstep.
#pragma once

#include <cstdint>

class BattleScene;
class PlayerEntry;

namespace online {

// Online units live in the room's slots 0 to 9.
constexpr int kOnlineUnitSlots = 10;
// Waits on one slot past this ask the room to drop it.
constexpr int32_t kWaitTimeOut = 9999;
constexpr uint32_t kStatsPeriod = 180;
constexpr uint32_t kPingPhase = 90;
constexpr uint32_t kFpsPhase = 0;
constexpr uint32_t kMaxReportedFps = 60;
constexpr uint32_t kSyncErrorColour = 0xFFFF0064u;
constexpr uint32_t kRepairDoneColour = 0xFF00FF64u;
// Held frames wait this long (real time) for the network before the clock re-bases.
constexpr int kHeldFrameWaitMs = 1;

// The own room slot, always inside the table.
int OwnSlot();
PlayerEntry& OwnEntry();
bool OwnIsSpectator();
// The lobby connection can no longer be written: the battle goes on without the network.
bool LobbyLost();

// A slot whose inputs the lockstep needs: a unit under network control, not a spectator, in battle.
bool IsActiveSlot(const BattleScene& scene, int slot);
// The slot's player left (a disconnection or a game end was reported).
bool HasLeftMark(const PlayerEntry& entry);

// The players who left give up their slots: at once in a repair and for the own slot, else once the lockstep is
// past the last input they sent (the same frame on every client).
void ReleaseLeftPlayers(BattleScene& scene, bool repairing);
// Every active slot waited for too long: a player who left is let go here, any other is reported to the room.
void CheckWaitTimeOuts(BattleScene& scene);
// Pending pilot lines of slots 0 to 9 go to their units.
void HandOutPilotLines(BattleScene& scene);
// The own input of this frame number (every SyncLevel frames), with its sync byte.
void SendOwnInput(BattleScene& scene);

} // namespace online
