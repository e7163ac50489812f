// Scrambled first, as the generated data has them, then plain.
#include "client/frontend/scene_picture.h"

#include "client/engine/assets/texture.h"
#include "client/engine/files/scramble.h"

// Both attempts fill the same texture, and whether it holds an image after the first decides if
// the second is made. The loaders' own results are not used; the return value is the texture's
// state at the end.
bool LoadScenePicture(Texture* texture, const std::string& path) {
    const plat::gfx::PixelFormat own = plat::gfx::PixelFormat::kUnknown;
    texture->LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, own, kPoolManaged, kTextureDefault,
                               kTextureDefault, 0, nullptr, kDataFileKey);
    if (!texture->HasImage())
        texture->LoadFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, own, kPoolManaged, kTextureDefault,
                          kTextureDefault, 0, nullptr);
    return texture->HasImage();
}
