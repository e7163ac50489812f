// Benchmarks that start the real server bind its fixed room ports: where the system allows it they run in a
// network namespace of their own, so that tests running beside them keep theirs.
#pragma once

#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace benchnet {

inline bool BringLoopbackUp() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request = {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = s >= 0 && ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    ok = ok && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    if (s >= 0)
        close(s);
    return ok;
}

// Re-runs the program inside a new network namespace (insideVariable marks the inner run) and brings its
// loopback up; runs here when no namespace can be had.
inline void EnterOwnNetwork(int argc, char** argv, const char* insideVariable) {
    if (std::getenv(insideVariable)) {
        BringLoopbackUp();
        return;
    }
    const char* flags = std::system("unshare -n true >/dev/null 2>&1") == 0    ? "-n"
                        : std::system("unshare -rn true >/dev/null 2>&1") == 0 ? "-rn"
                                                                               : nullptr;
    char self[4096] = {};
    if (!flags || readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return;
    std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>(flags), self};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    setenv(insideVariable, "1", 1);
    execvp("unshare", args.data());
    unsetenv(insideVariable); // exec failed: run here
}

} // namespace benchnet
