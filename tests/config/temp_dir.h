// A fresh folder per test and process, so parallel runs and other build trees never share files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path MakeTestDir(const char* prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + "_" + std::to_string(getpid()) + "_" + (info ? info->name() : "global"));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
