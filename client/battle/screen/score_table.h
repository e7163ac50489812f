// The Survival high-score table: ten 16-byte entries, best first, kept in the App and in "data/score.dat"
// (160 bytes, little-endian, no header).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kScoreEntries = 10;
constexpr int kScoreNameSymbols = 3;
// Symbols are cells 0-31 of the name font.
constexpr int kScoreSymbols = 32;
constexpr size_t kScoreEntryBytes = 16;
constexpr size_t kScoreTableBytes = kScoreEntries * kScoreEntryBytes;
// The rank of a score that does not enter the table.
constexpr int32_t kNotRanked = kScoreEntries;
constexpr char kScoreFileName[] = "data/score.dat";

struct ScoreEntry {
    uint8_t name[kScoreNameSymbols] = {};
    uint8_t unused = 0;
    int32_t score = 0;
    int32_t kills = 0;
    int32_t robot = 0; // robot folder index
};

struct ScoreTable {
    // The file's 160 bytes; a missing file or one too short to hold the whole table gives an empty table.
    void Load(const char* path);
    // The 160 bytes, written whole; false (nothing kept) when the file cannot be written.
    bool Save(const char* path) const;
    void Encode(uint8_t out[kScoreTableBytes]) const;
    void Decode(const uint8_t in[kScoreTableBytes]);

    ScoreEntry entries[kScoreEntries];
};

// Puts the score in at the first entry whose score is below it (equal scores stay ahead), moving the rest down
// and dropping the tenth; returns the rank, or 10 with the table unchanged when no entry's score is below it.
int32_t InsertScore(ScoreTable& table, const uint8_t name[kScoreNameSymbols], int32_t score, int32_t kills,
                    int32_t robot);

// A stored symbol as the name font draws it.
inline int32_t ScoreSymbol(uint8_t stored) {
    return stored & (kScoreSymbols - 1);
}
