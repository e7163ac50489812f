// The version both programs show and the login checks: 1028, shown as 1.028.
#pragma once

#include <cstdint>

constexpr int32_t kClientVersion = 1028;
