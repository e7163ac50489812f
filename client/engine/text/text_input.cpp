// Editing Shift-JIS text one byte at a time. Character boundaries are found by scanning from the start of the
// text: a byte taken alone cannot tell a lead byte from a trail byte of the same value.
#include "client/engine/text/text_input.h"

#include "platform/gfx/font.h"
#include "platform/os/text.h"
#include "platform/window/clipboard.h"
#include "platform/window/event_pump.h"
#include "platform/window/ime.h"
#include "platform/window/key_map.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps a byte string with a caret and applies keys, typed bytes and pastes to it. The caret is a
// byte offset; moving and deleting go through CharLengthAt, so a two-byte character is handled as
// one. The input method's unfinished composition is held apart from the text and read again after
// key-downs. Measuring covers the text up to the caret, which also gives the place of the
// candidate window.
constexpr uint32_t kFirstPrintable = 28;
constexpr uint32_t kLastByte = 255;

TextExtent Measure(MeasureDC dc, const std::string& text, int32_t count) {
    TextExtent e;
    if (dc && *dc) {
        int w = 0, h = 0;
        (*dc)->Measure(text.c_str(), count, &w, &h);
        e.width = w;
        e.height = h;
    }
    return e;
}

} // namespace

void TextInput::AttachIme(plat::window::Window* window) {
    imeContext_ = plat::window::TakeImeContext(window);
    window_ = window;
}

// Clears the composition too, so no unfinished text stays behind once the input method is
// released.
void TextInput::ReleaseIme() {
    plat::window::ReleaseImeContext(window_, imeContext_);
    imeContext_ = nullptr;
    composition_.clear();
    compositionCursor_ = 0;
}

void TextInput::SetText(const char* text) {
    text_ = text ? text : "";
    caret_ = GetLength();
}

int32_t TextInput::CountChars() const {
    int32_t n = 0;
    for (int32_t i = 0; i < GetLength(); i += CharLengthAt(i))
        ++n;
    return n;
}

TextExtent TextInput::MeasureText() const {
    return Measure(measureDC_, text_, caret_);
}

TextExtent TextInput::MeasureComposition() const {
    return Measure(measureDC_, composition_, compositionCursor_);
}

// A lead byte at the very end has no partner: it is a character of its own.
int32_t TextInput::CharLengthAt(int32_t pos) const {
    // The length test also keeps a pair from reaching past the end of the text.
    return plat::os::IsCp932LeadByte(static_cast<unsigned char>(text_[pos])) && pos + 1 < GetLength() ? 2 : 1;
}

// Start of the character that holds the byte before pos; 0 at the start.
int32_t TextInput::PreviousBoundary(int32_t pos) const {
    int32_t start = 0;
    // For the bytes 41 81 46 and pos 3, i goes 0, 1, 3 and start ends at 1, the lead byte of the
    // last character.
    for (int32_t i = 0; i < pos; i += CharLengthAt(i))
        start = i;
    return start;
}

void TextInput::Erase(int32_t pos) {
    // At the end of the text there is nothing to erase, so Delete does nothing there.
    if (pos < GetLength())
        text_.erase(static_cast<size_t>(pos), static_cast<size_t>(CharLengthAt(pos)));
}

void TextInput::Insert(const char* bytes, int32_t count) {
    text_.insert(static_cast<size_t>(caret_), bytes, static_cast<size_t>(count));
    caret_ += count;
}

void TextInput::OnKeyDown(uint32_t key) {
    namespace vk = plat::window::vk;
    switch (key) {
    case vk::kEnd:
        caret_ = GetLength();
        break;
    case vk::kHome:
        caret_ = 0;
        break;
    case vk::kLeft:
        caret_ = PreviousBoundary(caret_);
        break;
    case vk::kRight:
        if (caret_ < GetLength())
            caret_ += CharLengthAt(caret_);
        break;
    case vk::kDelete:
        Erase(caret_);
        break;
    default:
        break;
    }
    ReadComposition();
}

void TextInput::OnChar(uint32_t character) {
    if (character == plat::window::kCharBackspace) {
        Backspace();
    } else if (character == plat::window::kCharPaste) {
        Paste();
    } else if (character == 0 || (character >= kFirstPrintable && character <= kLastByte)) {
        // A two-byte character arrives as two calls. Between them its lead byte stands alone, or
        // pairs with the byte after the caret until the trail byte is inserted.
        const char byte = static_cast<char>(character);
        Insert(&byte, 1);
    }
}

void TextInput::Backspace() {
    if (caret_ == 0)
        return;
    // The caret moves first, so Erase starts on a boundary and removes the whole character.
    caret_ = PreviousBoundary(caret_);
    Erase(caret_);
}

void TextInput::Paste() {
    char buffer[kPasteBufferSize];
    // Any other result means that the buffer was not filled, so it must not be read.
    if (PasteFromClipboard(buffer) == 0)
        Insert(buffer, static_cast<int32_t>(std::strlen(buffer)));
}

int32_t TextInput::PasteFromClipboard(char buffer[kPasteBufferSize]) {
    std::string text;
    const plat::window::ClipboardResult r = plat::window::GetClipboardText(&text);
    if (r != plat::window::kClipboardOk)
        return r;
    // Leaves room for the NUL: at most 1023 bytes, or 1022 when the last would split a character.
    const size_t n = plat::os::Cp932PrefixLength(text, kPasteBufferSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
}

void TextInput::ReadComposition() {
    plat::window::GetComposition(imeContext_, &composition_, &compositionCursor_);
    // MeasureComposition uses the cursor as a byte count, so it must stay within the composition.
    compositionCursor_ = std::clamp(compositionCursor_, 0, static_cast<int32_t>(composition_.size()));
}

void TextInput::PlaceCandidateWindow(float x, float y, float scaleX, float scaleY) const {
    const TextExtent e = MeasureText();
    // The text width is added in layout units, before scaling: x = 100, width 40 and scaleX = 2
    // give 280.
    plat::window::PlaceCandidateWindow(imeContext_, static_cast<int>((x + static_cast<float>(e.width)) * scaleX),
                                       static_cast<int>(y * scaleY),
                                       static_cast<int>(static_cast<float>(e.height) * scaleY));
}
