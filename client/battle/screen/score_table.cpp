// Reading, writing and ranking the high-score table.
#include "client/battle/screen/score_table.h"

#include "platform/os/file_io.h"
#include "platform/os/paths.h"
#include "platform/os/temp_file.h"

#include <cstring>

namespace {

// Keeps the ranked score table and converts it to and from its 160-byte file form. Numbers are
// split and joined by shifts, so the bytes are little-endian on any machine and do not depend on
// the struct's layout. Save goes through Encode and Load through Decode, which must agree on each
// offset. InsertScore both relies on the falling order of the scores and preserves it.
void PutInt(uint8_t* at, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(u >> (8 * i));
}

// Joined as unsigned so that the top byte can reach the sign bit: bytes 2C 01 00 00 give 300.
int32_t GetInt(const uint8_t* at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(at[i]) << (8 * i);
    return int32_t(u);
}

} // namespace

void ScoreTable::Encode(uint8_t out[kScoreTableBytes]) const {
    for (int i = 0; i < kScoreEntries; ++i) {
        // Entry 2 starts at byte 32 and has its score at 36, its kills at 40 and its robot at 44.
        uint8_t* e = out + kScoreEntryBytes * size_t(i);
        const ScoreEntry& s = entries[i];
        std::memcpy(e, s.name, kScoreNameSymbols);
        e[3] = s.unused;
        PutInt(e + 4, s.score);
        PutInt(e + 8, s.kills);
        PutInt(e + 12, s.robot);
    }
}

void ScoreTable::Decode(const uint8_t in[kScoreTableBytes]) {
    for (int i = 0; i < kScoreEntries; ++i) {
        const uint8_t* e = in + kScoreEntryBytes * size_t(i);
        ScoreEntry& s = entries[i];
        std::memcpy(s.name, e, kScoreNameSymbols);
        s.unused = e[3];
        s.score = GetInt(e + 4);
        s.kills = GetInt(e + 8);
        s.robot = GetInt(e + 12);
    }
}

// The reset comes first, so a failed load also discards what the table held before.
void ScoreTable::Load(const char* path) {
    *this = ScoreTable{};
    plat::os::InputFile file;
    if (!path || !file.Open(path))
        return;
    uint8_t bytes[kScoreTableBytes];
    // A torn or foreign file would leave a table half of it and half zeros: it counts as none.
    if (file.Read(bytes, int64_t(kScoreTableBytes)) != int64_t(kScoreTableBytes))
        return;
    Decode(bytes);
}

bool ScoreTable::Save(const char* path) const {
    if (!path)
        return false;
    uint8_t bytes[kScoreTableBytes];
    Encode(bytes);
    return plat::os::WriteBinaryFile(plat::os::HostPath(path), bytes, sizeof bytes);
}

int32_t InsertScore(ScoreTable& table, const uint8_t name[kScoreNameSymbols], int32_t score, int32_t kills,
                    int32_t robot) {
    int32_t rank = 0;
    // An equal score is passed over: 300 against 500, 300, 300, 100 gets rank 3. Empty entries
    // hold 0, so a score of 0 never enters.
    while (rank < kScoreEntries && table.entries[rank].score >= score)
        ++rank;
    if (rank >= kScoreEntries)
        return kNotRanked;
    // Runs from the bottom up so that each entry is copied before it is overwritten.
    for (int32_t i = kScoreEntries - 1; i > rank; --i)
        table.entries[i] = table.entries[i - 1];
    ScoreEntry& e = table.entries[rank];
    e = ScoreEntry{};
    std::memcpy(e.name, name, kScoreNameSymbols);
    e.score = score;
    e.kills = kills;
    e.robot = robot;
    return rank;
}
