// Reading a client message of a fixed layout out of the bytes after its type byte.
#pragma once

#include <cstdint>
#include <cstring>

// False when the bytes are fewer than the layout needs; extra bytes are ignored.
template <class Msg> bool ReadMessage(const uint8_t* bytes, int n, Msg* msg) {
    if (!bytes || n < static_cast<int>(sizeof(Msg)) - 1)
        return false;
    std::memcpy(reinterpret_cast<uint8_t*>(msg) + 1, bytes, sizeof(Msg) - 1);
    return true;
}
