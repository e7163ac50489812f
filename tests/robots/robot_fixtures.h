// Helpers of the robot type tests: texts in CP932, the messages a compilation shows, and a type whose animation
// 0 holds a list of event records ready to be compiled into.
#pragma once

#include "client/robots/robot_type.h"
#include "client/robots/script/script_event.h"
#include "platform/os/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace robottest {

using Box = std::pair<std::string, std::string>; // text, caption (UTF-8)

inline std::vector<Box> Utf8Boxes(const testsupport::MessageBoxRecorder& recorder) {
    std::vector<Box> out;
    for (const auto& [text, caption] : recorder.boxes())
        out.emplace_back(plat::os::Cp932ToUtf8(text), plat::os::Cp932ToUtf8(caption));
    return out;
}

// A type whose animation 0 has `records` default event records, as the animation file reader leaves them.
class CompiledType {
public:
    explicit CompiledType(int32_t records = 3) {
        type.events[0] = new ScriptEvent[size_t(records)];
        type.eventCount[0] = records;
    }
    ~CompiledType() { type.Release(); }
    CompiledType(const CompiledType&) = delete;
    CompiledType& operator=(const CompiledType&) = delete;

    // Compiles the text (UTF-8 allowed) into record j of animation 0, or as settings with j = -1.
    std::vector<Box> Compile(const std::string& text, int32_t j = 0) {
        testsupport::MessageBoxRecorder boxes;
        const std::string cp932 = plat::os::Utf8ToCp932(text);
        EXPECT_EQ(type.CompileScript(cp932.c_str(), j < 0 ? -1 : 0, j), 1);
        return Utf8Boxes(boxes);
    }
    const ScriptEvent& Record(int32_t j = 0) const { return type.events[0][j]; }

    RobotType type;
};

} // namespace robottest
