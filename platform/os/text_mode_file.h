// Reading and writing small text files the way a Windows program's text-mode stdio does, so files that
// came from Windows keep their exact bytes when they are read and written back.
#pragma once

#include <string>

namespace plat::os {

// The first line of a file as text-mode fgets with a buffer of maxBytes + 1 gives it: CR LF read as LF,
// Ctrl-Z ends the file, at most maxBytes bytes, the newline kept when it fits. False when the file cannot
// be opened (line is then empty).
bool ReadFirstLineTextMode(const std::string& path, int maxBytes, std::string* line);

// Replaces the file with text, every LF written as CR LF. False when it cannot be written.
bool WriteTextMode(const std::string& path, const std::string& text);
// Adds text at the end of the file (created when missing), every LF written as CR LF. False when it cannot.
bool AppendTextMode(const std::string& path, const std::string& text);

} // namespace plat::os
