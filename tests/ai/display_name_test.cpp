// Tags appended to a display name stay within the 255 bytes a name holds and never leave half a character.
#include "client/robots/display_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char kLevel[] = ":Lv10";
constexpr char kEscort[] = "[\x8C\xEC\x89q\x95\xBA]"; // [護衛兵]

std::string Filled(size_t asciiBytes, size_t twoByteCharacters) {
    std::string s(asciiBytes, 'a');
    for (size_t i = 0; i < twoByteCharacters; ++i)
        s += "\x8C\xEC"; // 護
    return s;
}

TEST(DisplayName, AppendStopsAt255BytesOnWholeCharacters) {
    struct Case {
        std::string name;
        const char* suffix;
        std::string expected;
    };
    const Case cases[] = {
        {"Robo", kLevel, std::string("Robo") + kLevel},
        {Filled(250, 0), kLevel, Filled(250, 0) + kLevel},                    // exactly 255
        {Filled(251, 0), kLevel, Filled(251, 0) + ":Lv1"},                    // one past: the suffix is cut
        {Filled(247, 0), kEscort, Filled(247, 0) + kEscort},                  // 247 + 8 = 255
        {Filled(248, 0), kEscort, Filled(248, 0) + "[\x8C\xEC\x89q\x95\xBA"}, // the bracket is cut
        {Filled(249, 0), kEscort, Filled(249, 0) + "[\x8C\xEC\x89q"},         // never half a character
        {Filled(253, 1), kLevel, Filled(253, 1)},                             // a full name takes nothing
        {Filled(254, 0) + "\x8C", kLevel, Filled(254, 0) + ":"},              // a dangling lead byte is dropped
        {Filled(255, 0) + "zz", kEscort, Filled(255, 0)},                     // no terminator inside the buffer
    };
    for (const Case& c : cases) {
        char name[kCombatantNameBytes];
        std::memset(name, 0, sizeof name);
        std::memcpy(name, c.name.data(), std::min(c.name.size(), sizeof name));
        AppendToName(name, sizeof name, c.suffix);
        EXPECT_EQ(std::string(name, strnlen(name, sizeof name)), c.expected) << c.name.size() << " " << c.suffix;
        EXPECT_LE(std::strlen(name), 255u);
    }
}

TEST(DisplayName, SetNameCopiesWholeCharactersOfABoundedText) {
    char name[8];
    const std::string text = "ab\x8C\xEC\x8C\xEC\x8C\xEC"; // ab護護護, 8 bytes
    SetName(name, sizeof name, text.c_str(), text.size());
    EXPECT_EQ(std::string(name), "ab\x8C\xEC\x8C\xEC");
    const char unterminated[4] = {'P', 'i', 'l', 'o'};
    SetName(name, sizeof name, unterminated, sizeof unterminated);
    EXPECT_EQ(std::string(name), "Pilo");
}

} // namespace
