// Whole-program tests bind the room's fixed ports: each runs in its own network namespace when the system
// allows one (the test runs again in a child under `unshare`), else one at a time on the host.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

constexpr const char* kInsideVariable = "ROOM_E2E_NETNS";

// A fresh namespace has its loopback down.
inline bool BringLoopbackUp() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    ifreq request = {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    ok = ok && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    close(s);
    return ok;
}

// The unshare flags that work here ("-n" as root, "-rn" through a user namespace), or null.
inline const char* UnshareFlags() {
    static const char* flags = []() -> const char* {
        if (std::system("unshare -n true >/dev/null 2>&1") == 0)
            return "-n";
        if (std::system("unshare -rn true >/dev/null 2>&1") == 0)
            return "-rn";
        return nullptr;
    }();
    return flags;
}

inline bool InsideOwnNetwork() {
    return std::getenv(kInsideVariable) != nullptr;
}

// True when the current test ran in a child inside its own namespace (its outcome is already reported here).
inline bool RanInOwnNetwork() {
    if (InsideOwnNetwork()) {
        EXPECT_TRUE(BringLoopbackUp());
        return false;
    }
    const char* flags = UnshareFlags();
    if (!flags)
        return false;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return false;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const pid_t child = fork();
    if (child == 0) {
        setenv(kInsideVariable, "1", 1);
        execlp("unshare", "unshare", flags, self, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "the test could not be run in its own network namespace";
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test failed in its own network namespace";
    return true;
}

} // namespace e2e

// At the top of a test: runs the rest of it in its own network namespace where one can be had.
#define RUN_IN_OWN_NETWORK()                                                                                           \
    do {                                                                                                               \
        if (e2e::RanInOwnNetwork())                                                                                    \
            return;                                                                                                    \
    } while (0)
