// The clipboard through SDL, which keeps the text in UTF-8.
#include "platform/window/clipboard.h"

#include "platform/os/text.h"

#include <SDL2/SDL.h>

namespace plat::window {

ClipboardResult GetClipboardText(std::string* textCp932) {
    // Without video SDL has no clipboard to ask.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return kClipboardNoText;
    char* utf8 = SDL_GetClipboardText();
    // SDL answers an empty text when the owner of the clipboard does not hand it over.
    if (!utf8 || !utf8[0]) {
        SDL_free(utf8);
        return kClipboardFetchFailed;
    }
    *textCp932 = os::Utf8ToCp932(utf8);
    SDL_free(utf8);
    return kClipboardOk;
}

} // namespace plat::window
