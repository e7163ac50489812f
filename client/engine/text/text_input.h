// The client's one single-line text editor (login fields, room chat, battle chat): Shift-JIS text with a caret,
// the editing keys and typed characters, pastes, the input method's composition, and measuring in pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat::gfx {
class Font;
}
namespace plat::window {
class ImeContext;
class Window;
} // namespace plat::window

// A paste takes at most one byte less, for the terminating NUL.
constexpr int kPasteBufferSize = 1024;

// What text is measured with: a font slot (the graphics manager's, or any other). It names the slot rather than
// the font in it because a device reset makes the fonts anew. Null, or a slot without a font, measures 0 x 0.
using MeasureDC = const std::unique_ptr<plat::gfx::Font>*;

struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;
};

class TextInput {
public:
    TextInput() = default;
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    void AttachIme(plat::window::Window* window);
    void ReleaseIme();
    void SetMeasureDC(MeasureDC dc) { measureDC_ = dc; }

    // CP932; the caret goes to its end.
    void SetText(const char* text);
    int32_t GetLength() const { return static_cast<int32_t>(text_.size()); }
    int32_t CountChars() const;
    // The text left of the caret.
    TextExtent MeasureText() const;
    // The composition left of its cursor.
    TextExtent MeasureComposition() const;

    // A key-down's Windows key code; the composition is read again after every one.
    void OnKeyDown(uint32_t key);
    // A typed character (one byte of CP932) or a control character.
    void OnChar(uint32_t character);
    // 0 with the clipboard's text in the buffer (cut on a character boundary to fit with its NUL), -1 when the
    // clipboard holds no text, -2 when its text cannot be fetched.
    static int32_t PasteFromClipboard(char buffer[kPasteBufferSize]);

    // Puts the input method's candidate window at the caret of this text drawn from (x, y) of the screen layout,
    // which is scaled by (scaleX, scaleY) into the window.
    void PlaceCandidateWindow(float x, float y, float scaleX, float scaleY) const;

    const std::string& GetText() const { return text_; }
    int32_t GetCaret() const { return caret_; }
    const std::string& GetComposition() const { return composition_; }
    int32_t GetCompositionCursor() const { return compositionCursor_; }

private:
    int32_t CharLengthAt(int32_t pos) const;
    int32_t PreviousBoundary(int32_t pos) const;
    void Erase(int32_t pos);
    void Insert(const char* bytes, int32_t count);
    void Backspace();
    void Paste();
    void ReadComposition();

    plat::window::ImeContext* imeContext_ = nullptr;
    plat::window::Window* window_ = nullptr;
    MeasureDC measureDC_ = nullptr;
    std::string text_;
    int32_t caret_ = 0;
    std::string composition_;
    int32_t compositionCursor_ = 0;
};
