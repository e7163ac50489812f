// Filling of the built-in folder lists.
#include "client/engine/app/name_list.h"

#include <cstdio>

// Copies folder names into fixed slots; an index outside the list is ignored and a name is cut to
// 99 bytes plus terminator.
void NameList::Set(int index, const char* text) {
    if (index < 0 || index >= kNameListCapacity)
        return;
    std::snprintf(name[index], kNameListNameSize, "%s", text);
}

void NameList::Fill(const char* const* names, int total, int listed) {
    for (int i = 0; i < total && i < kNameListCapacity; ++i)
        Set(i, names[i]);
    // Stored unchecked, so listed must not exceed total or the capacity.
    count = listed;
}
