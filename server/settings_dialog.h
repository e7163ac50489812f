// The start-up settings asked on the console: room, rule and room message, then OK or cancel.
#pragma once

#include <functional>
#include <string>

constexpr int kRoomMessageSize = 200;
constexpr int kRoomMessageFileLine = kRoomMessageSize - 2;

// "Room%02d_msg.txt" of a room, relative to the start directory.
std::string RoomMessagePath(int room);
// The file's first line as the dialog shows it (empty when the file is missing).
std::string ReadRoomMessage(int room);
// Keeps at most maxBytes of CP932 text without splitting a two-byte character.
std::string CutCp932(const std::string& text, size_t maxBytes);

class SettingsDialog {
public:
    // readLine gives 1 for a line, 0 at the end of input, -1 when a stop was requested; print takes UTF-8.
    using ReadLineFn = std::function<int(std::string*)>;
    using PrintFn = std::function<void(const std::string&)>;

    SettingsDialog(ReadLineFn readLine, PrintFn print);

    // 1 when cancelled; 0 after OK, with the message file of the chosen room rewritten.
    int Show();

    int gameMode = 0;
    int roomNumber = 0;
    std::string roomMessage; // CP932, at most 199 bytes

private:
    // -1 when cancelled, else the chosen index.
    int AskChoice(const char* label, const char* const* names, int count);
    void LoadMessage(int room);
    bool AskMessage();
    bool Confirm();

    ReadLineFn readLine_;
    PrintFn print_;
};
