// The per-frame state digest that proves lockstep determinism: when ROBOT_DIGEST names a file, every battle frame
// appends one line: the frame number, the battle random generator's state, a hash over the battle's state and
// the counts of the world lists. Each family of battle objects adds itself through its own function here.
#pragma once

#include <cstdint>
#include <string>

class BattleScene;

// 64-bit FNV-1a over the bytes fed to it.
class StateHash {
public:
    void Bytes(const void* data, size_t size);
    void U32(uint32_t v) { Bytes(&v, sizeof v); }
    void I32(int32_t v) { Bytes(&v, sizeof v); }
    // By its bits, so that -0 and 0 or two NaNs differ as the memory does.
    void F32(float v) { Bytes(&v, sizeof v); }

    uint64_t value = 0xCBF29CE484222325ull;
};

void DigestCombatants(const BattleScene& scene, StateHash* hash);
void DigestAttackObjects(const BattleScene& scene, StateHash* hash);
void DigestEffects(const BattleScene& scene, StateHash* hash);
void DigestFieldObjects(const BattleScene& scene, StateHash* hash);

// The digest line of the scene's present frame (without its line end).
std::string BattleDigestLine(const BattleScene& scene);
// Appends the line when a digest file is asked for and the frame moved on since the last line. Nothing is written
// while an online repair waits for the host's state (those frames are not frames of the battle).
void RecordBattleDigest(const BattleScene& scene);
// Appends a note (a line that does not start with a frame number) to the digest file when one is asked for.
void NoteBattleDigest(const std::string& note);
// The next recorded frame is written even when its number is the last one written (the battle was rebuilt).
void RestartBattleDigest();
