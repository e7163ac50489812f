// The chat log's lines and the operations that keep it: newest line first, at most 100 lines.
#pragma once

#include "client/engine/app/task_list.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kChatLogMaxLines = 100;
constexpr uint32_t kChatLineKey = 1;

class ChatLine : public ListNode<ChatLine> {
public:
    uint32_t colour = 0xFFFFFFFFu;
    // CP932 bytes.
    std::string text;
};

// Puts a line in front of every other; drops the oldest when that makes more than 100. Returns the line count.
int32_t ChatLogAddLine(TaskList<ChatLine>& log, std::string_view text, uint32_t colour);
// A line made of the name, the full-width colon and the message.
int32_t ChatLogAddMessage(TaskList<ChatLine>& log, std::string_view name, std::string_view message, uint32_t colour);
