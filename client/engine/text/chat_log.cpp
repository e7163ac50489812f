// Chat log operations over the App's list of lines.
#include "client/engine/text/chat_log.h"

namespace {
// "：" in CP932.
constexpr std::string_view kFullWidthColon = "\x81\x46";
} // namespace

// The new line goes in front, so the oldest is the element just before the list's tail.
int32_t ChatLogAddLine(TaskList<ChatLine>& log, std::string_view text, uint32_t colour) {
    ChatLine* line = log.CreateBefore(kChatLineKey);
    line->text.assign(text);
    line->colour = colour;
    int32_t count = log.Count();
    // One erase is enough because each call adds one line: 100 becomes 101, then 100 again.
    if (count > kChatLogMaxLines) {
        log.Erase(log.tail->prev);
        --count;
    }
    return count;
}

int32_t ChatLogAddMessage(TaskList<ChatLine>& log, std::string_view name, std::string_view message, uint32_t colour) {
    std::string text;
    // Reserves the full length, so the three appends need no reallocation.
    text.reserve(name.size() + kFullWidthColon.size() + message.size());
    text.append(name).append(kFullWidthColon).append(message);
    return ChatLogAddLine(log, text, colour);
}
