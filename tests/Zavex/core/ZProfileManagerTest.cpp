/*
 * Tests the profiler's tree of timed nodes, both through ZProfileManager's static start and stop
 * calls and on nodes used directly. A hand-moved counter replaces the clock and recorders replace
 * the font and text functions, so times and drawn lines can be compared exactly. The manager's
 * root and current node are shared by the tests in this process. Teardown moves the current node
 * back to the root but takes no nodes out of the tree, so tests look up their own nodes by the
 * address of the name.
 */
#include "core/ZProfileIterator.h"
#include "core/ZProfileManager.h"
#include "core/ZProfileNode.h"
#include "core/ZRect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// A counter of 1000 ticks per second that the test moves by hand.
int64_t Ticks = 0;
int64_t FakeCounter()
{
    return Ticks;
}
// At 1000 ticks per second one tick is a millisecond, so 50 ticks read as 0.05 s.
int64_t FakeFrequency()
{
    return 1000;
}

struct DrawnText
{
    unsigned long Font;
    std::string Text;
    unsigned long Format;
    unsigned long Colour;
    ZRect Rect;
    int Count;
};
std::vector<DrawnText> Drawn;
int FontsCreated = 0;
std::string FontFace;

unsigned long RecordFontCreate(int height, unsigned int width, unsigned int weight, bool italic, const char* face)
{
    ++FontsCreated;
    // Packs the arguments into one text to compare: face, height, width, weight, then "i" or "n"
    // for italic or not.
    FontFace = std::string(face) + "/" + std::to_string(height) + "/" + std::to_string(width) + "/" +
               std::to_string(weight) + "/" + (italic ? "i" : "n");
    // An arbitrary handle that has to come back as the font of each drawn line.
    return 42;
}

bool RecordDrawText(unsigned long font, const char* text, unsigned long format, unsigned long colour, ZRect* rect,
                    int count)
{
    // Text and rectangle arrive by pointer, so both are stored by value. Later changes by the
    // drawing code cannot alter a recorded line.
    Drawn.push_back({font, text, format, colour, *rect, count});
    return true;
}

class ProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Ticks = 0;
        ZProfileManager::SetClock(FakeCounter, FakeFrequency);
        ZProfileManager::SetFontFunctions(RecordFontCreate, RecordDrawText);
        Drawn.clear();
        FontsCreated = 0;
        ASSERT_EQ(&ZProfileManager::Root, ZProfileManager::CurrentNode);
    }
    void TearDown() override
    {
        ZProfileManager::SetClock(nullptr, nullptr);
        ZProfileManager::SetFontFunctions(nullptr, nullptr);
        // A test stopped by a fatal failure between start and stop would leave the current node
        // deep in the tree, and the check in SetUp would then fail for the next test.
        ZProfileManager::CurrentNode = &ZProfileManager::Root;
    }

    // The child of parent whose name pointer is name, or null.
    static ZProfileNode* Find(ZProfileNode* parent, const char* name)
    {
        for (ZProfileNode* child = parent->GetChild(); child; child = child->GetSibling()) {
            if (child->GetName() == name)
                return child;
        }
        return nullptr;
    }
};

TEST_F(ProfilerTest, NodesAreKeyedByTheAddressOfTheirName)
{
    // Two arrays are two objects with two addresses. Equal string literals would not do, since a
    // compiler may merge them into one.
    static const char first[] = "update";
    static const char second[] = "update";
    ASSERT_NE(static_cast<const void*>(first), static_cast<const void*>(second));
    ZProfileManager::StartProfile(first);
    ZProfileManager::StopProfile();
    ZProfileManager::StartProfile(second);
    ZProfileManager::StopProfile();
    ZProfileManager::StartProfile(first);
    ZProfileManager::StopProfile();
    ZProfileNode* a = Find(&ZProfileManager::Root, first);
    ZProfileNode* b = Find(&ZProfileManager::Root, second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    // The third start found the first node again, which makes two calls there and one on its
    // namesake.
    EXPECT_EQ(2, a->GetTotalCalls());
    EXPECT_EQ(1, b->GetTotalCalls());
    EXPECT_EQ(&ZProfileManager::Root, a->GetParent());
    EXPECT_EQ(&ZProfileManager::Root, ZProfileManager::CurrentNode);
}

TEST_F(ProfilerTest, RecursionCountsEveryCallAndTimesTheOutermostOnce)
{
    static const char name[] = "recursive";
    // Outer start at 100, inner start at 110, inner stop at 130, outer stop at 150. The total is
    // 150 - 100 = 50 ticks; adding the inner 20 would wrongly give 70.
    Ticks = 100;
    ZProfileManager::StartProfile(name);
    Ticks = 110;
    ZProfileManager::StartProfile(name); // the same node again: no child is made
    Ticks = 130;
    ZProfileManager::StopProfile();
    ZProfileNode* node = ZProfileManager::CurrentNode;
    ASSERT_EQ(name, node->GetName()); // still inside the outer call
    Ticks = 150;
    ZProfileManager::StopProfile();
    EXPECT_EQ(&ZProfileManager::Root, ZProfileManager::CurrentNode);
    EXPECT_EQ(2, node->GetTotalCalls());
    EXPECT_FLOAT_EQ(0.05f, node->GetTotalTime()); // 50 ticks, from the outer start to the outer stop
    EXPECT_EQ(nullptr, node->GetChild());
}

TEST_F(ProfilerTest, TreeIteratorWalksChildrenInReverseCreationOrder)
{
    static const char outer[] = "frame";
    static const char names[3][8] = {"cull", "draw", "swap"};
    ZProfileManager::StartProfile(outer);
    for (const char* name : names) {
        ZProfileManager::StartProfile(name);
        Ticks += 2;
        ZProfileManager::StopProfile();
    }
    ZProfileManager::StopProfile();

    ZProfileIterator* it = ZProfileManager::GetIterator();
    ASSERT_NE(nullptr, it);
    EXPECT_STREQ("GAME", it->GetCurrentParentName());
    // Other tests may have left nodes beside this one under the root, so the walk searches for it
    // instead of taking the first.
    while (!it->IsDone() && it->GetCurrentName() != outer)
        it->Next();
    ASSERT_FALSE(it->IsDone());
    EXPECT_EQ(1, it->GetCurrentTotalCalls());
    // Three children of 2 ticks each passed inside the frame: 6 ticks, or 0.006 s.
    EXPECT_FLOAT_EQ(0.006f, it->GetCurrentTotalTime());

    // Enter the frame node by its index among the root's children.
    long index = 0;
    // EnterChild counts in the order the iterator walks, so the index is found by walking the same
    // list.
    for (it->First(); it->GetCurrentName() != outer; it->Next())
        ++index;
    it->EnterChild(index);
    EXPECT_EQ(outer, it->GetCurrentParentName());
    std::vector<const char*> order;
    for (it->First(); !it->IsDone(); it->Next())
        order.push_back(it->GetCurrentName());
    EXPECT_EQ((std::vector<const char*>{names[2], names[1], names[0]}), order);

    // An index past the last child keeps the parent and leaves the walk done.
    it->EnterChild(5);
    EXPECT_EQ(outer, it->GetCurrentParentName());
    EXPECT_TRUE(it->IsDone());

    it->EnterParent();
    EXPECT_STREQ("GAME", it->GetCurrentParentName());
    EXPECT_FALSE(it->IsDone());
    it->EnterParent(); // the root has no parent: stays
    EXPECT_STREQ("GAME", it->GetCurrentParentName());
    ZProfileManager::ReleaseIterator(it);
}

TEST_F(ProfilerTest, ResetClearsTheTreeTheFrameCountAndTheResetTime)
{
    static const char name[] = "reset";
    ZProfileManager::StartProfile(name);
    Ticks += 5;
    ZProfileManager::StopProfile();
    ZProfileManager::IncrementFrameCounter();
    ZProfileManager::IncrementFrameCounter();
    // Only a lower bound, because frames counted before this test are still included until Reset.
    EXPECT_GE(ZProfileManager::GetFrameCountSinceReset(), 2);

    Ticks = 1000;
    ZProfileManager::Reset();
    EXPECT_EQ(0, ZProfileManager::GetFrameCountSinceReset());
    // Reset keeps the node in the tree and clears only its figures, so the lookup must still
    // succeed.
    ZProfileNode* node = Find(&ZProfileManager::Root, name);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(0, node->GetTotalCalls());
    EXPECT_EQ(0.0f, node->GetTotalTime());
    Ticks = 1250;
    // Reset happened at tick 1000, so at 1250 a quarter of a second has passed.
    EXPECT_FLOAT_EQ(0.25f, ZProfileManager::GetTimeSinceReset());
}

TEST_F(ProfilerTest, OutputDrawsOneLinePerNodeWithDepthColours)
{
    static const char a[] = "alpha";
    static const char b[] = "beta";
    static const char c[] = "gamma";
    // A root of its own keeps nodes of other tests out, so exactly four lines are drawn.
    ZProfileNode root("ROOT", nullptr);
    ZProfileNode* alpha = root.GetSubNode(a);
    ZProfileNode* beta = root.GetSubNode(b); // front of the list: drawn first
    ZProfileNode* gamma = alpha->GetSubNode(c);
    EXPECT_EQ(alpha, root.GetSubNode(a));
    for (int i = 0; i < 2; ++i) { // 2 calls, 0.003 s in all
        alpha->Call();
        Ticks += i == 0 ? 1 : 2;
        alpha->Return();
    }
    // Called directly and after alpha has returned, so these 40 ticks count for gamma alone.
    gamma->Call();
    Ticks += 40;
    gamma->Return();
    (void)beta;

    root.OutputStatistic(nullptr, 0, 0);
    struct Line
    {
        const char* Text;
        uint32_t Colour;
        int32_t Left, Top;
    };
    const Line expected[] = {
        {"0000  - ROOT", 0xFFFFFFFFu, 0, 0},
        {"0000  - beta", 0xFFFF0000u, 16, 16},
        {"0001 - alpha", 0xFFFF0000u, 16, 32},
        {"0040 - gamma", 0xFF00FF00u, 32, 48},
    };
    ASSERT_EQ(std::size(expected), Drawn.size());
    for (size_t i = 0; i < Drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].Text, Drawn[i].Text);
        EXPECT_EQ(expected[i].Colour, Drawn[i].Colour);
        EXPECT_EQ(expected[i].Left, Drawn[i].Rect.MinX);
        EXPECT_EQ(expected[i].Top, Drawn[i].Rect.MinY);
        EXPECT_EQ(expected[i].Left + 500, Drawn[i].Rect.MaxX);
        EXPECT_EQ(expected[i].Top + 16, Drawn[i].Rect.MaxY);
        EXPECT_EQ(42u, Drawn[i].Font);
        EXPECT_EQ(4u, Drawn[i].Format);
        EXPECT_EQ(-1, Drawn[i].Count);
    }
    // The font is made once, on first use; a second output starts again at the top.
    Drawn.clear();
    root.OutputStatistic(nullptr, 0, 0);
    ASSERT_EQ(4u, Drawn.size());
    EXPECT_EQ(0, Drawn[0].Rect.MinY);
    EXPECT_EQ(1, FontsCreated);
    EXPECT_EQ("Verdana/16/0/700/n", FontFace);
}

// Needs no fixture: DepthColour is static and uses neither the clock nor the recorders.
TEST(ProfileNodeTest, DepthColoursStopAtTheLastEntry)
{
    const uint32_t table[] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                              0xFFFF007Fu, 0xFF7F00FFu, 0xFFFF70FFu, 0xFFFF00FFu};
    for (long depth = 0; depth < 8; ++depth)
        EXPECT_EQ(table[depth], ZProfileNode::DepthColour(depth)) << depth;
    // The table ends at index 7, so depth 8 and anything deeper take that last colour instead of
    // reading past it.
    EXPECT_EQ(0xFFFF00FFu, ZProfileNode::DepthColour(8));
    EXPECT_EQ(0xFFFF00FFu, ZProfileNode::DepthColour(100));
}
} // namespace
