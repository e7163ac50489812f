// The ordered list behind tasks, world objects, chat lines and input records.
#include "client/engine/app/task_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests a doubly linked list whose elements carry their own links and stay in ascending key order
// between two sentinels, head and tail. Each element gets a tag, Tags() reads the order back by
// walking from First to the end, and the static counter of destructor calls tells a deletion from
// a mere unlinking. Keys 0 and 0xFFFFFFFF belong to the sentinels, and many tests check how each
// operation treats those keys or the sentinels themselves.
struct Item : ListNode<Item> {
    int tag = 0;
    static int deleted;
    ~Item() override { ++deleted; }
};
int Item::deleted = 0;

std::vector<int> Tags(const TaskList<Item>& list) {
    std::vector<int> tags;
    // The walk ends at the tail sentinel, a real element without a tag of its own, so a null check
    // would run one element too far.
    for (Item* e = list.First(); !list.IsEnd(e); e = e->next)
        tags.push_back(e->tag);
    return tags;
}

class TaskListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before the counter is zeroed, so elements it may delete are not counted
        // against the test.
        list.Reset();
        Item::deleted = 0;
    }
    Item* Make(uint32_t key, int tag, bool before = false) {
        Item* e = before ? list.CreateBefore(key) : list.Create(key);
        e->tag = tag;
        return e;
    }
    TaskList<Item> list;
};

TEST_F(TaskListTest, SentinelKeysAreNormalised) {
    Make(1, 1);
    Item* low = Make(0, 2);
    Item* high = Make(0xFFFFFFFF, 3);
    // Key 0 is raised to 1 and then queues behind the existing key 1; 0xFFFFFFFF is lowered by
    // one. This keeps the sentinels outermost.
    EXPECT_EQ(low->key, 1u);
    EXPECT_EQ(high->key, 0xFFFFFFFEu);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.tail->prev, high);
}

TEST_F(TaskListTest, CreateKeepsCreationOrderAndCreateBeforeReversesIt) {
    Make(5, 1);
    Make(5, 2);
    Make(5, 3);
    Make(7, 10, true);
    Make(7, 11, true);
    Make(7, 12, true);
    Make(3, 0);
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1, 2, 3, 12, 11, 10}));
}

// Insertion searches from both ends; a long list of few keys, crowded at either end, must still come out as the
// plain ordered model says: stable behind equal keys for Create, in front of them for CreateBefore.
TEST_F(TaskListTest, LongListsOfFewKeysKeepTheOrderOfTheModel) {
    struct Entry {
        uint32_t key;
        int tag;
    };
    std::vector<Entry> model;
    uint32_t seed = 12345;
    for (int tag = 0; tag < 3000; ++tag) {
        // The fixed seed gives the same 3000 insertions on each run, and the unsigned product
        // wraps by definition.
        seed = seed * 1103515245u + 12345u;
        const uint32_t pick = (seed >> 16) % 10;
        // Mostly the lowest keys, some in the middle, a few at the top and the normalised extremes.
        const uint32_t keys[] = {1, 1, 2, 2, 2, 3, 50, 0xFFFFFFFEu, 0, 0xFFFFFFFFu};
        const uint32_t key = keys[pick];
        const bool before = ((seed >> 8) & 1) != 0;
        Make(key, tag, before);
        const uint32_t k = NormaliseListKey(key);
        auto at = model.begin();
        // With keys 1, 2, 2, 3 and a new 2, the < test stops at index 1, in front of the equals,
        // and the <= test at index 3, behind them.
        while (at != model.end() && (before ? at->key < k : at->key <= k))
            ++at;
        model.insert(at, {k, tag});
    }
    std::vector<int> expected;
    for (const Entry& e : model)
        expected.push_back(e.tag);
    EXPECT_EQ(Tags(list), expected);
}

TEST_F(TaskListTest, EraseOfSentinelsDeletesNothing) {
    Item* a = Make(2, 1);
    // Erase returns the element that follows, even for a sentinel it refuses to delete: the first
    // element for head, null for tail.
    EXPECT_EQ(list.Erase(list.head), a);
    EXPECT_EQ(list.Erase(list.tail), nullptr);
    EXPECT_EQ(Item::deleted, 0);
    EXPECT_EQ(list.Erase(a), list.tail);
    EXPECT_EQ(Item::deleted, 1);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaskListTest, FreshListIsEmpty) {
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Nth(0), nullptr);
    Make(4, 1);
    Make(4, 2);
    EXPECT_EQ(list.Nth(1)->tag, 2);
    EXPECT_EQ(list.Nth(2), nullptr);
    EXPECT_EQ(list.Find(0), list.head);
    EXPECT_EQ(list.Find(9), nullptr);
}

TEST_F(TaskListTest, ChangeKeyMovesBehindEqualKeys) {
    Item* a = Make(1, 1);
    Make(3, 2);
    Make(5, 3);
    EXPECT_EQ(list.ChangeKey(a, 1), 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
    // Unlike Create, ChangeKey does not adjust a sentinel key but refuses it with 0 and leaves the
    // element as it was. Setting the key it already has counts as success.
    EXPECT_EQ(list.ChangeKey(a, 0), 0);
    EXPECT_EQ(list.ChangeKey(a, 0xFFFFFFFF), 0);
    EXPECT_EQ(a->key, 1u);
    EXPECT_EQ(list.ChangeKey(a, 3), 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{2, 1, 3}));
}

TEST_F(TaskListTest, RemoveKeyLeavesSentinels) {
    Make(2, 1);
    Make(2, 2);
    Make(3, 3);
    list.RemoveKey(0);
    list.RemoveKey(0xFFFFFFFF);
    EXPECT_EQ(list.Count(), 3);
    list.RemoveKey(2);
    EXPECT_EQ(Tags(list), (std::vector<int>{3}));
}

TEST_F(TaskListTest, CreateAtAndInsertAfter) {
    Item* a = Make(6, 1);
    Make(6, 2);
    Item* b = list.CreateAt(a);
    b->tag = 9;
    EXPECT_EQ(b->key, 6u);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 9, 2}));
    EXPECT_EQ(list.CreateAt(list.tail), nullptr);
    // CreateAt takes over the key of the element it follows. Behind head that would be 0, so the
    // new element gets 1.
    Item* c = list.CreateAt(list.head);
    EXPECT_EQ(c->key, 1u);
    // This element is on the stack, so the refusal matters: a list that took it in would later try
    // to delete it.
    Item loose;
    EXPECT_EQ(list.InsertAfter(list.tail, &loose), 0);
}

TEST_F(TaskListTest, UnlinkHandsTheElementOverWithoutDeletingIt) {
    Make(1, 1);
    Item* b = Make(2, 2);
    Item* c = Make(3, 3);
    EXPECT_EQ(list.Unlink(b), c);
    EXPECT_EQ(Item::deleted, 0);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.Unlink(list.head), list.First());
    EXPECT_EQ(list.Unlink(list.tail), nullptr);
    EXPECT_EQ(list.Count(), 2);
    // Unlink passes ownership to the caller, so the list will no longer delete this element.
    delete b;
}

struct Special : Item {
    static int deletedSpecial;
    ~Special() override { ++deletedSpecial; }
};
int Special::deletedSpecial = 0;

TEST_F(TaskListTest, DerivedElementsKeepTheKeyRulesAndDieThroughTheirDestructor) {
    Special::deletedSpecial = 0;
    Make(4, 1);
    Special* after = list.CreateOf<Special>(4);
    Special* before = list.CreateBeforeOf<Special>(4);
    Special* low = list.CreateOf<Special>(0);
    after->tag = 2;
    before->tag = 0;
    low->tag = -1;
    EXPECT_EQ(low->key, 1u);
    EXPECT_EQ(Tags(list), (std::vector<int>{-1, 0, 1, 2}));
    list.RemoveKey(4);
    // Key 4 is held by one plain and two derived elements. Each derived one runs both destructors,
    // which makes 2 and 3; low has key 1 and survives.
    EXPECT_EQ(Special::deletedSpecial, 2);
    EXPECT_EQ(Item::deleted, 3);
}

TEST_F(TaskListTest, EraseWhileWalkingVisitsEveryElementOnce) {
    for (int i = 0; i < 6; ++i)
        Make(10, i);
    std::vector<int> visited;
    for (Item* e = list.First(); !list.IsEnd(e);) {
        visited.push_back(e->tag);
        // Erase deletes the element, so the walk has to go on from its return value; reading
        // e->next afterwards would use freed memory.
        e = e->tag % 2 == 0 ? list.Erase(e) : e->next;
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 3, 5}));
}

TEST_F(TaskListTest, ClearRemovesSentinelsAndResetRestores) {
    Make(2, 1);
    list.Clear();
    EXPECT_EQ(list.head, nullptr);
    // One element and both sentinels, which are Items too. The list has no ends after Clear, so
    // Reset must come before further use.
    EXPECT_EQ(Item::deleted, 3);
    list.Reset();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
