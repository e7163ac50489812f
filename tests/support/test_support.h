// Small helpers shared by the test programs: temporary folders, environment overrides, recorded message boxes.
#pragma once

#include "platform/os/message_box.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korranth-test-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// True in the sanitizer builds, whose programs run several times slower: whole-program runs of tens of thousands
// of battle frames leave those builds alone (the same code runs there in process).
constexpr bool kSanitizedBuild =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// ThreadSanitizer alone: the software GL driver's shader compiler takes and registers its own locks in ways it
// reports, so tests that only draw stay out of that build.
constexpr bool kThreadSanitizedBuild =
#if defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

inline void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets an environment variable for the scope; the old value comes back at its end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Records every message box shown while it lives.
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        Boxes().clear();
        plat::os::SetMessageBoxSink(&Record);
    }
    ~MessageBoxRecorder() { plat::os::SetMessageBoxSink(nullptr); }
    // (text, caption) pairs in CP932.
    const std::vector<std::pair<std::string, std::string>>& boxes() const { return Boxes(); }

private:
    static std::vector<std::pair<std::string, std::string>>& Boxes() {
        static std::vector<std::pair<std::string, std::string>> boxes;
        return boxes;
    }
    static void Record(const char* text, const char* caption) { Boxes().emplace_back(text, caption); }
};

} // namespace testsupport
