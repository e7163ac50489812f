// The room log file "Room%02d_log.txt": one dated line for each report of a bad player id.
#pragma once

#include <string>

// The file's name for a room, inside directory ("" for the start directory).
std::string RoomLogPath(const std::string& directory, int room);
// Appends "[y/m/d h:m:s]text" and a line break in text mode; 0 when the file cannot be opened.
int WriteRoomLog(const std::string& directory, int room, const std::string& text);
