// Dialog windows drawn with Dear ImGui over SDL2 and OpenGL 3.3; one window, GL context and ImGui context per
// open dialog, so a dialog opened from another gets its own window while its owner waits.
#include "platform/ui/dialog_view.h"

#include "platform/os/text.h"
#include "platform/window/event_pump.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace plat::ui {

namespace {

// Dialog units to pixels; the game's dialogs were laid out for an 8-point dialog font.
constexpr float kUnitX = 2.0f;
constexpr float kUnitY = 2.0f;
constexpr float kFontPixels = 14.0f;
constexpr const char* kFontFamily = "IPAPGothic";
constexpr const char* kFontFallback = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr Uint32 kIdleWaitMs = 10;
// Holds 63 bytes and a closing zero; DrawEdit cuts a longer text to that.
constexpr int kEditBufferSize = 64;
constexpr ImU32 kFrameColour = IM_COL32(160, 160, 160, 255);

// Takes fontconfig's answer only when the family name matches exactly, then tries the fixed path.
// Empty means that neither gave a file, and BuildFont falls back to ImGui's built-in font.
std::string FontPath() {
    std::string path;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
        // FcFontMatch expects a pattern that has been through both substitutions, the
        // configuration's rules first and then the defaults.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* family = nullptr;
            FcChar8* file = nullptr;
            // Fontconfig always answers; only a real IPAPGothic will do for the Japanese texts.
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                std::string(reinterpret_cast<char*>(family)) == kFontFamily &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                path = reinterpret_cast<char*>(file);
            // The file name belongs to the match, so it has to be copied into the string before
            // this frees it.
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
    }
    if (path.empty()) {
        if (FILE* f = std::fopen(kFontFallback, "rb")) {
            std::fclose(f);
            path = kFontFallback;
        }
    }
    return path;
}

std::string Utf8(const std::string& cp932) {
    return os::Cp932ToUtf8(cp932);
}

// Shared by all dialogs. Frame calls it only for a window that takes input.
PointerScript g_pointerScript = nullptr;
void* g_pointerContext = nullptr;

// A control's user action, taken after the frame so that a procedure may open another dialog.
using Action = std::function<void(Dialog&)>;

// Owns one dialog's window and contexts and draws the dialog's current state anew each frame.
// Drawing changes nothing in the dialog: input is queued as actions for the caller to run later.
// Open must have succeeded before anything is drawn, and the dialog must outlive this object.
class DialogWindow {
public:
    explicit DialogWindow(Dialog& dialog) : dialog_(dialog) {}
    ~DialogWindow();
    bool Open(bool visible);
    // Draws the dialog; a dialog waiting for one it opened (input false) draws without taking any input.
    void Frame(std::vector<Action>* actions, bool input = true);
    void Present() { SDL_GL_SwapWindow(window_); }
    bool ReadPixels(std::vector<unsigned char>* rgba, int* width, int* height);
    Uint32 WindowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    void Activate();
    void Handle(const SDL_Event& e);

private:
    void BuildFont();
    void DrawControl(Dialog::Control& c, std::vector<Action>* actions);
    void DrawCombo(Dialog::Control& c, std::vector<Action>* actions);
    void DrawTrackbar(Dialog::Control& c, std::vector<Action>* actions);
    void DrawEdit(Dialog::Control& c, std::vector<Action>* actions);

    Dialog& dialog_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    // The font atlas keeps a pointer to these ranges, not a copy, so they have to live until the
    // atlas is built, after BuildFont has returned.
    ImVector<ImWchar> glyphs_;
    // These two record which backends started, so that the destructor shuts down only those.
    bool platformInit_ = false;
    bool rendererInit_ = false;
    // Counts the frames drawn, with or without input; the pointer script gets it, starting from 0.
    int frame_ = 0;
};

// Takes down in reverse what Open built, also when Open stopped halfway. The backends go before
// the ImGui context that holds their state, and the GL context before its window.
DialogWindow::~DialogWindow() {
    if (imgui_) {
        // The renderer deletes its GL objects in whichever context is current, and that may be
        // another dialog's.
        Activate();
        if (rendererInit_)
            ImGui_ImplOpenGL3_Shutdown();
        if (platformInit_)
            ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(imgui_);
    }
    if (gl_)
        SDL_GL_DeleteContext(gl_);
    if (window_)
        SDL_DestroyWindow(window_);
}

// On failure the parts already made stay in the members, for the destructor to release.
bool DialogWindow::Open(bool visible) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Keeps SDL from putting its own handlers on SIGINT and SIGTERM, which would hide the
        // signals that CloseOnSignal counts.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Without this SDL adds a quit event when its last window is closed, and FeedEvent turns a
        // quit into a close of the main window.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they come first.
    // Version 3.3 core has to agree with the shader version given to the ImGui renderer below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    const DialogTemplate& t = dialog_.Template();
    const std::string caption = Utf8(t.captionCp932 ? t.captionCp932 : "");
    // A template of 150 by 80 units gives a window of 300 by 160 pixels.
    const int w = static_cast<int>(t.width * kUnitX);
    const int h = static_cast<int>(t.height * kUnitY);
    Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_)
        return false;
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_)
        return false;
    SDL_GL_MakeCurrent(window_, gl_);
    SDL_GL_SetSwapInterval(1);
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.FrameBorderSize = 1;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
    // The font texture is made from the atlas at the first frame, so the font has to be in it by
    // then.
    BuildFont();
    platformInit_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    rendererInit_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    return platformInit_ && rendererInit_;
}

// Only the characters the dialog shows go into the font atlas: all of Japanese would take a long while.
void DialogWindow::BuildFont() {
    ImGuiIO& io = ImGui::GetIO();
    ImFontGlyphRangesBuilder builder;
    // The default range covers Latin letters and digits. Any other character that first appears
    // after this point has no glyph of its own.
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    const DialogTemplate& t = dialog_.Template();
    builder.AddText(Utf8(t.captionCp932 ? t.captionCp932 : "").c_str());
    for (const Dialog::Control& c : dialog_.Controls()) {
        builder.AddText(Utf8(c.text).c_str());
        for (const std::string& item : c.items)
            builder.AddText(Utf8(item).c_str());
    }
    builder.BuildRanges(&glyphs_);
    const std::string font = FontPath();
    if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), kFontPixels, nullptr, glyphs_.Data)) {
        std::fprintf(stderr, "dialogs: the Japanese font %s is missing; its texts will not show\n", kFontFamily);
        io.Fonts->AddFontDefault();
    }
}

// The current GL context and the current ImGui context are global, and several dialogs may be
// open. Whatever draws, reads pixels or feeds events for this window has to switch to it first.
void DialogWindow::Activate() {
    SDL_GL_MakeCurrent(window_, gl_);
    ImGui::SetCurrentContext(imgui_);
}

void DialogWindow::Handle(const SDL_Event& e) {
    Activate();
    ImGui_ImplSDL2_ProcessEvent(&e);
}

void DialogWindow::DrawCombo(Dialog::Control& c, std::vector<Action>* actions) {
    // A selection below 0 means that nothing is chosen, and the closed box then shows an empty
    // text.
    const std::string preview = c.selection >= 0 ? Utf8(c.items[c.selection]) : std::string();
    if (!ImGui::BeginCombo("##combo", preview.c_str()))
        return;
    for (int i = 0; i < static_cast<int>(c.items.size()); ++i) {
        const int id = c.tmpl.id;
        // The action runs after this call has returned, so it holds the id and the index by value
        // and no reference to the control.
        if (ImGui::Selectable(Utf8(c.items[i]).c_str(), i == c.selection))
            actions->push_back([id, i](Dialog& d) { d.UserSelectCombo(id, i); });
    }
    ImGui::EndCombo();
}

// A drag becomes a series of thumb-track moves and one end-track on release. The control's
// position is not written here; each frame starts again from the dialog's own value.
void DialogWindow::DrawTrackbar(Dialog::Control& c, std::vector<Action>* actions) {
    const int id = c.tmpl.id;
    int pos = c.position;
    if (ImGui::SliderInt("##track", &pos, c.minimum, c.maximum, "", ImGuiSliderFlags_AlwaysClamp) && pos != c.position)
        actions->push_back([id, pos](Dialog& d) { d.UserMoveTrackbar(id, pos, kTrackThumbTrack); });
    // The position is asked for when the action runs, not now. A move queued just above in the
    // same frame has then been carried out, and the end-track reports its result.
    if (ImGui::IsItemDeactivatedAfterEdit())
        actions->push_back([id](Dialog& d) {
            d.UserMoveTrackbar(id, static_cast<int>(d.SendItemMessage(id, kTrackGetPos, 0, 0)), kTrackEndTrack);
        });
    // The wheel and the arrow keys step the thumb by the line size while the pointer is on the trackbar.
    if (!ImGui::IsItemHovered())
        return;
    const float wheel = ImGui::GetIO().MouseWheel;
    const bool left = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow));
    const bool right = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow));
    if (wheel == 0 && !left && !right)
        return;
    const bool up = wheel > 0 || left;
    // Up lowers the position: from 10 with a line size of 2 it asks for 8, and down asks for 12.
    // The step is one line size however far the wheel turned.
    const int next = c.position + (up ? -c.lineSize : c.lineSize);
    actions->push_back([id, next, up](Dialog& d) { d.UserMoveTrackbar(id, next, up ? kTrackLineUp : kTrackLineDown); });
}

// The buffer is refilled from the dialog's text every frame, and an edit sends the whole new text,
// not the key typed.
void DialogWindow::DrawEdit(Dialog::Control& c, std::vector<Action>* actions) {
    char buffer[kEditBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", c.text.c_str());
    if (ImGui::InputText("##edit", buffer, sizeof buffer, ImGuiInputTextFlags_CharsDecimal)) {
        const int id = c.tmpl.id;
        const std::string text = buffer;
        actions->push_back([id, text](Dialog& d) { d.UserSetText(id, text); });
    }
}

void DialogWindow::DrawControl(Dialog::Control& c, std::vector<Action>* actions) {
    const ControlTemplate& t = c.tmpl;
    const ImVec2 pos(t.x * kUnitX, t.y * kUnitY);
    const ImVec2 size(t.width * kUnitX, t.height * kUnitY);
    const int id = t.id;
    const std::string text = Utf8(c.text);
    // Labels such as ##combo repeat across controls, and the control's address keeps their ImGui
    // ids apart. It must not change between frames, or ImGui would lose track of the item being
    // dragged or edited.
    ImGui::PushID(&c);
    ImGui::SetCursorPos(pos);
    ImGui::SetNextItemWidth(size.x);
    switch (t.kind) {
    case ControlKind::kLabel:
        // Centres the text in the control's height: 24 pixels with a 14-pixel font puts it 5
        // pixels down.
        ImGui::SetCursorPos(ImVec2(pos.x, pos.y + (size.y - ImGui::GetFontSize()) * 0.5f));
        ImGui::TextUnformatted(text.c_str());
        break;
    case ControlKind::kGroupBox: {
        const ImVec2 origin = ImGui::GetWindowPos();
        // The draw list works in screen coordinates while SetCursorPos is relative to the window,
        // hence the added origin. The top edge runs half a font height down, through the middle of
        // the caption.
        ImGui::GetWindowDrawList()->AddRect(ImVec2(origin.x + pos.x, origin.y + pos.y + ImGui::GetFontSize() * 0.5f),
                                            ImVec2(origin.x + pos.x + size.x, origin.y + pos.y + size.y), kFrameColour);
        ImGui::SetCursorPos(ImVec2(pos.x + kUnitX * 4, pos.y));
        ImGui::TextUnformatted(text.c_str());
        break;
    }
    case ControlKind::kButton: {
        // The default button gets a border of 2 pixels instead of 1. Push and pop test the same
        // flag, which keeps the style stack balanced.
        const bool isDefault = id == dialog_.Template().defaultButton;
        if (isDefault)
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
        if (ImGui::Button(text.c_str(), size))
            actions->push_back([id](Dialog& d) { d.UserClick(id); });
        if (isDefault)
            ImGui::PopStyleVar();
        break;
    }
    case ControlKind::kCheckBox: {
        // ImGui toggles only this copy. The dialog's state is left to UserClick, and the next
        // frame shows what came of it.
        bool checked = c.checked;
        if (ImGui::Checkbox(text.c_str(), &checked))
            actions->push_back([id](Dialog& d) { d.UserClick(id); });
        break;
    }
    case ControlKind::kComboBox:
        DrawCombo(c, actions);
        break;
    case ControlKind::kNumberEdit:
        DrawEdit(c, actions);
        break;
    case ControlKind::kTrackbar:
        DrawTrackbar(c, actions);
        break;
    }
    ImGui::PopID();
}

// The order matters: the backends start the frame, the input is adjusted, and ImGui::NewFrame then
// reads it. The picture stays in the back buffer, for Present to show or ReadPixels to copy.
void DialogWindow::Frame(std::vector<Action>* actions, bool input) {
    Activate();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The SDL backend has just filled in the mouse; set any earlier, these values would be
    // overwritten. A position of -FLT_MAX tells ImGui that there is no mouse.
    if (!input) {
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        for (bool& down : io.MouseDown)
            down = false;
        io.MouseWheel = 0;
    } else if (g_pointerScript) {
        bool down = false;
        float wheel = 0;
        // The script writes straight into ImGui's mouse position, so one that leaves it alone
        // keeps the position already there.
        g_pointerScript(frame_, &io.MousePos.x, &io.MousePos.y, &down, &wheel, g_pointerContext);
        io.MouseDown[0] = down;
        io.MouseWheel = wheel;
    }
    ++frame_;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // The backend has set DisplaySize to the window's size, so the ImGui window fills it and
    // control positions count from its corner.
    ImGui::SetNextWindowSize(io.DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##dialog", nullptr, flags);
    for (Dialog::Control& c : dialog_.Controls()) {
        if (c.visible)
            DrawControl(c, actions);
    }
    ImGui::End();
    ImGui::Render();
    int w = 0, h = 0;
    // On a high-density display the drawable can have more pixels than the window, so the viewport
    // takes its size from here.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Needs a frame that was drawn but not yet presented, since a swap leaves the back buffer
// undefined. False when the drawable has no area.
bool DialogWindow::ReadPixels(std::vector<unsigned char>* rgba, int* width, int* height) {
    Activate();
    SDL_GL_GetDrawableSize(window_, width, height);
    if (*width <= 0 || *height <= 0)
        return false;
    const size_t row = static_cast<size_t>(*width) * 4;
    std::vector<unsigned char> flipped(row * static_cast<size_t>(*height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // OpenGL's rows run bottom-up.
    rgba->resize(flipped.size());
    // With a height of 3, row 0 comes from row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < *height; ++y)
        std::copy_n(flipped.begin() + static_cast<std::ptrdiff_t>(row * (*height - 1 - y)), row,
                    rgba->begin() + static_cast<std::ptrdiff_t>(row * y));
    return true;
}

// The dialogs open on screen, innermost last; input goes to the innermost only, as a modal dialog wants.
std::vector<DialogWindow*>& OpenWindows() {
    // The pointers are not owned: RunDialogView adds its local window and takes it off again
    // before that window is destroyed.
    static std::vector<DialogWindow*> windows;
    return windows;
}

void ForwardToKeyState(const SDL_Event& e) {
    // The game reads held keys from the one key state, also while a dialog has the keyboard.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
        window::FeedEvent(e);
}

// The window an event belongs to, 0 for events of no window.
Uint32 EventWindow(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_TEXTEDITING:
        return e.edit.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        return 0;
    }
}

// Waits at most 10 milliseconds for a first event, so an idle dialog neither spins nor holds up
// its timers, then takes what else is queued without waiting. Once the dialog has ended, later
// events stay in SDL's queue.
void PumpEvents(DialogWindow& top, Dialog& dialog) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, kIdleWaitMs))
        return;
    do {
        ForwardToKeyState(e);
        // The dialogs underneath take no input while this one is open.
        const Uint32 target = EventWindow(e);
        const bool forTop = target == 0 || target == top.WindowId();
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && forTop) {
            // The continue goes to the loop's condition, so a dialog that ends on its close takes
            // no further event.
            dialog.UserClose();
            continue;
        }
        if (forTop)
            top.Handle(e);
    } while (!dialog.Ended() && SDL_PollEvent(&e));
}

// A close signal counts as closing the window: the dialog on top gets its close, as from its close box. One whose
// procedure stays open is ended as failed, so a signal never leaves the program waiting in a dialog.
void CloseOnSignal(Dialog& dialog, int signalsAtOpen) {
    // The count only grows, so a difference means a signal since this dialog opened. An owner
    // compares with its own older count, so the same signal closes it too once its loop runs
    // again.
    if (dialog.Ended() || window::CloseSignalCount() == signalsAtOpen)
        return;
    dialog.UserClose();
    if (!dialog.Ended()) {
        std::fprintf(stderr, "dialog %s: still open after a close signal; ended as failed\n", dialog.Template().name);
        dialog.EndDialog(kDialogFailed);
    }
}

} // namespace

// A procedure that opens another dialog re-enters this function, and this loop stands still until
// the inner one returns. True means only that the window opened and the loop ran, not how the
// dialog ended.
bool RunDialogView(Dialog& dialog) {
    DialogWindow view(dialog);
    if (!view.Open(true))
        return false;
    OpenWindows().push_back(&view);
    dialog.StartClock(SDL_GetTicks64());
    const int signalsAtOpen = window::CloseSignalCount();
    std::vector<Action> actions;
    while (!dialog.Ended()) {
        PumpEvents(view, dialog);
        CloseOnSignal(dialog, signalsAtOpen);
        dialog.RunDueTimers(SDL_GetTicks64());
        if (dialog.Ended())
            break;
        actions.clear();
        // The dialogs underneath stay drawn while this one is open.
        std::vector<Action> ignored;
        // No action may run inside this loop: one that opened a dialog would add to the vector
        // being walked.
        for (DialogWindow* owner : OpenWindows()) {
            if (owner != &view) {
                owner->Frame(&ignored, false);
                owner->Present();
            }
        }
        view.Frame(&actions);
        view.Present();
        // Actions run in the order they were queued, and those left after one ends the dialog are
        // dropped.
        for (const Action& a : actions) {
            if (!dialog.Ended())
                a(dialog);
        }
    }
    OpenWindows().pop_back();
    if (!OpenWindows().empty())
        OpenWindows().back()->Activate();
    return true;
}

bool IsDialogOnScreen() {
    return !OpenWindows().empty();
}

// The context is passed to every call of the script, so what it points to has to stay valid until
// the script is replaced.
void SetPointerScript(PointerScript script, void* context) {
    g_pointerScript = script;
    g_pointerContext = context;
}

// The hidden window is not added to the open ones, so IsDialogOnScreen does not change, and queued
// actions are thrown away unrun.
bool RenderDialogPng(Dialog& dialog, const std::string& path) {
    DialogWindow view(dialog);
    if (!view.Open(false))
        return false;
    std::vector<Action> ignored;
    // The first frame lays the window out; the second draws it settled.
    view.Frame(&ignored);
    view.Frame(&ignored);
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!view.ReadPixels(&rgba, &w, &h))
        return false;
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

} // namespace plat::ui
