// A plain read handle on files named by the game's data.
#include "platform/os/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::os {

// Opens a regular file for reading under the path HostPath gives, and reads it front to back. Open
// drops any earlier handle and keeps the new one only once fstat shows a regular file; until then
// Read and Size return -1.
bool InputFile::Open(std::string_view gamePath) {
    Close();
    const std::string path = HostPath(gamePath);
    const int f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0)
        return false;
    struct stat st {};
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return false;
    }
    fd = f;
    return true;
}

int64_t InputFile::Read(void* buffer, int64_t n) {
    if (fd < 0 || n < 0)
        return -1;
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, out + done, static_cast<size_t>(n - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // The end of the file gives a short count, not an error: asking for 10 bytes with 7 left
        // returns 7.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

int64_t InputFile::Size() const {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

void InputFile::Close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace plat::os
