// Tags added to a unit's display name (its level, escort, commander or reinforcement marks).
#pragma once

#include "client/robots/combatant.h"

#include <cstddef>

// Appends the suffix to the NUL-terminated CP932 name held in size bytes: the result keeps at most size - 1
// bytes, cutting the suffix before a two-byte character that would not fit whole.
void AppendToName(char* name, size_t size, const char* suffix);
inline void AppendToDisplayName(Combatant& unit, const char* suffix) {
    AppendToName(unit.displayName, sizeof unit.displayName, suffix);
}
// Replaces the name with at most size - 1 bytes of the text (never half a character), NUL-terminated.
void SetName(char* name, size_t size, const char* text, size_t textBytes);
