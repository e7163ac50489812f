// Every key code the key dialog can store (and the default direction keys) comes from some physical key.
#include "platform/window/key_map.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Enough for every SDL scancode.
constexpr int kScancodeLimit = 512;
// Codes in the dialog's ranges that Windows itself gives to no key: 0x5E is reserved, 0x6C (keypad separator)
// exists on no keyboard SDL knows.
const std::set<int> kNoKey = {0x5E, 0x6C};

std::set<int> MappedCodes() {
    std::set<int> codes;
    for (int scancode = 0; scancode < kScancodeLimit; ++scancode) {
        for (bool numLock : {false, true}) {
            if (const uint8_t vk = plat::window::ScancodeToVirtualKey(scancode, numLock))
                codes.insert(vk);
        }
    }
    return codes;
}

TEST(KeyDialogKeys, EveryStorableKeyCodeHasAScancode) {
    // The dialog's ranges, then the arrows the defaults use.
    const int ranges[][2] = {{65, 127}, {32, 36}, {186, 192}, {219, 222}, {37, 40}};
    const std::set<int> mapped = MappedCodes();
    for (const auto& r : ranges) {
        for (int code = r[0]; code <= r[1]; ++code) {
            if (kNoKey.count(code))
                continue;
            EXPECT_TRUE(mapped.count(code)) << "no key gives code " << code;
        }
    }
}

} // namespace
