// SDL events, signals and replayed input into Windows-style messages, one queue for all game windows.
#include "platform/window/event_pump.h"

#include "platform/os/text.h"
#include "platform/window/ime.h"
#include "platform/window/key_map.h"
#include "platform/window/replay.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace plat::window {

namespace {

// Key message lParam bits as Windows sets them.
constexpr intptr_t kRepeatCountOne = 1;
// Bits 16 to 23 hold the scan code: a first press of A, SDL scancode 4, gives 0x00040001.
constexpr int kScanCodeShift = 16;
// Bit 30 says that the key was down before and bit 31 that it is being released. A release carries
// both, so A gives 0xC0040001.
constexpr intptr_t kPreviousStateDown = intptr_t{1} << 30;
constexpr intptr_t kTransitionUp = intptr_t{1} << 31;
// In a key's byte the top bit means held and the lowest bit flips with each new press, as in the
// Windows key state.
constexpr uint8_t kKeyDownBit = 0x80;
constexpr uint8_t kKeyToggleBit = 0x01;
// A third close signal while the game has not reacted ends the process the default way.
constexpr int kSignalsBeforeDefault = 3;

// Written by the signal handler and read by ordinary code, hence the type. It never goes down;
// readers compare it with a count they stored earlier.
volatile std::sig_atomic_t g_closeSignals = 0;

// What the pump remembers between calls. Post adds messages at the back and GetMessage takes them
// from the front.
struct PumpState {
    std::deque<Message> queue;
    uint8_t keys[kKeyStateSize] = {};
    WindowProc proc = nullptr;
    int handledSignals = 0;
    // Set while a close waits for the main window to exist.
    bool closePending = false;
    bool replayLoaded = false;
    Replay replay;
    // Counts the PeekMessage calls that found nothing. It is the replay's clock, so replayed input
    // is timed in turns and not in seconds.
    uint32_t idleTurns = 0;
    int cursorX = 0;
    int cursorY = 0;
};

PumpState& State() {
    static PumpState state;
    return state;
}

// SIGINT and SIGTERM share one count.
void OnCloseSignal(int sig) {
    g_closeSignals = g_closeSignals + 1;
    if (g_closeSignals >= kSignalsBeforeDefault) {
        std::signal(sig, SIG_DFL);
        // The signal is blocked while its handler runs, so the raised one takes effect, now with
        // the default action, when the handler returns.
        std::raise(sig);
    }
}

void Post(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window)
        State().queue.push_back(Message{window, message, wParam, lParam});
}

// Id 0 and ids of no game window, such as a dialog's, fall back to the main window. The result is
// null when that is missing too, and Post then drops the message.
Window* TargetWindow(uint32_t windowId) {
    Window* w = windowId ? WindowById(windowId) : nullptr;
    return w ? w : WindowByIndex(0);
}

// The toggle bit flips only when the key goes from up to down, so auto-repeat leaves it alone.
void SetKey(uint8_t vk, bool down) {
    uint8_t* keys = State().keys;
    if (down) {
        if (!(keys[vk] & kKeyDownBit))
            keys[vk] ^= kKeyToggleBit;
        keys[vk] |= kKeyDownBit;
    } else {
        keys[vk] &= static_cast<uint8_t>(~kKeyDownBit);
    }
    const uint8_t shared = SharedVirtualKey(vk);
    if (shared != vk) {
        // The shared code follows its two sides.
        const uint8_t left = shared == vk::kShift ? vk::kLShift : shared == vk::kControl ? vk::kLControl : vk::kLMenu;
        // This relies on the right-hand code following directly after the left-hand one. With both
        // Shifts held, releasing the right one leaves the left one's down bit, so the shared Shift
        // stays down.
        const bool either = (keys[left] | keys[left + 1]) & kKeyDownBit;
        if (down && !(keys[shared] & kKeyDownBit))
            keys[shared] ^= kKeyToggleBit;
        keys[shared] = static_cast<uint8_t>((keys[shared] & ~kKeyDownBit) | (either ? kKeyDownBit : 0));
    }
}

bool KeyDown(uint8_t vk) {
    return State().keys[vk] & kKeyDownBit;
}

// Alt combinations (without Ctrl) and F10 are system keys on Windows.
bool IsSystemKey(uint8_t vk) {
    return vk == vk::kF1 + 9 || (KeyDown(vk::kMenu) && !KeyDown(vk::kControl)) || vk == vk::kMenu;
}

// These keys bring no text event from SDL, so their characters are made from the key press. For
// other keys nothing is posted here, and their characters come through OnText.
void TypeControlCharacter(Window* w, int scancode, uint8_t vk, intptr_t lParam) {
    uint8_t c = 0;
    if (vk == vk::kBack)
        c = kCharBackspace;
    else if (vk == vk::kReturn)
        c = kCharEnter;
    else if (vk == vk::kEscape)
        c = kCharEscape;
    else if (scancode == SDL_SCANCODE_V && KeyDown(vk::kControl) && !KeyDown(vk::kMenu))
        c = kCharPaste;
    if (c)
        Post(w, kMsgChar, c, lParam);
}

void OnKey(const SDL_KeyboardEvent& key, bool down) {
    const int scancode = key.keysym.scancode;
    const uint8_t vk = ScancodeToVirtualKey(scancode, (key.keysym.mod & KMOD_NUM) != 0);
    if (!vk)
        return;
    // The old state has to be read before SetKey changes it, and SetKey has to run before
    // IsSystemKey so that a pressed Alt already counts as held.
    const bool wasDown = KeyDown(vk);
    SetKey(vk, down);
    Window* w = TargetWindow(key.windowID);
    const bool system = IsSystemKey(vk);
    intptr_t lParam = kRepeatCountOne | (static_cast<intptr_t>(scancode & 0xFF) << kScanCodeShift);
    if (!down) {
        // The message carries the shared code, such as Shift for either side, while the key table
        // keeps the sides apart.
        Post(w, system ? kMsgSysKeyUp : kMsgKeyUp, SharedVirtualKey(vk), lParam | kPreviousStateDown | kTransitionUp);
        return;
    }
    if (wasDown || key.repeat)
        lParam |= kPreviousStateDown;
    Post(w, system ? kMsgSysKeyDown : kMsgKeyDown, SharedVirtualKey(vk), lParam);
    if (!system)
        TypeControlCharacter(w, scancode, vk, lParam);
}

void OnText(const SDL_TextInputEvent& text) {
    Window* w = TargetWindow(text.windowID);
    const std::string bytes = os::Utf8ToCp932(text.text);
    // A two-byte CP932 character becomes two messages, lead byte first: hiragana A is posted as
    // 0x82 and then 0xA0. The unsigned type keeps such bytes from turning negative on their way
    // into wParam.
    for (unsigned char c : bytes)
        Post(w, kMsgChar, c, kRepeatCountOne);
}

// The game reads the composition when a key goes down, so a change is announced as a key the input method took.
void OnEditing(uint32_t windowId, const char* utf8, int cursorChars) {
    if (OnCompositionChanged(windowId, utf8, cursorChars))
        Post(TargetWindow(windowId), kMsgKeyDown, vk::kProcessKey, kRepeatCountOne);
}

// Mouse messages carry the cursor's client position in lParam: x in the low word, y in the high word.
intptr_t CursorLParam() {
    const PumpState& s = State();
    // At x 300 and y 200 this gives 0x00C8012C. The masks keep a negative x out of the half that
    // holds y; -1 goes in as 0xFFFF.
    return static_cast<intptr_t>((static_cast<uint32_t>(s.cursorY & 0xFFFF) << 16) | (s.cursorX & 0xFFFF));
}

void OnMouseMotion(const SDL_MouseMotionEvent& motion) {
    PumpState& s = State();
    s.cursorX = motion.x;
    s.cursorY = motion.y;
    Post(TargetWindow(motion.windowID), kMsgMouseMove, 0, CursorLParam());
}

void OnMouseButton(const SDL_MouseButtonEvent& button, bool down) {
    uint8_t vk = 0;
    uint32_t message = 0;
    if (button.button == SDL_BUTTON_LEFT) {
        vk = vk::kLButton;
        message = down ? kMsgLButtonDown : kMsgLButtonUp;
    } else if (button.button == SDL_BUTTON_RIGHT) {
        vk = vk::kRButton;
        message = down ? kMsgRButtonDown : kMsgRButtonUp;
    } else {
        return;
    }
    PumpState& s = State();
    s.cursorX = button.x;
    s.cursorY = button.y;
    // Mouse buttons share the key table, so GetKeyboardState reports them too.
    SetKey(vk, down);
    Post(TargetWindow(button.windowID), message, 0, CursorLParam());
}

// A key let go while another window has the focus may send no event here and would stay down.
// Toggle bits are kept, and no key-up messages are posted.
void ReleaseAllKeys() {
    for (uint8_t& k : State().keys)
        k &= static_cast<uint8_t>(~kKeyDownBit);
}

void OnWindowEvent(const SDL_WindowEvent& we) {
    Window* w = TargetWindow(we.windowID);
    switch (we.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Post(w, kMsgClose, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        ReleaseAllKeys();
        Post(w, kMsgKillFocus, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(w, kMsgSetFocus, 0, 0);
        break;
    default:
        break;
    }
}

// A close from a signal or SDL's quit goes to the main window once it exists.
void DeliverPendingClose() {
    PumpState& s = State();
    // Several signals between two calls make one close: with 2 counted and 0 handled, both are
    // marked as handled at once.
    if (g_closeSignals > s.handledSignals) {
        s.handledSignals = g_closeSignals;
        s.closePending = true;
    }
    // Without a main window the flag stays set, and a later call delivers the close.
    if (s.closePending && WindowByIndex(0)) {
        s.closePending = false;
        Post(WindowByIndex(0), kMsgClose, 0, 0);
    }
}

SDL_Event ToSdlEvent(const ReplayEvent& r) {
    SDL_Event e;
    // Fields not set below stay 0, among them the key's repeat flag, and the copied text keeps a
    // closing zero.
    std::memset(&e, 0, sizeof e);
    Window* w = WindowByIndex(r.windowIndex);
    // Id 0 makes TargetWindow choose the main window.
    const uint32_t id = w ? w->Id() : 0;
    switch (r.kind) {
    case ReplayEvent::Kind::kKeyDown:
    case ReplayEvent::Kind::kKeyUp:
        e.type = r.kind == ReplayEvent::Kind::kKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = r.kind == ReplayEvent::Kind::kKeyDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(r.scancode);
        // Keypad keys are mapped as with Num Lock on, whatever the real keyboard's state.
        e.key.keysym.mod = KMOD_NUM;
        break;
    case ReplayEvent::Kind::kText:
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        // Longer texts arrive in several events, as SDL splits them.
        std::strncpy(e.text.text, r.text.c_str(), sizeof e.text.text - 1);
        break;
    case ReplayEvent::Kind::kMouseMove:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = r.x;
        e.motion.y = r.y;
        break;
    case ReplayEvent::Kind::kMouseDown:
    case ReplayEvent::Kind::kMouseUp:
        e.type = r.kind == ReplayEvent::Kind::kMouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = static_cast<uint8_t>(r.button);
        e.button.state = r.kind == ReplayEvent::Kind::kMouseDown ? SDL_PRESSED : SDL_RELEASED;
        // A press happens where the cursor is.
        e.button.x = State().cursorX;
        e.button.y = State().cursorY;
        break;
    case ReplayEvent::Kind::kClose:
    case ReplayEvent::Kind::kFocusLost:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = r.kind == ReplayEvent::Kind::kClose ? SDL_WINDOWEVENT_CLOSE : SDL_WINDOWEVENT_FOCUS_LOST;
        break;
    }
    return e;
}

void FeedReplayText(const ReplayEvent& r) {
    // SDL's text events hold at most 31 bytes: cut on UTF-8 character boundaries.
    constexpr size_t kChunk = sizeof(SDL_TextInputEvent::text) - 1;
    size_t pos = 0;
    while (pos < r.text.size()) {
        size_t len = std::min(kChunk, r.text.size() - pos);
        // Steps back while the cut falls on a continuation byte. Eleven characters of 3 bytes make
        // 33: byte 31 lies inside the last one, so the first part takes 30 bytes and the second 3.
        while (pos + len < r.text.size() && len > 0 && (static_cast<unsigned char>(r.text[pos + len]) & 0xC0) == 0x80)
            --len;
        ReplayEvent part = r;
        part.text = r.text.substr(pos, len);
        FeedEvent(ToSdlEvent(part));
        pos += len;
    }
}

void FeedDueReplay() {
    PumpState& s = State();
    // The environment is read once, at the first call that finds no other input, and not again
    // until ResetEventPump.
    if (!s.replayLoaded) {
        s.replayLoaded = true;
        const char* path = std::getenv("ROBOT_REPLAY");
        if (path && path[0])
            s.replay.Load(path);
    }
    std::vector<ReplayEvent> due;
    s.replay.TakeDue(s.idleTurns, &due);
    for (const ReplayEvent& r : due) {
        if (r.kind == ReplayEvent::Kind::kText)
            FeedReplayText(r);
        else
            FeedEvent(ToSdlEvent(r));
    }
}

void PollSdl() {
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        FeedEvent(e);
        // SDL allocates this event's text for the receiver to free, which has to wait until
        // FeedEvent has used it.
        if (e.type == SDL_TEXTEDITING_EXT)
            SDL_free(e.editExt.text);
    }
}

} // namespace

void SetWindowProc(WindowProc proc) {
    State().proc = proc;
}

// Takes nothing out of the queue, but says whether GetMessage will find something. SDL is polled
// only when the queue is empty, and the replay is asked only when SDL brought nothing.
bool PeekMessage() {
    PumpState& s = State();
    DeliverPendingClose();
    if (s.queue.empty())
        PollSdl();
    if (s.queue.empty()) {
        FeedDueReplay();
        // A signal may have come in while SDL and the replay were being read.
        DeliverPendingClose();
    }
    if (!s.queue.empty())
        return true;
    ++s.idleTurns;
    return false;
}

// Neither waits nor looks for new input; PeekMessage has to fill the queue first. False means an
// empty queue, not a quit.
bool GetMessage(Message* out) {
    PumpState& s = State();
    if (s.queue.empty())
        return false;
    *out = s.queue.front();
    s.queue.pop_front();
    return true;
}

// One procedure serves all windows. Until it is set, every message is answered with 0.
intptr_t DispatchMessage(const Message& message) {
    WindowProc proc = State().proc;
    if (!proc)
        return DefaultWindowProc(message.window, message.message, message.wParam, message.lParam);
    return proc(message.window, message.message, message.wParam, message.lParam);
}

intptr_t DefaultWindowProc(Window*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

void GetKeyboardState(uint8_t out[kKeyStateSize]) {
    std::memcpy(out, State().keys, kKeyStateSize);
}

void GetCursorPosition(int* x, int* y) {
    *x = State().cursorX;
    *y = State().cursorY;
}

void InstallCloseSignals() {
    // The flags stay 0, so a system call interrupted by one of these signals may fail with EINTR
    // instead of being restarted.
    struct sigaction sa {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int CloseSignalCount() {
    return g_closeSignals;
}

// Takes events from SDL, from the replay and from an open dialog alike. It does not free an
// extended editing text; that stays with the caller.
void FeedEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(event.key, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        OnText(event.text);
        break;
    case SDL_TEXTEDITING:
        OnEditing(event.edit.windowID, event.edit.text, event.edit.start);
        break;
    case SDL_TEXTEDITING_EXT:
        OnEditing(event.editExt.windowID, event.editExt.text, event.editExt.start);
        break;
    case SDL_WINDOWEVENT:
        OnWindowEvent(event.window);
        break;
    case SDL_MOUSEMOTION:
        OnMouseMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_QUIT:
        // Going through the flag keeps the quit when there is no main window yet.
        State().closePending = true;
        DeliverPendingClose();
        break;
    default:
        break;
    }
}

void ResetEventPump() {
    PumpState& s = State();
    s.queue.clear();
    std::memset(s.keys, 0, sizeof s.keys);
    s.closePending = false;
    // Signals counted so far are taken as handled, or the next PeekMessage would post a close for
    // them. The window procedure stays set.
    s.handledSignals = g_closeSignals;
    s.replayLoaded = false;
    s.replay = Replay();
    s.idleTurns = 0;
    s.cursorX = 0;
    s.cursorY = 0;
}

} // namespace plat::window
