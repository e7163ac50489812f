// The room's buttons: the settings arrows (everyone's, sent to the room), the music choice (local), and per
// player row the robot and team arrows and the computer player's add-or-remove button.
#pragma once

#include <cstdint>

class NetRoomScene;
class Texture;

enum class RoomButtonKind {
    kMusicLeft,
    kMusicRight,
    kSyncLevelLeft,
    kSyncLevelRight,
    kInputDelayLeft,
    kInputDelayRight,
    kChat,
    kStageLeft,
    kStageRight,
    kHpRateLeft,
    kHpRateRight,
    kGeneratorRateLeft,
    kGeneratorRateRight,
    kTimeLeft,
    kTimeRight,
    kVoice,
    kRobotLeft,
    kRobotRight,
    kTeamLeft,
    kTeamRight,
    kComputer,
};
constexpr int kRoomButtonKinds = 21;

// Every button is this big on the layout.
constexpr float kRoomButtonSize = 16.0f;

class RoomButton {
public:
    RoomButton(RoomButtonKind buttonKind, int buttonSlot) : kind(buttonKind), slot(buttonSlot) {}
    virtual ~RoomButton() = default;
    RoomButton(const RoomButton&) = delete;
    RoomButton& operator=(const RoomButton&) = delete;

    // The enable rule.
    virtual void Update();
    // Position, picture and visibility.
    virtual void Init(NetRoomScene& scene);
    virtual void Action();
    virtual void Draw();

    bool Contains(float px, float py) const {
        return px >= x && px < x + kRoomButtonSize && py >= y && py < y + kRoomButtonSize;
    }

    RoomButtonKind kind;
    float x = 0, y = 0;
    uint32_t colour = 0xFFFFFFFFu;
    Texture* texture = nullptr;
    int32_t visible = 1;
    int32_t enabled = 1;
    int32_t slot = -1; // the player row it belongs to; -1 for the settings
};

// A player row's robot and team arrows and the add-or-remove button.
class PlayerRowButton : public RoomButton {
public:
    using RoomButton::RoomButton;
    void Update() override;
    void Init(NetRoomScene& scene) override;
    void Action() override;
};

// The 16 settings buttons followed by 5 per player row (66 in all).
int CreateRoomButtons(NetRoomScene& scene, RoomButton** out, int capacity);

// The steps the buttons make, each wrapping or held as a player expects it.
int32_t StepMusicChoice(int32_t choice, int step, int32_t count); // -1, 0 .. count - 1, -2
int32_t StepTeam(int32_t team, int step);                         // 0 .. 9, 100
int32_t StepRoomRobot(int32_t robot, int step, int32_t count);    // 0 .. count - 1, 999
// Tenths from 0.1 to 10.0, held at the ends.
float StepRate(float rate, int step);
// Minutes from 5 to 60 in fives, held at the ends.
int32_t StepTime(int32_t minutes, int step);
// The App's room settings as a record, and that record sent to the room.
void SendAppRoomSettings();
