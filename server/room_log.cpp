// Writing the room log, and attaching the room to the running server with its window and clock.
#include "server/room_log.h"

#include "platform/os/clock.h"
#include "platform/os/text_mode_file.h"
#include "server/room.h"
#include "server/room_listener.h"
#include "server/server_app.h"
#include "server/server_window.h"

#include <cstdio>
#include <ctime>

// Builds the log file's name, appends stamped lines to it, and supplies the room with its window,
// clock and log. Room 7 writes to Room07_log.txt, in the start directory when the directory is
// empty. AttachServerRoom joins these parts and must run before messages can reach a room.
std::string RoomLogPath(const std::string& directory, int room) {
    char name[32];
    std::snprintf(name, sizeof name, "Room%02d_log.txt", room);
    return directory.empty() ? std::string(name) : directory + "/" + name;
}

int WriteRoomLog(const std::string& directory, int room, const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0. Nothing is padded, so four minutes past nine
    // reads 9:4.
    std::snprintf(stamp, sizeof stamp, "[%d/%d/%d %d:%d:%d]", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return plat::os::AppendTextMode(RoomLogPath(directory, room), stamp + text + "\n") ? 1 : 0;
}

namespace {

class WindowRoomOutput : public RoomOutput {
public:
    void AppendLog(const std::string& line) override { GetServerWindow().AppendLog(kLogView, line); }
    void SetMemberView(const std::string& text) override { GetServerWindow().SetViewText(kMemberView, text); }
    uint32_t NowMs() override { return plat::os::ClockMs(); }
    // The leading :: reaches the free function; without it the name would find this method.
    int WriteRoomLog(const std::string& text) override { return ::WriteRoomLog("", GetServerApp().roomNumber, text); }
};

} // namespace

void AttachServerRoom() {
    ServerApp& app = GetServerApp();
    // Static, because the room holds on to them after this function returns.
    static SocketServerListener lobby(app.lobby);
    static SocketServerListener game(app.game);
    static WindowRoomOutput output;
    static Room room(app, lobby, game, output);
    app.room = &room;
}
