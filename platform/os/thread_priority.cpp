// Thread priority through the thread's own nice value (Linux schedules threads one by one).
#include "platform/os/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace plat::os {

namespace {
constexpr int kBelowNormalStep = 5;
constexpr int kLowestNice = 19;
} // namespace

void LowerThreadPriority() {
    const id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (nice == -1 && errno != 0)
        return;
    const int lower = nice + kBelowNormalStep > kLowestNice ? kLowestNice : nice + kBelowNormalStep;
    setpriority(PRIO_PROCESS, thread, lower);
}

} // namespace plat::os
