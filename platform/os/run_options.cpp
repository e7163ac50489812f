// Reads the run switches and keeps the virtual clock.
#include "platform/os/run_options.h"

#include "platform/os/clock.h"

#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace plat::os {

namespace {

// A switch is on for any text except an empty string or exactly "0"; "no" therefore turns it on.
bool FlagSet(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] && std::strcmp(v, "0") != 0;
}

std::atomic<uint32_t> g_virtualNow{0};
std::thread::id g_clockThread;

uint32_t VirtualNow() {
    return g_virtualNow.load();
}

void VirtualSleep(uint32_t ms) {
    // On the clock's own thread a sleep only moves the time: at 1000, a sleep of 16 gives 1016
    // without waiting. The yield lets other threads run.
    if (std::this_thread::get_id() == g_clockThread) {
        g_virtualNow.fetch_add(ms);
        std::this_thread::yield();
        return;
    }
    // Loader and connection threads wait in real time; only the frames drive the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

std::string DigestFilePath() {
    const char* v = std::getenv("ROBOT_DIGEST");
    return v ? v : "";
}

bool FixedSeed(uint32_t* seed) {
    const char* v = std::getenv("ROBOT_SEED");
    if (!v || !v[0])
        return false;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // Only 0x selects hexadecimal: "0x10" gives 16, and "010" gives 10, not an octal 8.
    const bool hex = v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    const char* digits = hex ? v + 2 : v;
    // strtoull would accept leading blanks and a sign, so the first character is checked here. A
    // letter in a decimal value passes this test but fails the end check below.
    if (!std::isxdigit(static_cast<unsigned char>(digits[0])))
        return false;
    const unsigned long long n = std::strtoull(digits, &end, hex ? 16 : 10);
    if (errno != 0 || !end || *end != '\0' || n > 0xFFFFFFFFull)
        return false;
    *seed = static_cast<uint32_t>(n);
    return true;
}

bool FastClockRequested() {
    return FlagSet("ROBOT_FAST_CLOCK");
}

bool DrawingSkipped() {
    return FlagSet("ROBOT_NO_DRAW");
}

bool BattlePaceSkipped() {
    return FlagSet("ROBOT_UNPACED_BATTLE");
}

bool ExtraDrawFrame(uint32_t* frame) {
    const char* v = std::getenv("ROBOT_TEST_EXTRA_DRAW");
    if (!v || !std::isdigit(static_cast<unsigned char>(v[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    if (errno != 0 || !end || *end != '\0' || n > 0xFFFFFFFFull)
        return false;
    *frame = static_cast<uint32_t>(n);
    return true;
}

void InstallFastClockIfRequested() {
    if (!FastClockRequested())
        return;
    g_virtualNow.store(ClockMs());
    // The start time and the thread must be in place before the hooks are installed, because
    // VirtualNow and VirtualSleep depend on them.
    g_clockThread = std::this_thread::get_id();
    static const ClockHooks kHooks{VirtualNow, VirtualSleep};
    SetClockHooks(&kHooks);
}

} // namespace plat::os
