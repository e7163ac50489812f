// The login scene's tasks: the form with the room probe, the connect, the join, the room list drawing and the
// message boxes.
#pragma once

#include "client/engine/app/task.h"
#include "client/frontend/message_box_task.h"

#include <cstdint>

class NetLoginScene;
class Texture;

constexpr uint32_t kLoginTaskKey = 1;

// Fields 0 to 4 of the form, the probe (field 5) and the room list (field 6).
class LoginFormTask : public Task {
public:
    int Update() override;

private:
    int UpdateForm(NetLoginScene& scene);
    int UpdateRoomList(NetLoginScene& scene);
    void MoveField(NetLoginScene& scene, int step);
    // Starts both connections to the room; 1 when the form hands over to the connect task.
    int Connect(NetLoginScene& scene, int room);
};

// Waits for both connections; sends the login once both are up.
class LoginConnectTask : public Task {
public:
    int Update() override;
};

// Waits for the room's answer to the login.
class LoginResultTask : public Task {
public:
    int Update() override;
};

// Enter dismisses the message box and brings the form back at field 0.
class LoginDismissTask : public Task {
public:
    int Update() override;
};

// The form and, in field 6, the room list over it.
class RoomListDrawTask : public Task {
public:
    void Draw2D() override;
};

// Keys of the form: Enter, Esc and F1 report once per press, the arrows repeat every second.
constexpr uint32_t kOncePerPress = 999999;
constexpr uint32_t kArrowRepeatMs = 1000;

// Both connections down, then the title scene; -1.
int LeaveToTitle();
// The robot index one step left or right of robot (999 random sits past the last robot).
int32_t StepLoginRobot(int32_t robot, int step, int32_t robotCount);
// What the room list shows at the right of a room's row: its rule and number of players once it answered the
// probe, else "(接続不可)". Returns buffer.
const char* RoomStatusText(int room, char* buffer, int size);
// The login name: the typed one, or the chosen pilot's when none was typed.
const char* LoginName();
