// Shared textures: lookup and creation by name, reference-counted release, and the leak report at exit.
#include "client/engine/assets/texture_manager.h"

#include <cstdio>

#include "platform/os/message_box.h"
#include "platform/os/text.h"

// "TextureManager 未解放テクスチャ！"
const char kTextureLeakCaption[] =
    "TextureManager \x96\xa2\x89\xf0\x95\xfa\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x81\x49";

namespace {

std::string Key(const char* name) {
    return name ? std::string(name) : std::string();
}

// One box per texture; a headless run gets the box as a line on stderr, a run with a screen gets the line too.
void ReportLeak(const std::string& name) {
    plat::os::ShowMessageBox(name.c_str(), kTextureLeakCaption);
    if (!plat::os::IsHeadless())
        std::fprintf(stderr, "[%s] %s\n", plat::os::Cp932ToUtf8(kTextureLeakCaption).c_str(),
                     plat::os::Cp932ToUtf8(name).c_str());
}

} // namespace

TextureManager::~TextureManager() {
    std::map<std::string, Texture*> left;
    {
        // The table is emptied under the lock, but the reports and deletes run after it is
        // released, so a waiting message box never blocks another thread on lock_.
        std::lock_guard<std::mutex> hold(lock_);
        left.swap(table_);
    }
    for (auto& [name, texture] : left) {
        ReportLeak(name);
        delete texture;
    }
}

Texture* TextureManager::Find(const char* name) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = table_.find(Key(name));
    if (it == table_.end())
        return nullptr;
    // Each successful Find adds a reference that the caller must give back through Release. The
    // count is raised under the lock, so a release cannot drop the entry between lookup and
    // increment.
    ++it->second->refCount;
    return it->second;
}

Texture* TextureManager::Create(const char* name) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string key = Key(name);
    // An existing name yields null with its count untouched. A loader whose Find missed can still
    // land here if another thread created the entry in between.
    if (table_.count(key))
        return nullptr;
    Texture* texture = new Texture(this);
    // The creator already holds this first reference and needs no Find of its own.
    texture->refCount = 1;
    texture->name = key;
    // Null and "" share one key, so this flag alone records which was given.
    texture->hasName = name != nullptr;
    table_.emplace(key, texture);
    return texture;
}

// The caller must hold lock_. The search compares addresses and never reads through the pointer.
// Null means no entry held it, so callers delete just what they took out themselves.
Texture* TextureManager::EraseLocked(Texture* texture) {
    for (auto it = table_.begin(); it != table_.end(); ++it) {
        if (it->second == texture) {
            table_.erase(it);
            return texture;
        }
    }
    return nullptr;
}

// Ignores the reference count: the texture goes even while others hold it, and their pointers
// dangle.
int32_t TextureManager::Remove(Texture* texture) {
    if (!texture)
        return 0;
    Texture* found = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        found = EraseLocked(texture);
    }
    delete found;
    return found ? 1 : 0;
}

int32_t TextureManager::ReleaseShared(Texture* texture) {
    Texture* dead = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // With a count of 2 this returns 1 and keeps the entry; with 1 it reaches 0 and the entry
        // is erased below.
        if (texture->refCount > 0)
            --texture->refCount;
        if (texture->refCount > 0)
            return texture->refCount;
        dead = EraseLocked(texture);
    }
    // Outside the lock: deleting drops the device texture, which may wait for the main thread.
    delete dead;
    return 0;
}

void TextureManager::ReleaseAll() {
    // Releasing takes lock_ again and may erase entries, so the loop works on a copy of the
    // pointers with the lock free.
    std::vector<Texture*> entries;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const auto& [name, texture] : table_)
            entries.push_back(texture);
    }
    // One reference per entry is dropped: a texture counted 3 stays in the table with 2.
    for (Texture* texture : entries)
        texture->Release();
}

std::vector<std::string> TextureManager::Names() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> names;
    for (const auto& [name, texture] : table_)
        names.push_back(name);
    return names;
}
