// Each part of the sample data registers one writer; the generator runs them all in name order.
#pragma once

#include <string>

namespace datagen {

// Writes its files below gameDir; returns false (with a message on stderr) on failure.
using WriterFn = bool (*)(const std::string& gameDir);

struct DataWriter {
    DataWriter(const char* name, WriterFn fn);
};

// Writes the file only when its content differs, so unchanged data keeps its time stamp.
bool WriteFileIfChanged(const std::string& path, const void* data, size_t size);
bool WriteFileIfChanged(const std::string& path, const std::string& text);

} // namespace datagen
