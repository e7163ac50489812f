// Entry point of the room server: the start-up prompt, then the window until it is closed.
#include "server/room.h"
#include "server/server_window.h"

int main() {
    AttachServerRoom();
    ServerWindow& window = GetServerWindow();
    if (window.Create() == 0)
        return 0;
    return window.Run();
}
