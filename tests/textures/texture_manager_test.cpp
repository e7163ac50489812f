// Shared and standalone textures without a device: names and reference counts, loads and reloads, failed
// loads, the leak report, and the table used from several threads at once.
#include "client/engine/files/scramble.h"
#include "client/engine/assets/texture_manager.h"
#include "platform/os/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The path is relative, so these tests depend on the folder they run in. The standalone test below
// expects this picture to be 64 pixels wide.
const char* kCubePicture = "sample/mesh/cube.png";

// A file that cannot be opened gives an empty vector and no error, so a missing sample shows up
// later, as a failed load.
std::vector<uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t LoadPicture(Texture* t, const char* file) {
    return t->LoadFile(file, kTextureDefault, kTextureDefault, kTextureDefault, 0, plat::gfx::PixelFormat::kUnknown,
                       kPoolManaged, kTextureDefault, kTextureDefault, 0, nullptr);
}

} // namespace

// The count runs 1 after Create, 2 after Find, 1 after the first Release and 0 after the second.
// Reaching 0 takes the name out of the table, so neither pointer is used after that.
TEST(TextureManager, SharedPictureIsCountedAndGoesWithTheLastRelease) {
    TextureManager m;
    ASSERT_EQ(m.Find(kCubePicture), nullptr);
    Texture* first = m.Create(kCubePicture);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(first->owner, &m);
    EXPECT_EQ(LoadPicture(first, kCubePicture), 1);
    // A successful Find is more than a lookup: it adds a reference that the caller has to give
    // back with Release.
    Texture* second = m.Find(kCubePicture);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->Release(), 1);
    EXPECT_TRUE(first->HasImage());
    EXPECT_EQ(m.Names(), std::vector<std::string>{kCubePicture});
    EXPECT_EQ(second->Release(), 0);
    EXPECT_TRUE(m.Names().empty());
    EXPECT_EQ(m.Find(kCubePicture), nullptr);
}

// A refused Create adds no reference to the entry already there, so a caller that wants to share a
// texture has to go through Find.
TEST(TextureManager, CreateOfAPresentNameReturnsNullAndChangesNothing) {
    TextureManager m;
    Texture* t = m.Create("a.png");
    EXPECT_EQ(m.Create("a.png"), nullptr);
    EXPECT_EQ(t->refCount, 1);
    EXPECT_EQ(m.Names().size(), 1u);
    // A null name is the empty name.
    Texture* unnamed = m.Create(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(m.Find(""), unnamed);
    EXPECT_EQ(m.Create(""), nullptr);
    // Two releases are needed: one for Create(nullptr) and one for the Find("") that raised the
    // count to 2. The refused Create("") added nothing.
    unnamed->Release();
    unnamed->Release();
    t->Release();
    EXPECT_TRUE(m.Names().empty());
}

TEST(TextureManager, RemoveFindsTheTextureByPointer) {
    TextureManager m;
    Texture* a = m.Create("a");
    m.Create("b");
    Texture outsider;
    EXPECT_EQ(m.Remove(nullptr), 0);
    EXPECT_EQ(m.Remove(&outsider), 0);
    EXPECT_EQ(m.Remove(a), 1);
    EXPECT_EQ(m.Names(), std::vector<std::string>{"b"});
    // "b" still has the one reference from its Create. This lowers it to 0, so the manager has no
    // entry left to report when it is destroyed.
    m.ReleaseAll();
}

// The counts start at 1, 2 and 3 and become 0, 1 and 2, so just "once" leaves. The Find in the
// check then lifts "twice" back to 2, level with "thrice". Two more calls empty the table, and the
// last one runs on an empty table.
TEST(TextureManager, ReleaseAllLowersEveryEntryOnce) {
    TextureManager m;
    m.Create("once");
    m.Create("twice");
    m.Find("twice");
    m.Create("thrice");
    m.Find("thrice");
    m.Find("thrice");
    m.ReleaseAll();
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"thrice", "twice"}));
    EXPECT_EQ(m.Find("twice")->refCount, 2);
    m.ReleaseAll();
    m.ReleaseAll();
    m.ReleaseAll();
    EXPECT_TRUE(m.Names().empty());
}

std::vector<std::pair<std::string, std::string>>& Boxes() {
    static std::vector<std::pair<std::string, std::string>> boxes;
    return boxes;
}

// The sink is a plain function with no context argument, so it stores into the static list. The
// strings are copied there and do not depend on the caller's pointers.
void RecordBox(const char* text, const char* caption) {
    Boxes().emplace_back(text, caption);
}

TEST(TextureManager, FailedLoadStaysInTheTableEmptyAndIsReportedAtExit) {
    Boxes().clear();
    plat::os::SetMessageBoxSink(RecordBox);
    testing::internal::CaptureStderr();
    {
        // The manager's destructor writes the report. The inner block makes it run while the sink
        // and the stderr capture are still in place.
        TextureManager m;
        Texture* t = m.Create("no/such/picture.png");
        // These marker values show whether a failed load writes to the rectangle.
        t->rect = {1, 2, 3, 4};
        EXPECT_EQ(LoadPicture(t, "no/such/picture.png"), 0);
        EXPECT_FALSE(t->HasImage());
        EXPECT_EQ(t->rect.right, 3); // unchanged by the failure
        // This raises the count to 2, yet a single box is expected for the name below: the report
        // goes by entry, not by reference.
        Texture* again = m.Find("no/such/picture.png");
        EXPECT_EQ(again, t);
        EXPECT_FALSE(again->HasImage());
        m.Create("another.png")->Release(); // released: not reported
        m.Create("a-first.png");            // boxes come in name order
    }
    const std::string err = testing::internal::GetCapturedStderr();
    plat::os::SetMessageBoxSink(nullptr);
    const std::string caption =
        "TextureManager \x96\xa2\x89\xf0\x95\xfa\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x81\x49";
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], std::make_pair(std::string("a-first.png"), caption));
    EXPECT_EQ(Boxes()[1], std::make_pair(std::string("no/such/picture.png"), caption));
    EXPECT_NE(err.find("TextureManager \u672a\u89e3\u653e\u30c6\u30af\u30b9\u30c1\u30e3\uff01"), std::string::npos)
        << err;
    EXPECT_NE(err.find("no/such/picture.png"), std::string::npos);
    EXPECT_EQ(err.find("another.png"), std::string::npos);
}

// A texture made without a manager keeps its count at 0. Release drops the image and the name at
// once, and a repeated call returns 0 again without taking the count below zero.
TEST(Texture, StandaloneReleaseFreesTheImageAtOnce) {
    Texture t;
    ASSERT_EQ(LoadPicture(&t, kCubePicture), 1);
    EXPECT_TRUE(t.HasImage());
    EXPECT_STREQ(t.Name(), kCubePicture);
    EXPECT_EQ(t.info.width, 64u);
    EXPECT_EQ(t.info.fileFormat, plat::gfx::ImageFileFormat::kPng);
    EXPECT_EQ(t.rect.right, 64);
    EXPECT_EQ(t.Release(), 0);
    EXPECT_FALSE(t.HasImage());
    EXPECT_EQ(t.Name(), nullptr);
    EXPECT_EQ(t.Release(), 0);
    EXPECT_EQ(t.refCount, 0);
}

TEST(Texture, StandaloneLoadsReplaceThePreviousImage) {
    Texture t;
    ASSERT_EQ(LoadPicture(&t, kCubePicture), 1);
    const std::vector<uint8_t> bmp = ReadBytes("sample/mesh/quad.bmp");
    // Memory has no file name, so this load also clears the name left by the picture before it.
    ASSERT_EQ(t.LoadMemory(bmp.data(), uint32_t(bmp.size())), 1);
    EXPECT_EQ(t.Name(), nullptr);
    EXPECT_EQ(t.info.width, 32u);
    EXPECT_EQ(t.info.mipLevels, 6u); // from the created texture: the full chain
    EXPECT_EQ(t.info.format, plat::gfx::PixelFormat::kA8R8G8B8);
    const uint8_t garbage[] = {1, 2, 3, 4, 5};
    // A failed load does not bring the earlier image back: the texture ends up empty. The zero
    // width further down has the same effect on the blank texture.
    EXPECT_EQ(t.LoadMemory(garbage, sizeof garbage), 0);
    EXPECT_FALSE(t.HasImage());
    EXPECT_EQ(
        t.CreateBlank(128, 64, 1, plat::gfx::kUsageRenderTarget, plat::gfx::TextureFormat::kA8R8G8B8, kPoolDefault), 1);
    EXPECT_TRUE(t.HasImage());
    EXPECT_EQ(t.info.width, 128u);
    EXPECT_EQ(t.info.mipLevels, 1u);
    EXPECT_EQ(t.CreateBlank(0, 64, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, kPoolDefault), 0);
    EXPECT_FALSE(t.HasImage());
}

TEST(Texture, ScrambledFileIsReadWithItsKey) {
    Texture t;
    EXPECT_EQ(t.LoadScrambledFile("sample/mesh/cube_s.png", kTextureDefault, kTextureDefault, kTextureDefault, 0,
                                  plat::gfx::PixelFormat::kUnknown, kPoolManaged, kTextureDefault, kTextureDefault, 0,
                                  nullptr, kDataFileKey),
              1);
    EXPECT_STREQ(t.Name(), "sample/mesh/cube_s.png");
    EXPECT_EQ(t.info.width, 64u);
    // Flipping the lowest bit of the key is enough to make the load fail, and the image from the
    // first load is gone afterwards.
    EXPECT_EQ(t.LoadScrambledFile("sample/mesh/cube_s.png", kTextureDefault, kTextureDefault, kTextureDefault, 0,
                                  plat::gfx::PixelFormat::kUnknown, kPoolManaged, kTextureDefault, kTextureDefault, 0,
                                  nullptr, kDataFileKey ^ 1),
              0);
    EXPECT_FALSE(t.HasImage());
}

TEST(TextureManager, LoaderThreadsShareTheTableSafely) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 400;
    constexpr int kNames = 5;
    const std::vector<uint8_t> bmp = ReadBytes("sample/mesh/quad.bmp");
    TextureManager m;
    std::atomic<int> loads{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while threads run. It shifts
        // the starting name: threads 0 and 5 both begin with "shared0", so they compete for it.
        threads.emplace_back([&, i] {
            std::vector<Texture*> held;
            for (int r = 0; r < kRounds; ++r) {
                const std::string name = "shared" + std::to_string((i + r) % kNames);
                Texture* t = m.Find(name.c_str());
                // Another thread can create the name between this Find and Create. Create then
                // returns null, and this thread holds nothing for the round.
                if (!t && (t = m.Create(name.c_str())) != nullptr) {
                    t->LoadMemory(bmp.data(), uint32_t(bmp.size()));
                    ++loads;
                }
                if (t)
                    held.push_back(t);
                // Keeping at most three references between rounds lets counts fall to 0 during the
                // run, so names can leave the table and be loaded again.
                if (held.size() > 3) {
                    held.front()->Release();
                    held.erase(held.begin());
                }
            }
            for (Texture* t : held)
                t->Release();
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(m.Names().empty());
    // The table starts empty and all five names are requested, so each needs at least one
    // successful Create. Further loads depend on thread timing, hence a lower bound.
    EXPECT_GE(loads.load(), kNames);
}
