// The robot animation file: the model, key frames and event lists of a small file read in place, and files that
// end early or announce more than they hold keeping what was read.
#include "client/engine/assets/model_hod_writer.h"
#include "platform/math/matrix.h"
#include "robot_fixtures.h"
#include "tools/datagen/robots/script_ani_writer.h"

#include <cstring>

using robottest::Box;
using robottest::Utf8Boxes;

namespace {

using plat::math::Matrix;

// Has to equal the number of nodes Model3 builds, because a key stores one pose record for each
// node and FileBytes takes the key size from it.
constexpr int kNodes = 3;

// Where the parts of the file begin.
struct Layout {
    // Offsets into the bytes FileBytes returns. The tests cut or overwrite the file at these
    // places, so they hold only for that unchanged list of animations.
    size_t model = 0; // the HOD block
    // One entry more than there are animations: animations[a + 1] is the end of block a, and
    // animations[200] is the end of the file.
    size_t animations[201] = {};
    size_t keys0[3] = {};   // the keys of animation 0, and its event count after them
    size_t events0[4] = {}; // the event records of animation 0, and the end of the block
};

// Puts node, key and animation into x, y and z, so a key read into the wrong place shows which of
// the three went wrong.
Matrix Pose(int node, int key, int animation) {
    return plat::math::MatrixTranslation(float(node), float(key), float(animation));
}

// Every header byte is a + k + i, which differs between neighbouring keys and animations. The
// largest sum here, 199 + 2 + 29 = 230, still fits a byte.
datagen::AniAnimation Animation(int a, int keys, std::vector<datagen::AniEvent> events) {
    datagen::AniAnimation anim;
    anim.name = "motion";
    for (int k = 0; k < keys; ++k) {
        datagen::AniKey key;
        for (int i = 0; i < datagen::kAniKeyHeaderBytes; ++i)
            key.header[i] = uint8_t(a + k + i);
        for (int n = 0; n < kNodes; ++n)
            key.poses.push_back(Pose(n, k, a));
        anim.keys.push_back(key);
    }
    anim.events = std::move(events);
    return anim;
}

// All 200 blocks get written, the unset ones without keys or events. The four filled ones cover
// keys with events (0), keys alone (5), an event alone (7) and the last block of the file (199).
std::vector<datagen::AniAnimation> Animations() {
    std::vector<datagen::AniAnimation> list(200);
    list[0] = Animation(0, 2, {{0, 0.5f, "AnimeLoop=1"}, {10, 0.25f, "Move=(0,0,5)"}, {4, 1.0f, "ATTACK(30,100,0.5)"}});
    list[5] = Animation(5, 1, {});
    list[7] = Animation(7, 0, {{2, 0.1f, ""}});
    list[199] = Animation(199, 3, {{1, 0.2f, "Snd(4,UP)"}, {0, 0.3f, "HP=640"}});
    return list;
}

// A chain of palette.x, a.x and a1.x, which are nodes 0, 1 and 2 after loading. push_back copies,
// so a1 must be in a before a goes into the root.
HodNodeDesc Model3() {
    HodNodeDesc root;
    root.partFlag = 0;
    root.meshName = "palette.x";
    HodNodeDesc a;
    a.meshName = "a.x";
    HodNodeDesc a1;
    a1.meshName = "a1.x";
    a.children.push_back(a1);
    root.children.push_back(a);
    return root;
}

std::vector<uint8_t> FileBytes(Layout* layout) {
    std::vector<uint8_t> out;
    datagen::AppendAniHeader(&out, "test");
    layout->model = out.size();
    AppendHodModel(&out, Model3());
    const std::vector<datagen::AniAnimation> list = Animations();
    for (int a = 0; a < 200; ++a) {
        layout->animations[a] = out.size();
        datagen::AppendAniAnimation(&out, list[size_t(a)]);
    }
    layout->animations[200] = out.size();
    // Inside animation 0: name 256, key count 4, then two keys of 30 + 7 + 3 x 328 bytes.
    const size_t key = 30 + kHodHeaderBytes + kNodes * kHodNodeRecordBytes;
    // A key takes 30 + 7 + 984 = 1021 bytes, so from the start of the block the keys lie at 260
    // and 1281. The third entry, 2302, is where the event count follows them.
    for (int k = 0; k < 3; ++k)
        layout->keys0[k] = layout->animations[0] + 256 + 4 + size_t(k) * key;
    // Skips the 4-byte event count. A record is 12 bytes and its text, here 23, 24 and 30 bytes,
    // which puts the records at 2306, 2329 and 2353 and the end at 2383.
    size_t at = layout->keys0[2] + 4;
    for (int j = 0; j < 3; ++j) {
        layout->events0[j] = at;
        at += 12 + list[0].events[size_t(j)].text.size();
    }
    layout->events0[3] = at;
    // Ties the offsets worked out by hand to what the writer produced. If the block format
    // changes, this fails and the cuts and pokes of the other tests no longer hit what they name.
    EXPECT_EQ(at, layout->animations[1]);
    return out;
}

// Overwrites four bytes in place, so no later offset moves. The caller makes sure that four bytes
// exist at that position.
void Poke32(std::vector<uint8_t>* bytes, size_t at, int32_t v) {
    std::memcpy(bytes->data() + at, &v, 4);
}

class AnimationFile : public ::testing::Test {
protected:
    void TearDown() override { type.Release(); }
    // Loads the bytes as the folder's animation file; the messages shown come back.
    std::vector<Box> Load(const std::vector<uint8_t>& bytes) {
        // Each call replaces the file of the one before. The return value is 1 for cut and damaged
        // files too, so the tests judge a load by the state of the type and not by the result.
        testsupport::WriteFile(dir / "Script.ani", std::string(bytes.begin(), bytes.end()));
        type.folderPath = dir.path();
        testsupport::MessageBoxRecorder boxes;
        EXPECT_EQ(type.LoadAnimationFile((dir / "Script.ani").c_str()), 1);
        return Utf8Boxes(boxes);
    }
    // The last header byte, 29, shows that the whole 30-byte header arrived. The ASSERT leaves
    // only this helper, and the calling test goes on.
    void ExpectKeys(int a, int count) {
        ASSERT_EQ(type.model.RootKeyCount(a), count) << "animation " << a;
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(type.model.root->Keys(a)[k].header[29], uint8_t(a + k + 29));
            for (int n = 0; n < type.model.nodeCount; ++n) {
                const plat::math::Vec3& p = type.model.nodeArray[n]->Keys(a)[k].position;
                EXPECT_FLOAT_EQ(p.x, float(n));
                EXPECT_FLOAT_EQ(p.y, float(k));
                EXPECT_FLOAT_EQ(p.z, float(a));
            }
        }
    }
    // The list ends in a record that has kEndRecordTime and otherwise only defaults. Comparing all
    // the bytes catches any other field that was written. The index j is one less than eventCount,
    // which includes this record.
    void ExpectEndRecord(int a, int j) {
        ASSERT_NE(type.events[a], nullptr);
        ScriptEvent end;
        end.time = kEndRecordTime;
        EXPECT_EQ(std::memcmp(&type.events[a][j], &end, sizeof end), 0) << "animation " << a << " record " << j;
    }
    void ExpectNoEvents(int a) {
        EXPECT_EQ(type.eventCount[a], 0) << "animation " << a;
        EXPECT_EQ(type.events[a], nullptr) << "animation " << a;
    }
    testsupport::TempDir dir;
    RobotType type;
    Layout layout;
};

} // namespace

TEST_F(AnimationFile, ModelKeysAndEventListsAreReadInPlace) {
    EXPECT_TRUE(Load(FileBytes(&layout)).empty());
    ASSERT_NE(type.model.root, nullptr);
    EXPECT_EQ(type.model.nodeCount, kNodes);
    EXPECT_STREQ(type.model.nodeArray[2]->meshName, "a1.x");
    ExpectKeys(0, 2);
    ExpectKeys(5, 1);
    ExpectKeys(7, 0);
    ExpectKeys(199, 3);
    EXPECT_EQ(type.model.RootKeyCount(6), 0);

    // Three records give four, the last the end record.
    ASSERT_EQ(type.eventCount[0], 4);
    const ScriptEvent* e = type.events[0];
    EXPECT_EQ(e[0].time, 0);
    EXPECT_FLOAT_EQ(e[0].speed, 0.5f);
    EXPECT_EQ(e[0].animeLoop, 1);
    EXPECT_EQ(e[1].time, 10);
    EXPECT_FLOAT_EQ(e[1].speed, 0.25f);
    EXPECT_FLOAT_EQ(e[1].move[2], 5);
    EXPECT_EQ(e[2].attackPow, 30);
    EXPECT_FLOAT_EQ(e[2].attackForce2, 0);
    ExpectEndRecord(0, 3);
    // Keys without records: no list at all.
    ExpectNoEvents(5);
    // A record without text keeps every default but its time and speed.
    ASSERT_EQ(type.eventCount[7], 2);
    // Built from the defaults, so the byte comparison fails if the empty text changed any field.
    ScriptEvent plain;
    plain.time = 2;
    plain.speed = 0.1f;
    EXPECT_EQ(std::memcmp(&type.events[7][0], &plain, sizeof plain), 0);
    ExpectEndRecord(7, 1);
    ASSERT_EQ(type.eventCount[199], 3);
    // The event text "Snd(4,UP)" puts its number into the field chosen by its second argument.
    EXPECT_EQ(type.events[199][0].sndUp, 4);
    EXPECT_EQ(type.hp, 640); // a settings keyword in an event text writes the type
    for (int a = 0; a < 200; ++a) {
        if (a != 0 && a != 7 && a != 199)
            ExpectNoEvents(a);
    }
}

TEST_F(AnimationFile, AFileThatEndsEarlyKeepsWhatWasRead) {
    const std::vector<uint8_t> full = FileBytes(&layout);
    // The expected values show what counts as read. A cut in the second key drops the first one as
    // well, while a cut in a later record keeps the earlier records and closes the list: 15 bytes
    // into the second record leaves one record and the end record, 2 in all. There 23 + 15 = 38
    // bytes remain, enough for three 12-byte record heads; 6 bytes into the first record they are
    // not.
    const struct {
        const char* what;
        size_t cut;
        int nodes;   // -1: no model
        int keys0;   // key count of animation 0
        int events0; // event count of animation 0
        bool anim5;  // animation 5 was read
    } cases[] = {
        {"inside the text", 100, -1, 0, 0, false},
        {"inside the third node record", layout.model + kHodHeaderBytes + 2 * kHodNodeRecordBytes + 50, 2, 0, 0, false},
        {"after the model", layout.animations[0], 3, 0, 0, false},
        {"inside the second key", layout.keys0[1] + 40, 3, 0, 0, false},
        {"inside the event count", layout.keys0[2] + 2, 3, 2, 0, false},
        // The three records cannot all be there: none is made.
        {"inside the first record", layout.events0[0] + 6, 3, 2, 0, false},
        {"inside the second record", layout.events0[1] + 15, 3, 2, 2, false},
        {"inside the third record's text", layout.events0[2] + 14, 3, 2, 3, false},
        {"after animation 0", layout.animations[1], 3, 2, 4, false},
        {"inside animation 5's block", layout.animations[5] + 300, 3, 2, 4, false},
        {"after animation 5", layout.animations[6], 3, 2, 4, true},
        {"at the end", full.size(), 3, 2, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an emptied type, so that keys or events of the previous cut
        // cannot pass for this one's.
        type.Release();
        type.Reset();
        Load(std::vector<uint8_t>(full.begin(), full.begin() + std::ptrdiff_t(c.cut)));
        if (c.nodes < 0) {
            EXPECT_EQ(type.model.root, nullptr);
            continue;
        }
        EXPECT_EQ(type.model.nodeCount, c.nodes);
        ExpectKeys(0, c.keys0);
        EXPECT_EQ(type.eventCount[0], c.events0);
        if (c.events0 > 0)
            ExpectEndRecord(0, c.events0 - 1);
        // A count of 1 would be the end record alone, so only from 2 on is there a first record to
        // look at.
        if (c.events0 > 1) {
            EXPECT_EQ(type.events[0][0].animeLoop, 1);
        }
        EXPECT_EQ(type.model.RootKeyCount(5), c.anim5 ? 1 : 0);
        // Animation 199 is the last block, so only the uncut file can deliver its two records and
        // the end record.
        EXPECT_EQ(type.eventCount[199], c.cut == full.size() ? 3 : 0);
    }
}

TEST_F(AnimationFile, CountsBeyondTheBytesLeftEndTheReadingBeforeAnythingIsAllocated) {
    const std::vector<uint8_t> full = FileBytes(&layout);
    const size_t keyCount0 = layout.animations[0] + 256, eventCount0 = layout.keys0[2];
    // The text length is the third 4-byte field of a record, after time and speed.
    const size_t textLength1 = layout.events0[1] + 8;
    // What came before the bad count stays: the keys when the record count is wrong, and also the
    // first record when the second one's text length is. With the record count at -3 the three
    // records are still in the file, so the next block is looked for where they begin and
    // animation 5 is not found at its place.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
        int keys0, events0;
        bool goesOn; // animation 5 is still read
    } cases[] = {
        {"a billion keys", keyCount0, 0x40000000, 0, 0, false},
        {"a negative key count", keyCount0, -1, 0, 0, false},
        {"records past the end", eventCount0, 0x7FFFFFFF, 2, 0, false},
        {"a text past the end", textLength1, 0x7FFFFFF0, 2, 2, false},
        {"a negative record count", eventCount0, -3, 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        type.Release();
        type.Reset();
        std::vector<uint8_t> bytes = full;
        Poke32(&bytes, c.at, c.value);
        Load(bytes);
        ExpectKeys(0, c.keys0);
        EXPECT_EQ(type.eventCount[0], c.events0);
        if (c.events0 > 0)
            ExpectEndRecord(0, c.events0 - 1);
        EXPECT_EQ(type.model.RootKeyCount(5), c.goesOn ? 1 : 0);
    }
    // No records (a count of 0 or less) is no list, and the reading goes on when the bytes line up.
    std::vector<datagen::AniAnimation> list = Animations();
    std::vector<uint8_t> bytes;
    datagen::AppendAniHeader(&bytes, "");
    AppendHodModel(&bytes, Model3());
    for (int a = 0; a < 200; ++a) {
        datagen::AppendAniAnimation(&bytes, a == 0 ? Animation(0, 2, {}) : list[size_t(a)]);
        // Without events the block ends in its 4-byte event count, so the last four bytes are that
        // count. No records follow it, and the next block starts where the reader expects it.
        if (a == 0)
            Poke32(&bytes, bytes.size() - 4, -3);
    }
    type.Release();
    type.Reset();
    Load(bytes);
    ExpectNoEvents(0);
    ExpectKeys(5, 1);
    EXPECT_EQ(type.eventCount[199], 3);
}

TEST_F(AnimationFile, ADamagedModelIsRefusedAndNothingAfterItIsRead) {
    std::vector<uint8_t> bytes = FileBytes(&layout);
    // Unlike a cut inside a node record, which keeps the nodes before it, this count leaves no
    // model at all, and the reading stops before the first animation.
    Poke32(&bytes, layout.model + kHodHeaderBytes + 4, 11); // the root's child count
    Load(bytes);
    EXPECT_EQ(type.model.root, nullptr);
    for (int a = 0; a < 200; ++a)
        ExpectNoEvents(a);
    // A file that cannot be opened leaves the type as it was.
    EXPECT_EQ(type.LoadAnimationFile((dir / "missing.ani").c_str()), 1);
    EXPECT_EQ(type.model.root, nullptr);
}

TEST_F(AnimationFile, AnEventTextWithAFaultIsReportedAndTheNextRecordsAreCompiled) {
    std::vector<datagen::AniAnimation> list = Animations();
    // The faulty line stands between two good ones: the line before it takes effect, the line
    // after it is skipped, and the following records are compiled as usual.
    list[0].events[0].text = "AnimeLoop=1\r\nJump(3)\r\nAttackFlag=4";
    std::vector<uint8_t> bytes;
    datagen::AppendAniHeader(&bytes, "");
    AppendHodModel(&bytes, Model3());
    for (const datagen::AniAnimation& a : list)
        datagen::AppendAniAnimation(&bytes, a);
    // Comparing the whole list also proves that the fault is reported once and that the other
    // records cause no message.
    EXPECT_EQ(Load(bytes), (std::vector<Box>{{"不明なスクリプト。読み込み中段", ""}}));
    EXPECT_EQ(type.events[0][0].animeLoop, 1);
    EXPECT_EQ(type.events[0][0].attackFlag, 0);
    EXPECT_FLOAT_EQ(type.events[0][1].move[2], 5);
    EXPECT_EQ(type.events[0][2].attackPow, 30);
}
