/*
 * Checks the open list of the path search, a height-balanced binary tree of cell keys ordered by a
 * path finder's cost comparison. A small finder subclass starts a search only to fix the goal,
 * then writes g costs straight into the node words, so that a test decides the order. The tree
 * does not notice a changed cost, so a cell's cost may change only while its key is out of the
 * list. Results are compared with a std::set using the same comparison, and a recursive walk
 * checks links, balance and order.
 */
#include "world/ZOpenList.h"

#include "NavGrid.h"
#include "world/ZPath.h"
#include "world/ZPathFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {
constexpr int Side = 64;

// A finder whose goal and cell costs the test sets, so that its order can drive a list directly.
class OrderedFinder : public ZPathFinder
{
public:
    using ZPathFinder::CmpCost;

    OrderedFinder()
        : m_Bits(navtest::MakeBits(navtest::Open(Side, Side), Side, Side))
        , m_Path(10)
    {
        // Init is handed the address of m_Bits, so the bits are a member and live as long as the
        // finder's use of them.
        Init(Side, Side, nullptr, &m_Bits, nullptr);
        ZPoint start(0, 0);
        // The distance to this goal is part of what CmpCost compares, so every expected order
        // below depends on it.
        ZPoint goal(40, 20);
        FindPathInit(start, -1, goal, -1, 0, false, 0, false, 0, &m_Path, PFA_ASTAR);
    }

    // The g cost sits above the low six bits of the node word, which are kept as they are. It has
    // 26 bits of room; g = 200 is stored as 200 << 6 = 12800.
    void SetG(int x, int y, uint32_t g) { NodeWord(x, y) = (NodeWord(x, y) & 0x3Fu) | (g << 6); }

private:
    ZBitArray m_Bits;
    ZPath m_Path;
};

// The row is in the upper 16 bits, so (1, 1) becomes 65537. Plain numeric order of keys would sort
// by y first, unlike the list, which breaks ties by x.
uint32_t KeyOf(int x, int y)
{
    return (static_cast<uint32_t>(y) << 16) + static_cast<uint32_t>(x);
}

struct ByCost
{
    const OrderedFinder* finder;
    // The set treats two keys as the same when neither is less, so duplicates match the list's
    // only if CmpCost gives 0 for equal cells alone. The finder has to outlive the set.
    bool operator()(uint32_t a, uint32_t b) const { return finder->CmpCost(a, b) < 0; }
};

// Checks parent links, order, balance bits and the count; returns the subtree height.
int CheckSubtree(const OrderedFinder& finder, const ZOpenNode* node, const ZOpenNode* parent,
                 std::vector<uint32_t>& inOrder)
{
    if (!node)
        return 0;
    EXPECT_EQ(node->parent, parent);
    const int left = CheckSubtree(finder, node->left, node, inOrder);
    // The key is added between the two subtrees, so the vector comes out in tree order.
    inOrder.push_back(node->Key());
    const int right = CheckSubtree(finder, node->right, node, inOrder);
    // The expected state comes from the heights just measured, so a stored balance that went stale
    // in a rotation is found.
    const uint32_t expected = left == right  ? ZOpenNode::Balanced
                              : left > right ? ZOpenNode::LeftHigh
                                             : ZOpenNode::RightHigh;
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_EQ(node->Balance(), expected);
    return 1 + std::max(left, right);
}

void CheckInvariants(const OrderedFinder& finder, const ZOpenList& list)
{
    std::vector<uint32_t> inOrder;
    CheckSubtree(finder, list.GetRoot(), nullptr, inOrder);
    EXPECT_EQ(inOrder.size(), list.Count());
    // Comparing neighbours is enough because the order is transitive, and the strict test also
    // rules out duplicates. Starting at 1 keeps an empty list out of the loop.
    for (size_t i = 1; i < inOrder.size(); ++i)
        EXPECT_LT(finder.CmpCost(inOrder[i - 1], inOrder[i]), 0);
}
} // namespace

TEST(ZOpenListTest, EmptyListAndDuplicates)
{
    OrderedFinder finder;
    ZOpenList list(&finder);
    // Starting from 99 shows that First writes 0 on an empty list. As 0 is also the key of cell
    // (0, 0), only the return value tells the two apart.
    uint32_t key = 99;
    EXPECT_EQ(list.First(key), 0);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(list.Remove(KeyOf(1, 1)), 0);

    EXPECT_EQ(list.Insert(KeyOf(1, 1)), 1);
    EXPECT_EQ(list.Insert(KeyOf(1, 1)), 0);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.First(key), 1);
    EXPECT_EQ(key, KeyOf(1, 1));
}

TEST(ZOpenListTest, EqualCostsComeOutByXThenY)
{
    OrderedFinder finder;
    // All four cells have f = 10 x 30 + g with the goal at (40, 20).
    const std::vector<std::pair<int, int>> cells = {{30, 20}, {20, 10}, {20, 30}, {25, 25}};
    // From (30, 20) the goal is 10 cells away, 10 x 10 + 200 = 300. From (20, 10) it is 20 + 10
    // cells, 10 x 30 + 0 = 300.
    finder.SetG(30, 20, 200);
    finder.SetG(20, 10, 0);
    finder.SetG(20, 30, 0);
    finder.SetG(25, 25, 100);
    ZOpenList list(&finder);
    for (const auto& c : cells)
        ASSERT_EQ(list.Insert(KeyOf(c.first, c.second)), 1);
    std::vector<uint32_t> order;
    uint32_t key = 0;
    while (list.First(key)) {
        order.push_back(key);
        // First only looks at the front, so without this the loop would not end.
        list.Remove(key);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{KeyOf(20, 10), KeyOf(20, 30), KeyOf(25, 25), KeyOf(30, 20)}));
}

TEST(ZOpenListTest, AgreesWithAnOrderedSetOnRandomSequences)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        OrderedFinder finder;
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> coordinate(0, Side - 1);
        std::uniform_int_distribution<uint32_t> cost(0, 2000);
        for (int x = 0; x < Side; ++x)
            for (int y = 0; y < Side; ++y)
                finder.SetG(x, y, cost(random) % (seed * 20)); // few distinct costs: many ties

        ZOpenList list(&finder);
        std::set<uint32_t, ByCost> reference(ByCost{&finder});
        std::vector<uint32_t> present;
        for (int step = 0; step < 6000; ++step) {
            // Out of ten, five draws insert, three remove a random key and two take the first. An
            // empty list always gets an insert, which also keeps the modulo by present.size() from
            // dividing by zero.
            const int op = static_cast<int>(random() % 10);
            if (op < 5 || present.empty()) {
                const int x = coordinate(random);
                const int y = coordinate(random);
                const uint32_t key = KeyOf(x, y);
                if (reference.count(key) == 0)
                    finder.SetG(x, y, cost(random)); // costs change only while a cell is out of the list
                const bool inserted = reference.insert(key).second;
                ASSERT_EQ(list.Insert(key), inserted ? 1 : 0);
                if (inserted)
                    present.push_back(key);
            } else if (op < 8) {
                const size_t index = random() % present.size();
                const uint32_t key = present[index];
                // The last key fills the gap, which is quick and allowed because the order of
                // present does not matter.
                present[index] = present.back();
                present.pop_back();
                ASSERT_EQ(reference.erase(key), 1u);
                ASSERT_EQ(list.Remove(key), 1);
            } else {
                uint32_t first = 0;
                ASSERT_EQ(list.First(first), 1);
                ASSERT_EQ(first, *reference.begin());
                ASSERT_EQ(list.Remove(first), 1);
                reference.erase(reference.begin());
                present.erase(std::find(present.begin(), present.end(), first));
            }
            ASSERT_EQ(list.Count(), reference.size());
            // The full walk visits every node, so it runs only now and then; the counts are
            // compared at every step.
            if (step % 500 == 0)
                CheckInvariants(finder, list);
        }
        CheckInvariants(finder, list);
        std::vector<uint32_t> drained;
        uint32_t key = 0;
        while (list.First(key)) {
            drained.push_back(key);
            ASSERT_EQ(list.Remove(key), 1);
        }
        EXPECT_EQ(drained, std::vector<uint32_t>(reference.begin(), reference.end()));
    }
}

TEST(ZOpenListTest, RemovingInnerNodesKeepsOrderAndBalance)
{
    OrderedFinder finder;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            finder.SetG(x, y, 0);
    ZOpenList list(&finder);
    std::vector<uint32_t> keys;
    // With equal g, cost falls from 600 at x = 0 to 290 at x = 31, so each new key goes to the
    // front and the tree must keep rotating.
    for (int x = 0; x < 32; ++x)
        keys.push_back(KeyOf(x, 0));
    for (uint32_t key : keys)
        ASSERT_EQ(list.Insert(key), 1);
    // The root of a sequentially filled tree has two children; remove it repeatedly.
    while (list.Count() > 0) {
        // The node may be reused or relinked by Remove, so the root is fetched anew in each round.
        const ZOpenNode* root = list.GetRoot();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(list.Remove(root->Key()), 1);
        CheckInvariants(finder, list);
    }
}

TEST(ZOpenListTest, ResetRecyclesNodes)
{
    OrderedFinder finder;
    ZOpenList list(&finder);
    for (int x = 0; x < 50; ++x)
        list.Insert(KeyOf(x, 3));
    // One node per key has been allocated by now; the second round uses other keys but must get by
    // with the same nodes.
    const uint32_t allocated = list.GetAllocatedNodes();
    EXPECT_EQ(allocated, 50u);
    list.Reset();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.GetRoot(), nullptr);
    for (int x = 0; x < 50; ++x)
        list.Insert(KeyOf(x, 7));
    EXPECT_EQ(list.GetAllocatedNodes(), allocated);
    CheckInvariants(finder, list);
}
