// The table of shared textures, by file name with reference counts. Loader threads find and create entries
// while the main thread releases them, so one lock guards the table and every shared texture's count.
#pragma once

#include "client/engine/assets/texture.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Caption of the box that names each texture still held at exit (CP932).
extern const char kTextureLeakCaption[];

class TextureManager {
public:
    TextureManager() = default;
    // Reports every entry still in the table, in name order, then deletes them.
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Names are used exactly as given; null counts as the empty name.
    Texture* Find(const char* name);
    Texture* Create(const char* name);
    int32_t Remove(Texture* texture);
    void ReleaseAll();

    // Texture::Release of a shared texture: the count drops under the lock; at 0 the entry goes.
    int32_t ReleaseShared(Texture* texture);
    // Entry names in table order (tests and the leak report).
    std::vector<std::string> Names() const;

private:
    Texture* EraseLocked(Texture* texture);

    mutable std::mutex lock_;
    std::map<std::string, Texture*> table_;
};
