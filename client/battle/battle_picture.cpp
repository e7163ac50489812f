// Loading the end screens' pictures.
#include "client/battle/battle_picture.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/texture.h"
#include "client/engine/files/scramble.h"

#include <string>

// The result comes from asking the texture for an image after the load, not from the load call;
// the start banner ignores it and simply shows nothing on failure.
bool LoadBattlePicture(Texture* texture, const char* relativePath) {
    const std::string path = std::string(GetApp().startDirectory) + "/" + relativePath;
    texture->LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, plat::gfx::PixelFormat::kUnknown,
                               kPoolManaged, kTextureDefault, kTextureDefault, 0, nullptr, kDataFileKey);
    return texture->HasImage();
}
