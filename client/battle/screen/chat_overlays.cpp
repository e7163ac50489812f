// The battle chat's input line and log.
#include "client/battle/screen/chat_overlays.h"

#include "client/engine/app/app.h"
#include "client/engine/render/sprite_draw.h"
#include "client/world/battle_scene.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/font.h"

#include <string>

namespace {

// Draws the chat of the current battle with two tasks that keep no state of their own and read the
// shared text input and chat log from the App on each call. The input line is placed in layout
// coordinates, while the log scales its own box to window pixels. Neither draws without a battle,
// and the input line also needs chatMode 1.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kCompositionColour = 0xFFFFFF00u;
constexpr uint32_t kShadow = 0xFF000000u;
constexpr int kInputFont = 1;
constexpr int kLogFont = 0;
constexpr int32_t kLogLineHeight = 12;
constexpr char kCaret[] = "|";

// A text of the input line starting at layout x.
void DrawInputText(BattleScene& scene, const char* text, int32_t x, uint32_t argb) {
    const plat::gfx::Rect rect = {x, 728, 1000, 760};
    DrawLayoutText(scene, kInputFont, text, 0, 0, rect, plat::gfx::kTextLeft, argb);
}

} // namespace

void ChatInputLine::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || scene->chatMode != 1)
        return;
    const TextInput& input = GetApp().textInput;
    DrawInputText(*scene, input.GetText().c_str(), 335, kWhite);
    const int32_t width = input.MeasureText().width;
    if (input.GetComposition().empty()) {
        // The caret stands 3 left of the text's end: a text 50 wide starts at 335 and ends at 385,
        // with the caret at 382.
        DrawInputText(*scene, kCaret, width + 332, kWhite);
        return;
    }
    DrawInputText(*scene, input.GetComposition().c_str(), width + 335, kCompositionColour);
    DrawInputText(*scene, kCaret, width + input.MeasureComposition().width + 332, kCompositionColour);
}

void ChatLogOverlay::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const App& app = GetApp();
    const TaskList<ChatLine>& log = app.chatLog;
    int n = 0;
    for (const ChatLine* l = log.First(); !log.IsEnd(l) && n < kChatLogShownLines; l = l->next)
        ++n;
    const int left = int(640 * app.scaleX) + 1;
    const int right = int(1008 * app.scaleX);
    const int bottom = int(762 * app.scaleY);
    int k = 0;
    for (const ChatLine* l = log.First(); !log.IsEnd(l) && k < n; l = l->next, ++k) {
        // The first entry goes lowest and each later one 12 pixels higher: at scaleY 1, three
        // lines get tops 582, 570 and 558. The highest line keeps its place whatever n is, which
        // is why the lines are counted beforehand. The 12-pixel step is not scaled.
        const int top = int(float((n - k) * kLogLineHeight) + 557 * app.scaleY - 11);
        const plat::gfx::Rect rect = {left, top, right, bottom};
        DrawWindowText(*scene, kLogFont, l->text.c_str(), rect, plat::gfx::kTextLeft, kShadow);
        // The coloured copy goes over the shadow, one pixel up and left, so it has to be drawn
        // second.
        const plat::gfx::Rect lifted = {left - 1, top - 1, right - 1, bottom - 1};
        DrawWindowText(*scene, kLogFont, l->text.c_str(), lifted, plat::gfx::kTextLeft, l->colour);
    }
}
