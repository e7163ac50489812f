// The battle chat: the line being typed (with the input method's composition) and the newest lines of the chat
// log. Both have the key 100000.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

constexpr uint32_t kChatOverlayKey = 100000;
// Lines of the chat log the battle shows.
constexpr int kChatLogShownLines = 10;

class ChatInputLine : public Task {
public:
    void Draw2D() override;
};

class ChatLogOverlay : public Task {
public:
    void Draw2D() override;
};
