// HOD files and the node tree: reading, refusing damaged files with the model unchanged, motion records, the
// flat node array, search, child slots, subtree flags, and clones sharing one tree.
#include "client/engine/files/file_handle.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/texture_manager.h"
#include "platform/math/matrix.h"
#include "sample_model.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <pthread.h>

using namespace modeltest;
using plat::math::Matrix;
using plat::math::Vec3;

namespace {

// root -> a (-> a1), b (-> b1), with recognisable local matrices.
std::vector<uint8_t> SmallHod() {
    // Five records of 328 bytes after a 7-byte header, 1647 bytes in all. Many tests below rely on
    // the order root, a, a1, b, b1.
    HodNodeDesc root = Node(0, "root", {Node(1, "a", {Node(1, "a1")}), Node(1, "b", {Node(1, "b1")})});
    // Changing b's x translation and one diagonal element of b1 makes a transposed matrix, or one
    // given to the wrong node, show up.
    root.children[1].local.m[3][0] = 7.5f;
    root.children[1].children[0].local.m[1][1] = -2;
    std::vector<uint8_t> out;
    AppendHodModel(&out, root);
    return out;
}

// The array is rebuilt on each call, so the names reflect the tree as it is now. The model's
// nodeArray and nodeCount are refreshed as a side effect, which some callers go on to use.
std::vector<std::string> NamesOf(Model& model) {
    std::vector<std::string> names;
    model.BuildNodeArray();
    for (int32_t i = 0; i < model.nodeCount; ++i)
        names.push_back(model.nodeArray[i]->meshName);
    return names;
}

TEST(ModelFile, ReadsTheTreeDepthFirstWithFlagsNamesAndMatrices) {
    Model model;
    ASSERT_EQ(ReadBytes(&model, SmallHod()), 1);
    EXPECT_EQ(NamesOf(model), (std::vector<std::string>{"root", "a", "a1", "b", "b1"}));
    EXPECT_EQ(model.root->partFlag, 0);
    EXPECT_EQ(model.root->parent, nullptr);
    ModelNode* b = model.FindNode("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->parent, model.root);
    EXPECT_EQ(model.root->children[1], b);
    EXPECT_EQ(b->partFlag, 1);
    EXPECT_FLOAT_EQ(b->local.m[3][0], 7.5f);
    EXPECT_FLOAT_EQ(b->children[0]->local.m[1][1], -2);
    // Every node has its own (here empty) mesh, since a name that cannot be loaded leaves the mesh empty.
    ASSERT_TRUE(b->mesh);
    EXPECT_NE(b->mesh, model.root->mesh);
    EXPECT_EQ(b->mesh->materialCount, 0u);
    model.Release();
}

// Bytes placed at the offsets of the file layout by hand, so that a reader and writer sharing one mistake show it.
TEST(ModelFile, FieldsAreReadFromTheirByteOffsets) {
    // Copies n bytes to a fixed offset and never grows the vector, so the buffer must already have
    // its full size.
    auto put = [](std::vector<uint8_t>& b, size_t at, const void* p, size_t n) { std::memcpy(b.data() + at, p, n); };
    const int32_t two = 2, one = 1, zero = 0, seven = 7;
    const float x = 4.5f, y = -3.0f;
    // Header (7 bytes), the palette root with one child, the child with none.
    std::vector<uint8_t> hod(7 + 2 * 328, 0);
    put(hod, 0, "HOD", 3);
    put(hod, 3, &seven, 4);
    // A node record is 328 bytes: flag at 0, child count at 4, a 256-byte name at 8 and the matrix
    // at 264. The child's record begins at 7 + 328 = 335, its matrix at 599, and element 12 of it
    // at 647.
    put(hod, 7 + 0, &zero, 4);
    put(hod, 7 + 4, &one, 4);
    // Only the nine letters are copied; the zeros already in the buffer end the name.
    put(hod, 7 + 8, "palette.x", 9);
    put(hod, 7 + 328 + 0, &two, 4);
    put(hod, 7 + 328 + 8, "part.x", 6);
    put(hod, 7 + 328 + 264 + 12 * 4, &x, 4); // row 3, column 0
    Model model;
    ASSERT_EQ(ReadBytes(&model, hod), 1);
    ModelNode* part = model.root->children[0];
    ASSERT_TRUE(part);
    EXPECT_STREQ(model.root->meshName, "palette.x");
    EXPECT_EQ(model.root->partFlag, 0);
    EXPECT_STREQ(part->meshName, "part.x");
    EXPECT_EQ(part->partFlag, 2);
    EXPECT_FLOAT_EQ(part->local.m[3][0], x);
    EXPECT_FLOAT_EQ(part->local.m[0][0], 0); // the bytes there were zero
    // A motion record: header, then per node 4 + 4 + 256 ignored bytes and the pose matrix.
    ASSERT_EQ(model.AllocateAnimation(0, 1), 1);
    // The filler is 0xEE and not zero, so a reader that took a flag, count or name from the
    // ignored bytes would meet nonsense instead of a harmless value.
    std::vector<uint8_t> motion(7 + 2 * 328, 0xEE);
    put(motion, 0, "HOD", 3);
    for (int node = 0; node < 2; ++node) {
        // The root gets no shift and the child -3, so entries assigned in the wrong order would be
        // noticed.
        const Matrix pose = plat::math::MatrixTranslation(0, node == 0 ? 0 : y, 0);
        put(motion, 7 + size_t(node) * 328 + 264, &pose.m[0][0], 64);
    }
    HodMemorySource source(motion.data(), motion.size());
    ASSERT_EQ(model.ReadHodMotion(source, 0, 0), 1);
    EXPECT_FLOAT_EQ(part->Keys(0)[0].position.y, y);
    // A pure translation has no turn, so its quaternion is the identity with w = 1.
    EXPECT_FLOAT_EQ(part->Keys(0)[0].rotation.w, 1);
    EXPECT_FLOAT_EQ(model.root->Keys(0)[0].position.y, 0);
    model.Release();
}

// The label names the case in failure output and also ties each file to its row in the table of
// expected results further down.
struct DamagedFile {
    const char* what;
    std::vector<uint8_t> bytes;
};

std::vector<DamagedFile> DamagedFiles() {
    std::vector<DamagedFile> list;
    const Matrix id;
    auto header = [] {
        std::vector<uint8_t> b;
        AppendHodHeader(&b);
        return b;
    };
    std::vector<uint8_t> b = SmallHod();
    // Turns the third letter of the HOD magic into X and leaves the rest of the file valid.
    b[2] = 'X';
    list.push_back({"wrong magic", b});
    list.push_back({"header only", header()});
    list.push_back({"magic cut short", {'H', 'O'}});
    b = header();
    // All eleven children are really present, so the refusal can come only from the count
    // exceeding the ten slots of a node and not from the file ending early.
    AppendHodNodeRecord(&b, 0, 11, "root", id);
    for (int i = 0; i < 11; ++i)
        AppendHodNodeRecord(&b, 1, 0, "leaf", id);
    list.push_back({"eleven children", b});
    b = header();
    AppendHodNodeRecord(&b, 0, -1, "root", id);
    list.push_back({"negative child count", b});
    b = header();
    // The root announces two children but one record follows, so the data ends exactly at a record
    // boundary.
    AppendHodNodeRecord(&b, 0, 2, "root", id);
    AppendHodNodeRecord(&b, 1, 0, "only child", id);
    list.push_back({"a child missing", b});
    b = SmallHod();
    // The cut falls inside b1's matrix: 327 of its 328 bytes remain.
    b.resize(b.size() - 1);
    list.push_back({"last record one byte short", b});
    b = header();
    AppendHodNodeRecord(&b, 0, 1, "root", id);
    AppendHodNodeRecord(&b, 1, 0, "unterminated", id);
    // The name field sits directly before the 64 matrix bytes at the end of the last record.
    // Filling all of it leaves no zero byte to end the name.
    std::fill(b.end() - 64 - kModelNameBytes, b.end() - 64, uint8_t('n'));
    list.push_back({"name without terminator", b});
    return list;
}

TEST(ModelFile, DamagedFilesAreRefusedAndTheModelKeepsItsTree) {
    Model model;
    ASSERT_EQ(ReadBytes(&model, SmallHod()), 1);
    // Keys are allocated in slot 3 so that the test can see them survive each refused read along
    // with the tree.
    ASSERT_EQ(model.AllocateAnimation(3, 2), 1);
    const ModelNode* root = model.root;
    const std::vector<std::string> before = NamesOf(model);
    for (const DamagedFile& file : DamagedFiles()) {
        SCOPED_TRACE(file.what);
        EXPECT_EQ(ReadBytes(&model, file.bytes), 0);
        // Comparing the pointer shows that the old tree is still in place; equal names alone could
        // also come from a rebuilt copy.
        EXPECT_EQ(model.root, root);
        EXPECT_EQ(NamesOf(model), before);
        EXPECT_EQ(model.RootKeyCount(3), 2);
    }
    model.Release();
}

// With keepShortTree, a file that merely ends early gives the records that were read whole, even
// if a kept node announced more children. Wrong contents, such as a bad count or name, are still
// refused.
TEST(ModelFile, BlockCutShortKeepsTheWholeRecordsWhenAskedAndDamageIsStillRefused) {
    HodReadOptions keep;
    keep.keepShortTree = true;
    const struct {
        const char* what;
        std::vector<std::string> kept; // empty: refused
    } expected[] = {
        {"wrong magic", {}},
        {"header only", {}},
        {"magic cut short", {}},
        {"eleven children", {}},
        {"negative child count", {}},
        {"a child missing", {"root", "only child"}},
        {"last record one byte short", {"root", "a", "a1", "b"}},
        {"name without terminator", {}},
    };
    const std::vector<DamagedFile> files = DamagedFiles();
    // The two lists are matched by index. The size check here and the label check in the loop
    // catch a case added to or moved in only one of them.
    ASSERT_EQ(files.size(), std::size(expected));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].what);
        ASSERT_STREQ(files[i].what, expected[i].what);
        // Each file gets a new model because an accepted short tree replaces the one loaded before
        // it.
        Model model;
        ASSERT_EQ(ReadBytes(&model, SmallHod()), 1);
        const std::vector<std::string> before = NamesOf(model);
        HodMemorySource source(files[i].bytes.data(), files[i].bytes.size());
        const int32_t result = model.ReadHod(source, 0, 0, nullptr, keep);
        EXPECT_EQ(result, expected[i].kept.empty() ? 0 : 1);
        // After a refusal the names must be those of the earlier tree. For the file one byte
        // short, b stays although its only child b1 is lost.
        EXPECT_EQ(NamesOf(model), expected[i].kept.empty() ? before : expected[i].kept);
        model.Release();
    }
    // Cut inside the root's own record: nothing to keep.
    std::vector<uint8_t> rootCut = SmallHod();
    // Leaves the header and 100 bytes of the root's record, so not even one node is complete.
    rootCut.resize(kHodHeaderBytes + 100);
    Model model;
    HodMemorySource source(rootCut.data(), rootCut.size());
    EXPECT_EQ(model.ReadHod(source, 0, 0, nullptr, keep), 0);
    EXPECT_EQ(model.root, nullptr);
}

TEST(ModelFile, MeshesAndTheirPicturesAreLookedUpInTheGivenFolder) {
    testsupport::TempDir dir;
    // A 2 x 2 picture of 24-bit pixels, rows padded to four bytes.
    std::string bmp = "BM";
    // Appends the value low byte first, the byte order of BMP headers.
    auto put32 = [&bmp](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += char(v >> (8 * i));
    };
    // Two pixels of three bytes make 6, padded to 8 per row, so two rows take 16 bytes. With the
    // 54 header bytes the file is 70 long. The field 1 | 24 << 16 packs one plane and 24 bits per
    // pixel into a single word.
    put32(70), put32(0), put32(54), put32(40), put32(2), put32(2), put32(1 | 24 << 16), put32(0), put32(16);
    put32(0), put32(0), put32(0), put32(0);
    bmp += std::string(16, '\x7f');
    testsupport::WriteFile(dir / "pic.bmp", bmp);
    testsupport::WriteFile(dir / "part.x", "xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; "
                                           "1; 3;0,1,2;; MeshMaterialList { 1; 1; 0; Material { 1.0;1.0;1.0;1.0;; "
                                           "0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"pic.bmp\"; } } } }");
    std::vector<uint8_t> hod;
    // Root and child name the same mesh file, which shows that the folder is applied to child
    // nodes as well as to the palette root.
    AppendHodModel(&hod, Node(0, "part.x", {Node(1, "part.x")}));
    TextureManager manager;
    HodReadOptions options;
    options.folder = dir.path().c_str();
    Model model;
    HodMemorySource source(hod.data(), hod.size());
    ASSERT_EQ(model.ReadHod(source, 0, 0, &manager, options), 1);
    EXPECT_STREQ(model.root->meshName, "part.x"); // the name stays as the file gives it, for finding nodes
    EXPECT_EQ(model.root->mesh->faceCount, 1u);
    EXPECT_EQ(model.root->children[0]->mesh->faceCount, 1u);
    // The palette's picture is shared under its name in the folder.
    ASSERT_EQ(model.root->mesh->textures.size(), 1u);
    // The lookup uses the full path, which shows that the manager files the picture under the
    // folder and not under the bare name in the mesh. The test releases what Find returned before
    // it releases the model.
    Texture* picture = manager.Find((dir.path() + "/pic.bmp").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture, model.root->mesh->textures[0]);
    EXPECT_EQ(picture->info.width, 2u);
    picture->Release();
    model.Release();
    // The same bytes read without a folder still give a tree, but the mesh file is not found from
    // the working directory, so the nodes have no faces.
    Model plain;
    HodMemorySource again(hod.data(), hod.size());
    ASSERT_EQ(plain.ReadHod(again, 0, 0, nullptr), 1);
    EXPECT_EQ(plain.root->mesh->faceCount, 0u);
    plain.Release();
}

TEST(ModelFile, TenChildrenAndAFullLengthNameAreAccepted) {
    std::vector<uint8_t> b;
    AppendHodHeader(&b);
    // 255 letters and the terminating zero fill the 256-byte name field exactly, and ten children
    // fill every slot. One more of either is refused among the damaged files.
    AppendHodNodeRecord(&b, 0, 10, std::string(255, 'r'), Matrix());
    for (int i = 0; i < 10; ++i)
        AppendHodNodeRecord(&b, 1, 0, "leaf" + std::to_string(i), Matrix());
    Model model;
    ASSERT_EQ(ReadBytes(&model, b), 1);
    EXPECT_EQ(model.BuildNodeArray(), 11);
    EXPECT_EQ(model.root->children[9]->meshName, std::string("leaf9"));
    EXPECT_EQ(model.FindNode(std::string(255, 'r').c_str()), model.root);
    model.Release();
}

// A chain of nodes, each one up from its parent, run on a thread with a small stack: a walk that recursed once per
// level would run out of it long before the leaf.
struct DeepChainRun {
    // 256 KB over 20000 levels is about 13 bytes per level, less than a saved frame pointer and a
    // return address take on a 64-bit machine. Any walk with one call per level would therefore
    // overflow.
    static constexpr int32_t kDepth = 20000;
    static constexpr size_t kStackBytes = 256 * 1024;
    // The results are stored in fields so that the test can check them on its own thread once the
    // worker has ended.
    int32_t read = 0, nodes = 0, motion = 0, cloneNodes = 0;
    float leafY = 0, posedLeafY = 0, cloneLeafY = 0;
    bool foundLeaf = false, leafHidden = false;

    void Run() {
        std::vector<uint8_t> file;
        AppendHodHeader(&file);
        // Every node but the last announces one child and has an empty name; the last has none and
        // is called leaf. The file comes to 7 + 20000 * 328 bytes.
        for (int32_t i = 0; i < kDepth; ++i)
            AppendHodNodeRecord(&file, i == 0 ? 0 : 1, i + 1 < kDepth ? 1 : 0, i + 1 < kDepth ? "" : "leaf",
                                plat::math::MatrixTranslation(0, 1, 0));
        Model model;
        read = ReadBytes(&model, file);
        // On a failed read the other results stay zero or false, and the test stops at its check
        // of this value.
        if (!read)
            return;
        nodes = model.BuildNodeArray();
        ModelNode* leaf = model.FindNode("leaf");
        foundLeaf = leaf == model.nodeArray[nodes - 1];
        model.UpdateWorld();
        // Each node adds 1 to the height of its parent, so the leaf ends at y = 20000.
        leafY = leaf->world.m[3][1];
        // The mark is set just below the root and has to travel 19998 levels to reach the leaf.
        model.root->children[0]->SetHidden(1);
        leafHidden = leaf->hidden == 1;
        // One key that lifts every node two up.
        model.AllocateAnimation(0, 1);
        std::vector<uint8_t> record;
        AppendHodMotion(&record,
                        std::vector<plat::math::Matrix>(size_t(nodes), plat::math::MatrixTranslation(0, 2, 0)));
        HodMemorySource source(record.data(), record.size());
        motion = model.ReadHodMotion(source, 0, 0);
        model.PlayAnimation(0, 0, 0, 1, 1, 0, 1);
        // The first step makes the track active, and UpdatePose then turns its key into local and
        // world matrices. The leaf rises to 20000 * 2 = 40000, a whole number that a float holds
        // exactly.
        model.AdvanceAnimation(1);
        model.UpdatePose();
        posedLeafY = leaf->world.m[3][1];
        Model clone;
        model.CloneInto(&clone);
        cloneNodes = clone.BuildNodeArray();
        clone.UpdateWorld();
        cloneLeafY = clone.nodeArray[cloneNodes - 1]->world.m[3][1];
        // The owner goes first, so its release must leave the shared parts to the clone, whose
        // release then frees them. Both run on the small stack too.
        model.Release();
        clone.Release();
    }
    // pthread_create takes a plain function pointer, so the object travels through the void
    // pointer argument.
    static void* Thread(void* self) {
        static_cast<DeepChainRun*>(self)->Run();
        return nullptr;
    }
};

TEST(ModelFile, TreesOfAnyDepthAreReadWalkedClonedAndReleased) {
    DeepChainRun run;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The stack size must be set before the thread is created, as the attributes are read at
    // creation.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, DeepChainRun::kStackBytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &DeepChainRun::Thread, &run), 0);
    // The join must come before the checks: it makes the worker's results visible here and keeps
    // run, a local variable, alive while the worker uses it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(run.read, 1);
    EXPECT_EQ(run.nodes, DeepChainRun::kDepth);
    EXPECT_TRUE(run.foundLeaf);
    EXPECT_TRUE(run.leafHidden);
    EXPECT_FLOAT_EQ(run.leafY, float(DeepChainRun::kDepth));
    EXPECT_EQ(run.motion, 1);
    EXPECT_FLOAT_EQ(run.posedLeafY, 2.0f * DeepChainRun::kDepth);
    EXPECT_EQ(run.cloneNodes, DeepChainRun::kDepth);
    EXPECT_FLOAT_EQ(run.cloneLeafY, 2.0f * DeepChainRun::kDepth); // copies take the posed local matrices
}

TEST(ModelFile, LoadFileRefusesMissingAndForeignFilesAndKeepsTheModel) {
    Model model;
    EXPECT_EQ(model.LoadFile("data/humanoid/no such model.hod", 0, kDataFileKey, nullptr), 0);
    EXPECT_EQ(model.root, nullptr);
    ASSERT_EQ(model.LoadFile(kSampleHod, -1, kDataFileKey, nullptr), 1);
    const ModelNode* root = model.root;
    EXPECT_EQ(model.LoadFile("data/humanoid/no such model.hod", 0, kDataFileKey, nullptr), 0);
    EXPECT_EQ(model.LoadFile(kSampleMotion, 0, kDataFileKey, nullptr), 0); // begins with a count, not the magic
    EXPECT_EQ(model.root, root);
    EXPECT_EQ(model.BuildNodeArray(), kSampleNodes);
    model.Release();
}

// Each test starts with the five-node tree and three identity keys in animation slot 4.
class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ReadBytes(&model, SmallHod()), 1);
        ASSERT_EQ(model.AllocateAnimation(4, 3), 1);
    }
    void TearDown() override { model.Release(); }

    // Pose i of the record is a translation by (i, key, 0).
    std::vector<uint8_t> Record(int key, int nodes = 5) {
        std::vector<Matrix> poses;
        for (int i = 0; i < nodes; ++i)
            poses.push_back(plat::math::MatrixTranslation(float(i), float(key), 0));
        std::vector<uint8_t> out;
        AppendHodMotion(&out, poses);
        return out;
    }
    int32_t Read(const std::vector<uint8_t>& bytes, int animation, int key) {
        HodMemorySource source(bytes.data(), bytes.size());
        return model.ReadHodMotion(source, animation, key);
    }
    Model model;
};

TEST_F(MotionTest, AllocatedKeysAreIdentityOnEveryNode) {
    model.BuildNodeArray();
    for (int32_t i = 0; i < model.nodeCount; ++i) {
        ASSERT_EQ(model.nodeArray[i]->KeyCount(4), 3);
        // The last of the three keys is checked, so the whole range must have been initialised.
        const ModelKey& k = model.nodeArray[i]->Keys(4)[2];
        ExpectMatrix(k.matrix, Matrix());
        EXPECT_FLOAT_EQ(k.rotation.w, 1);
        EXPECT_FLOAT_EQ(k.position.x, 0);
    }
    // A count of zero is valid and takes the three keys away. Slots run from 0 to 199, so 200 and
    // -1 are refused, as is a negative key count.
    EXPECT_EQ(model.AllocateAnimation(4, 0), 1);
    EXPECT_EQ(model.RootKeyCount(4), 0);
    EXPECT_EQ(model.AllocateAnimation(200, 1), 0);
    EXPECT_EQ(model.AllocateAnimation(-1, 1), 0);
    EXPECT_EQ(model.AllocateAnimation(0, -1), 0);
}

TEST_F(MotionTest, LongAnimationsGetAllTheirKeys) {
    // No key count is too large for the file format; only memory bounds it.
    constexpr int32_t kLong = 25000;
    ASSERT_EQ(model.AllocateAnimation(7, kLong), 1);
    EXPECT_EQ(model.FindNode("b1")->KeyCount(7), kLong);
    // Writing the very last key shows that the storage really reaches index 24999. The key before
    // it must still be the identity, so the write stayed in its own place.
    ASSERT_EQ(Read(Record(9), 7, kLong - 1), 1);
    EXPECT_FLOAT_EQ(model.FindNode("b1")->Keys(7)[kLong - 1].position.y, 9);
    ExpectMatrix(model.FindNode("b1")->Keys(7)[kLong - 2].matrix, Matrix());
}

TEST_F(MotionTest, RecordEntriesGoToTheNodesInTreeOrderWithRotationAndPosition) {
    std::vector<Matrix> poses(5);
    // Vectors are rows here, so the left factor applies first: the turn happens before the shift,
    // and the shift stays (1, 2, 3). A turn of 1 radian about y gives the quaternion y = sin(0.5),
    // about 0.479, and w = cos(0.5), about 0.878.
    poses[3] = plat::math::MatrixRotationY(1.0f) * plat::math::MatrixTranslation(1, 2, 3);
    std::vector<uint8_t> bytes;
    AppendHodMotion(&bytes, poses);
    ASSERT_EQ(Read(bytes, 4, 1), 1);
    const ModelKey& k = model.FindNode("b")->Keys(4)[1]; // b is fourth in tree order
    ExpectMatrix(k.matrix, poses[3]);
    EXPECT_NEAR(k.rotation.y, std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(k.rotation.w, std::cos(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(k.position.x, 1);
    EXPECT_FLOAT_EQ(k.position.y, 2);
    EXPECT_FLOAT_EQ(k.position.z, 3);
    // a1 is third in tree order and its entry was left as the identity, so the values meant for b
    // must not appear on it.
    EXPECT_FLOAT_EQ(model.FindNode("a1")->Keys(4)[1].position.x, 0);
}

TEST_F(MotionTest, DamagedOrMisaddressedRecordsWriteNothing) {
    // Key 1 first gets a good record with y = 1. The bad ones carry y = 2, so any value that
    // slipped through would be recognisable.
    ASSERT_EQ(Read(Record(1), 4, 1), 1);
    std::vector<uint8_t> wrongMagic = Record(2);
    wrongMagic[0] = 'X';
    std::vector<uint8_t> shortRecord = Record(2);
    shortRecord.pop_back();
    // Slot 4 has three keys, so key 3 is the first one past the end. Slot 5 is a valid slot that
    // never got keys, and 200 is not a slot.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int animation, key;
    } cases[] = {
        {"wrong magic", wrongMagic, 4, 1},
        {"one byte short", shortRecord, 4, 1},
        {"too few entries", Record(2, 4), 4, 1},
        {"key past the count", Record(2), 4, 3},
        {"negative key", Record(2), 4, -1},
        {"animation without keys", Record(2), 5, 0},
        {"animation out of range", Record(2), 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.bytes, c.animation, c.key), 0);
        // b1 is last in tree order. Key 1 must keep the value of the good record and key 2 its
        // identity.
        EXPECT_FLOAT_EQ(model.FindNode("b1")->Keys(4)[1].position.y, 1);
        EXPECT_FLOAT_EQ(model.FindNode("b1")->Keys(4)[2].position.y, 0);
    }
    // A node added after the keys were made has none: the record is refused rather than written past them.
    model.FindNode("a1")->AddChild();
    // The record has six entries for the now six nodes, so neither its length nor its key index
    // can be the reason for the refusal.
    EXPECT_EQ(Read(Record(2, 6), 4, 2), 0);
}

// The robots' animation file: a 3-byte tag and a 256-byte text, the HOD block, then 200 animation blocks of a
// 256-byte name, the key count, per key 30 header bytes and one motion record, and the timed event texts.
class AnimationFileLayout : public ::testing::Test {
protected:
    static constexpr char kFile[] = "model_animation_file_layout.ani";
    static void Int32(std::vector<uint8_t>* out, int32_t v) {
        // Copies the integer in the machine's own byte order, the same way TakeInt32 reads it
        // back.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        out->insert(out->end(), p, p + 4);
    }
    // A pattern that depends on animation, key and position, cut to one byte: animation 199, key
    // 1, byte 0 gives 1393 + 3 = 1396, which is 116 modulo 256. Bytes shifted by one place no
    // longer match.
    static uint8_t HeaderByte(int animation, int key, int i) { return uint8_t(animation * 7 + key * 3 + i); }
    // Keys of animations 1 and 199 translate node i by (i, key, animation); animation 1 also has two events.
    static std::vector<uint8_t> FileBytes() {
        // The tag and text are filled with x, so the HOD magic is found only by a reader that has
        // consumed exactly 259 bytes.
        std::vector<uint8_t> out(3 + 256, 'x');
        const std::vector<uint8_t> hod = SmallHod();
        out.insert(out.end(), hod.begin(), hod.end());
        for (int a = 0; a < kModelAnimations; ++a) {
            out.insert(out.end(), 256, 0);
            // An early block and the very last one have keys. The others are empty, 256 + 4 + 4 =
            // 264 bytes each, so one wrong size anywhere moves everything after it.
            const int32_t keys = a == 1 ? 3 : a == 199 ? 2 : 0;
            Int32(&out, keys);
            for (int k = 0; k < keys; ++k) {
                for (int i = 0; i < kModelKeyHeaderBytes; ++i)
                    out.push_back(HeaderByte(a, k, i));
                std::vector<Matrix> poses;
                for (int i = 0; i < 5; ++i)
                    poses.push_back(plat::math::MatrixTranslation(float(i), float(k), float(a)));
                AppendHodMotion(&out, poses);
            }
            const std::string texts[] = {"AnimeLoop 1", "Move(0,0,5)"};
            Int32(&out, a == 1 ? 2 : 0);
            for (int j = 0; a == 1 && j < 2; ++j) {
                // An event is its time, here 0 or 10, the speed as the bits of a float, the text
                // length and the text without a terminating zero.
                Int32(&out, 10 * j);
                Int32(&out, 0x3F800000); // speed 1.0
                Int32(&out, int32_t(texts[j].size()));
                out.insert(out.end(), texts[j].begin(), texts[j].end());
            }
        }
        return out;
    }
    void SetUp() override {
        const std::vector<uint8_t> bytes = FileBytes();
        FILE* f = std::fopen(kFile, "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    void TearDown() override {
        model.Release();
        std::remove(kFile);
    }
    // A short read gives -1. Counts and lengths are never negative in this file, so callers can
    // treat a negative value as failure.
    static int32_t TakeInt32(FileHandle* file) {
        int32_t v = 0;
        return file->Read(&v, 4) == 4 ? v : -1;
    }
    // The loader's walk through the file as far as the model is concerned; the event texts are only skipped.
    bool ReadLikeTheLoader(FileHandle* file) {
        uint8_t skip[256];
        // The conditions run from left to right and each moves the file position on: tag, text,
        // then the HOD block where the text ended. Reordering them would misread the file.
        if (file->Read(skip, 3) != 3 || file->Read(skip, 256) != 256 || !model.ReadHod(file, 0, 0, nullptr))
            return false;
        model.BuildNodeArray();
        for (int a = 0; a < kModelAnimations; ++a) {
            const int32_t keys = file->Read(skip, 256) == 256 ? TakeInt32(file) : -1;
            // The keys must be allocated before the records are read, as both the header bytes and
            // the motion record are written into existing keys. An empty animation is allocated
            // with zero keys.
            if (keys < 0 || !model.AllocateAnimation(a, keys))
                return false;
            for (int k = 0; k < keys; ++k) {
                // The 30 header bytes come first in the file and are kept on the root's key only;
                // the motion record that follows fills the same key on every node.
                if (file->Read(model.root->Keys(a)[k].header, kModelKeyHeaderBytes) != kModelKeyHeaderBytes ||
                    !model.ReadHodMotion(file, a, k))
                    return false;
            }
            const int32_t events = TakeInt32(file);
            for (int j = 0; j < events; ++j) {
                // The buffer first takes the 8 bytes of time and speed, then is resized to hold
                // the text.
                std::vector<uint8_t> text(4 + 4);
                const int32_t length = file->Read(text.data(), 8) == 8 ? TakeInt32(file) : -1;
                // The clamp keeps a failed length of -1 from turning into an enormous size_t; the
                // next line then rejects it.
                text.resize(size_t(std::max(length, 0)));
                if (length < 0 || file->Read(text.data(), length) != length)
                    return false;
            }
        }
        uint8_t beyond;
        // Reading one more byte must give nothing, which proves that the walk consumed the file to
        // its exact end.
        return file->Read(&beyond, 1) == 0;
    }
    Model model;
};

TEST_F(AnimationFileLayout, EveryKeyOfEveryAnimationIsReadInPlaceAndTheFileEndsWithTheLast) {
    FileHandle file;
    ASSERT_EQ(file.Open(kFile), 1);
    ASSERT_TRUE(ReadLikeTheLoader(&file));
    file.Close();
    EXPECT_EQ(model.nodeCount, 5);
    EXPECT_EQ(model.RootKeyCount(0), 0);
    EXPECT_EQ(model.RootKeyCount(1), 3);
    EXPECT_EQ(model.RootKeyCount(199), 2);
    for (int a : {1, 199}) {
        for (int k = 0; k < model.RootKeyCount(a); ++k) {
            for (int i = 0; i < kModelKeyHeaderBytes; ++i)
                ASSERT_EQ(model.root->Keys(a)[k].header[i], HeaderByte(a, k, i));
            for (int n = 0; n < model.nodeCount; ++n) {
                const Vec3& p = model.nodeArray[n]->Keys(a)[k].position;
                // The position spells out where the key belongs, as node, key and animation. A
                // value read from the wrong place therefore tells in the failure output where it
                // came from.
                EXPECT_FLOAT_EQ(p.x, float(n));
                EXPECT_FLOAT_EQ(p.y, float(k));
                EXPECT_FLOAT_EQ(p.z, float(a));
            }
        }
    }
}

TEST(ModelTree, NodeArrayIsDepthFirstInSlotOrder) {
    Model model;
    ModelNode* root = model.CreateRootNode();
    std::strcpy(root->meshName, "root");
    // Slots 2 and 7 leave gaps that the walk must skip. The grandchildren are added in reverse
    // order below, so an array in order of creation would fail.
    ModelNode* c0 = root->AddChildAt(2);
    ModelNode* c1 = root->AddChildAt(7);
    std::strcpy(c0->meshName, "child 0");
    std::strcpy(c1->meshName, "child 1");
    std::strcpy(c1->AddChild()->meshName, "child 1's child");
    std::strcpy(c0->AddChild()->meshName, "child 0's child");
    EXPECT_EQ(NamesOf(model),
              (std::vector<std::string>{"root", "child 0", "child 0's child", "child 1", "child 1's child"}));
    EXPECT_EQ(model.BuildNodeArray(), 5);
    model.Release();
    // Release must also clear the flat array, as its entries would otherwise point at nodes that
    // are gone.
    EXPECT_EQ(model.nodeCount, 0);
    EXPECT_EQ(model.nodeArray, nullptr);
    EXPECT_EQ(model.BuildNodeArray(), 0);
}

TEST(ModelTree, FindNodeGivesTheFirstDepthFirstMatchOfTheWholeName) {
    Model model;
    ModelNode* root = model.CreateRootNode();
    ModelNode* a = root->AddChild();
    ModelNode* b = root->AddChild();
    // Two nodes are called arm: one below a and b itself. The one below a lies deeper but comes
    // first depth first, so a search level by level would return the wrong one.
    std::strcpy(a->AddChild()->meshName, "arm");
    std::strcpy(b->meshName, "arm");
    std::strcpy(a->meshName, "arm2");
    EXPECT_EQ(model.FindNode("arm"), a->children[0]);
    // The search includes the node it starts from, and starting at b cannot reach the match under
    // a.
    EXPECT_EQ(Model::FindNodeIn(b, "arm"), b);
    EXPECT_EQ(model.FindNode("ar"), nullptr);
    EXPECT_EQ(model.FindNode("arm22"), nullptr);
    model.Release();
}

TEST(ModelTree, ChildSlotsFillInOrderAndRefuseWhenTaken) {
    Model model;
    ModelNode* root = model.CreateRootNode();
    root->partFlag = 3;
    // A new child takes its parent's partFlag plus one, so 3 gives 4.
    ModelNode* seven = root->AddChildAt(7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->partFlag, 4);
    EXPECT_EQ(seven->parent, root);
    EXPECT_EQ(root->AddChildAt(7), nullptr);
    EXPECT_EQ(root->AddChildAt(10), nullptr);
    EXPECT_EQ(root->AddChildAt(-1), nullptr);
    // AddChild takes the lowest free slot. With 0 and 7 in use, eight more calls fill 1 to 6, 8
    // and 9, and the next one finds no room.
    EXPECT_EQ(root->AddChild(), root->children[0]);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(root->AddChild());
    EXPECT_EQ(root->AddChild(), nullptr);
    EXPECT_NE(root->children[0]->mesh, root->children[1]->mesh);
    model.Release();
}

TEST(ModelTree, HiddenAndModeMarkOnlyTheSubtree) {
    Model model;
    ModelNode* root = model.CreateRootNode();
    ModelNode* a = root->AddChild();
    ModelNode* a1 = a->AddChild();
    ModelNode* b = root->AddChild();
    a->SetHidden(1);
    // a1 was added before the calls, so it must be marked by the walk below a. The root above and
    // b beside it keep their defaults.
    a->SetAnimationMode(kNodeSkipped);
    EXPECT_EQ(a1->hidden, 1);
    EXPECT_EQ(a1->animationMode, kNodeSkipped);
    EXPECT_EQ(root->hidden, 0);
    EXPECT_EQ(b->hidden, 0);
    EXPECT_EQ(b->animationMode, kNodeAnimated);
    model.Release();
}

TEST(ModelTree, DeleteTreeUnlinksTheSubtreeFromItsParent) {
    Model model;
    ModelNode* root = model.CreateRootNode();
    ModelNode* a = root->AddChildAt(4);
    a->AddChild()->AddChild();
    // The subtree is three nodes deep. Afterwards the root's slot is empty and the flat array
    // holds the root alone, so nothing still leads to the removed nodes.
    a->DeleteTree(true);
    EXPECT_EQ(root->children[4], nullptr);
    EXPECT_EQ(model.BuildNodeArray(), 1);
    model.Release();
}

class CloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(owner.LoadFile(kSampleHod, 0, kDataFileKey, &textures), 1);
        // Makes sure the model really brought textures along. The tests below take an empty name
        // list as proof that the meshes were freed, which would mean nothing if it had been empty
        // from the start.
        ASSERT_FALSE(textures.Names().empty());
    }
    void TearDown() override {
        // The model is released before the texture manager, since its meshes use textures of that
        // manager.
        owner.Release();
        textures.ReleaseAll();
    }
    TextureManager textures;
    Model owner;
};

TEST_F(CloneTest, CloneSharesMeshesAndKeysWithCopiedNodesAtTheirDepths) {
    owner.AllocateAnimation(1, 4);
    // Hiding the head on the owner shows that the flag is not copied: every node of the clone
    // starts visible.
    owner.FindNode("data\\humanoid\\head.x")->SetHidden(1);
    Model clone;
    owner.CloneInto(&clone);
    // The count covers the clones and not the owner itself, so one clone gives 1.
    EXPECT_EQ(owner.ShareCount(), 1);
    EXPECT_EQ(clone.prototype, &owner);
    EXPECT_EQ(owner.prototype, nullptr);
    ASSERT_EQ(clone.BuildNodeArray(), kSampleNodes);
    owner.BuildNodeArray();
    for (int i = 0; i < kSampleNodes; ++i) {
        const ModelNode* mine = owner.nodeArray[i];
        const ModelNode* copy = clone.nodeArray[i];
        EXPECT_NE(copy, mine);
        // Mesh and key storage are the same objects in both trees, while nodes, with their names
        // and matrices, are copies. A clone can thus be posed by itself, but a change to a key is
        // seen by all sharers.
        EXPECT_EQ(copy->mesh, mine->mesh);
        EXPECT_EQ(copy->animations, mine->animations);
        EXPECT_STREQ(copy->meshName, mine->meshName);
        ExpectMatrix(copy->local, mine->local);
        EXPECT_EQ(copy->hidden, 0);
    }
    EXPECT_EQ(clone.root->partFlag, 0);
    // The copies are numbered by depth, with the root at 0; this forearm lies four levels below
    // it.
    EXPECT_EQ(clone.FindNode("data\\humanoid\\forearm_r.x")->partFlag, 4);
    EXPECT_EQ(clone.RootKeyCount(1), 4);
    clone.Release();
}

TEST_F(CloneTest, OwnerReleasedFirstLeavesTheMeshesToTheLastClone) {
    Model clone;
    owner.CloneInto(&clone);
    Mesh* palette = clone.root->mesh;
    // Ownership passes on here: the owner loses its tree, yet the meshes and their textures must
    // last until the clone is released.
    owner.Release();
    EXPECT_EQ(owner.root, nullptr);
    EXPECT_EQ(clone.ShareCount(), 0);
    EXPECT_EQ(palette->materialCount, 3u); // still alive for the clone
    EXPECT_FALSE(textures.Names().empty());
    clone.Release();
    EXPECT_EQ(clone.prototype, nullptr);
    EXPECT_TRUE(textures.Names().empty());
}

TEST_F(CloneTest, CloneOfACloneCountsOnTheOwnerAndTheLastReleaseFrees) {
    Model first, second;
    owner.CloneInto(&first);
    first.CloneInto(&second);
    // Cloning a clone leads back to the original owner and forms no chain. That is why first can
    // be released early without harm to second.
    EXPECT_EQ(second.prototype, &owner);
    EXPECT_EQ(owner.ShareCount(), 2);
    first.Release();
    EXPECT_EQ(owner.ShareCount(), 1);
    owner.Release();
    // With first and the owner gone, second alone keeps the textures alive, and its release
    // empties the list.
    EXPECT_FALSE(textures.Names().empty());
    EXPECT_EQ(second.ShareCount(), 0);
    second.Release();
    EXPECT_TRUE(textures.Names().empty());
}

TEST_F(CloneTest, ReadingANewFileIntoASharedOwnerDetachesItFromItsClones) {
    Model clone;
    owner.CloneInto(&clone);
    Mesh* oldPalette = clone.root->mesh;
    // Reading replaces the owner's tree, so it gives up its share as Release would. The clone
    // keeps the old meshes, and neither model counts the other any more.
    ASSERT_EQ(ReadBytes(&owner, SmallHod()), 1);
    EXPECT_EQ(owner.ShareCount(), 0);
    EXPECT_EQ(clone.ShareCount(), 0);
    EXPECT_EQ(oldPalette->materialCount, 3u);
    EXPECT_FALSE(textures.Names().empty());
    clone.Release();
    EXPECT_TRUE(textures.Names().empty());
    EXPECT_STREQ(owner.root->meshName, "root");
}

TEST_F(CloneTest, ReadingIntoACloneLeavesTheOwnersTreeAlone) {
    Model clone;
    owner.CloneInto(&clone);
    ASSERT_EQ(ReadBytes(&clone, SmallHod()), 1);
    EXPECT_EQ(clone.prototype, nullptr);
    // The clone has left the share, so the owner's count falls back to 0 while its own tree stays
    // whole.
    EXPECT_EQ(owner.ShareCount(), 0);
    EXPECT_EQ(owner.root->mesh->materialCount, 3u);
    clone.Release();
    EXPECT_FALSE(textures.Names().empty());
}

TEST_F(CloneTest, AnOwnerDestroyedBeforeItsCloneLeavesTheCloneAWorkingShare) {
    // The model is on the heap so that the test can destroy it before the clone. The fixture's
    // owner uses the same textures, so their names are not checked here.
    auto early = std::make_unique<Model>();
    ASSERT_EQ(early->LoadFile(kSampleHod, 0, kDataFileKey, &textures), 1);
    Model clone;
    early->CloneInto(&clone);
    early.reset(); // without Release: the model gives up its share itself
    EXPECT_EQ(clone.ShareCount(), 0);
    EXPECT_EQ(clone.root->mesh->materialCount, 3u);
    clone.Release();
}

TEST_F(CloneTest, AModelBorrowingANodeOfAnotherTreeLeavesItAloneWhenReleasedOrDestroyed) {
    // The torso still belongs to the owner; the second model merely points its root at it, without
    // cloning.
    ModelNode* torso = owner.FindNode("data\\humanoid\\torso.x");
    {
        Model upper;
        upper.root = torso;
        upper.UpdatePose();
        // Release here only forgets the borrowed node. The root is then set again so that the
        // destructor at the end of the block meets the same situation without a Release.
        upper.Release();
        EXPECT_EQ(upper.root, nullptr);
        upper.root = torso;
    }
    EXPECT_EQ(owner.FindNode("data\\humanoid\\torso.x"), torso);
    EXPECT_EQ(torso->mesh->materialCount, 3u);
    EXPECT_EQ(owner.BuildNodeArray(), kSampleNodes);
}

} // namespace
