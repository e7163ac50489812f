// Millisecond tick count for timers that only compare differences; wraps after about 49 days.
#pragma once

#include <cstdint>

namespace plat::os {

// Milliseconds of a monotonic clock, truncated to 32 bits.
uint32_t TickMilliseconds();

} // namespace plat::os
