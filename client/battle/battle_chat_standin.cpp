// STAND-IN for the online battle chat, until the online lockstep lands: there is no handler to put back, so the
// chat line stays closed. The merge replaces this file.
#include "client/battle/battle_links.h"

TextInputHandler BattleChatKeyHandler() {
    return nullptr;
}
