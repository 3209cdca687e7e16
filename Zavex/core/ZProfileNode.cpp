/*
 * Records the calls and time of one block and links blocks into a tree. Call and Return bracket a
 * run, and the recursion counter lets the outermost pair alone measure time, on ZProfileManager's
 * clock. Reset, OutputStatistic and the destructor loop over siblings and recurse into children,
 * so their stack use follows the depth of the tree, not the number of siblings.
 */
#include "core/ZProfileNode.h"

#include "core/ZProfileManager.h"
#include "core/ZRect.h"

#include <cstdio>
#include <new>

namespace {
// Text colours by tree depth.
constexpr uint32_t DepthColours[] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                     0xFFFF007Fu, 0xFF7F00FFu, 0xFFFF70FFu, 0xFFFF00FFu};
constexpr long DepthColourCount = static_cast<long>(sizeof(DepthColours) / sizeof(DepthColours[0]));

// The output line of the node drawn last; restarted by the root's call.
long OutputLine = 0;

constexpr int LineHeight = 16;
constexpr int LineWidth = 500;
} // namespace

// Sets the link to the parent but does not enter the node in the parent's child list; GetSubNode
// does that.
ZProfileNode::ZProfileNode(const char* name, ZProfileNode* parent)
    : m_Name(name)
    , m_TotalCalls(0)
    , m_TotalTime(0.0f)
    , m_StartTime(0)
    , m_RecursionCounter(0)
    , m_Parent(parent)
    , m_Child(nullptr)
    , m_Sibling(nullptr)
{}

ZProfileNode::~ZProfileNode()
{
    // Siblings are unlinked one by one so that a long list does not recurse once per sibling.
    delete m_Child;
    ZProfileNode* sibling = m_Sibling;
    while (sibling) {
        ZProfileNode* next = sibling->m_Sibling;
        // Without this cut, deleting sibling would delete the rest of the list too and leave next
        // dangling.
        sibling->m_Sibling = nullptr;
        delete sibling;
        sibling = next;
    }
}

ZProfileNode* ZProfileNode::GetSubNode(const char* name)
{
    for (ZProfileNode* child = m_Child; child; child = child->m_Sibling) {
        if (child->m_Name == name)
            return child;
    }
    ZProfileNode* node = new (std::nothrow) ZProfileNode(name, this);
    if (!node)
        return nullptr;
    // A new node goes to the front, so blocks first entered as A, B, C are listed as C, B, A.
    node->m_Sibling = m_Child;
    m_Child = node;
    return node;
}

void ZProfileNode::Reset()
{
    for (ZProfileNode* node = this; node; node = node->m_Sibling) {
        node->m_TotalCalls = 0;
        node->m_TotalTime = 0.0f;
        if (node->m_Child)
            node->m_Child->Reset();
    }
}

void ZProfileNode::Call()
{
    ++m_TotalCalls;
    if (m_RecursionCounter++ == 0)
        m_StartTime = ZProfileManager::GetTicks();
}

bool ZProfileNode::Return()
{
    // After a Reset inside an open call the count is 0, and if no further call is made the time
    // begun before the reset is not added.
    if (--m_RecursionCounter == 0 && m_TotalCalls != 0) {
        const int64_t elapsed = ZProfileManager::GetTicks() - m_StartTime;
        m_TotalTime += static_cast<float>(elapsed) / ZProfileManager::GetTickFrequency();
    }
    return m_RecursionCounter == 0;
}

void ZProfileNode::FormatLine(char* text, int size) const
{
    if (!text || size <= 0)
        return;
    if (m_TotalCalls == 0) {
        std::snprintf(text, static_cast<size_t>(size), "0000  - %s", m_Name ? m_Name : "");
        return;
    }
    // A total of 0.25 s over 8 calls is 31.25 ms and prints as "0031 - name". Zero calls are
    // handled above because this divides by the count.
    const long average = static_cast<long>(m_TotalTime / static_cast<float>(m_TotalCalls) * 1000.0f);
    std::snprintf(text, static_cast<size_t>(size), "%4.4ld - %s", average, m_Name ? m_Name : "");
}

uint32_t ZProfileNode::DepthColour(long depth)
{
    if (depth < 0)
        depth = 0;
    // Depth 9 takes entry 7, the last of the 8 colours.
    if (depth >= DepthColourCount)
        depth = DepthColourCount - 1;
    return DepthColours[depth];
}

void ZProfileNode::OutputStatistic(ZRenderWindow* window, long depth, long line)
{
    // Siblings are walked in a loop (same depth, one line further each); children recurse one level down.
    for (ZProfileNode* node = this; node; node = node->m_Sibling, ++line) {
        // The line argument does not count the rows of nested nodes, so OutputLine, shared by the
        // whole recursion, sets the row. The argument serves to spot the root's call, where the
        // row returns to 0.
        ++OutputLine;
        if (line == 0)
            OutputLine = 0;
        char text[256];
        node->FormatLine(text, static_cast<int>(sizeof(text)));
        // A node at depth 2 on row 3 is drawn at left 32, top 48.
        const int32_t left = static_cast<int32_t>(LineHeight * depth);
        const int32_t top = static_cast<int32_t>(LineHeight * OutputLine);
        ZRect rect(left, top, left + LineWidth, top + LineHeight);
        ZProfileManager::DrawOutputText(text, DepthColour(depth), &rect);
        if (node->m_Child)
            node->m_Child->OutputStatistic(window, depth + 1, line + 1);
    }
}
