#pragma once
// ZProfileNode: one entry of the profiler's call tree: a block name under one parent, with its number of
// calls and the time spent in it (seconds, measured on the profiler's counter, see ZProfileManager).
//
// Names are the callers' static texts and are compared by address, never by content: two equal texts at
// different addresses make two nodes. A node owns its first child and its next sibling; deleting a node
// deletes its whole subtree and every later sibling. Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZRenderWindow;

class ZAVEX_API ZProfileNode
{
public:
    // name is borrowed (static text); parent is null for the root.
    ZProfileNode(const char* name, ZProfileNode* parent);
    ZProfileNode(const ZProfileNode&) = delete;
    ZProfileNode& operator=(const ZProfileNode&) = delete;
    // Deletes the first child and the next sibling.
    ~ZProfileNode();

    // The child whose name pointer is name; a new child is made and put at the front of the children when
    // there is none. Null only when a new node cannot be allocated. Borrowed.
    ZProfileNode* GetSubNode(const char* name);
    // Calls and time 0 for this node, its subtree and its later siblings.
    void Reset();
    // One more call; the outermost call of a recursion starts the clock.
    void Call();
    // Ends one call; when the outermost call ends, its time is added. True when the recursion has ended
    // (the caller may leave the node).
    bool Return();
    // Draws this node as one text line at the given tree depth, then its subtree and its later siblings.
    // line 0 (the root's call) restarts the line count of the output.
    void OutputStatistic(ZRenderWindow* window, long depth, long line);

    const char* GetName() const { return m_Name; }
    long GetTotalCalls() const { return m_TotalCalls; }
    float GetTotalTime() const { return m_TotalTime; }
    ZProfileNode* GetParent() const { return m_Parent; }   // borrowed
    ZProfileNode* GetChild() const { return m_Child; }     // borrowed
    ZProfileNode* GetSibling() const { return m_Sibling; } // borrowed

    // The text line of the node: the average milliseconds per call (truncated) and the name. At most
    // size - 1 characters are written.
    void FormatLine(char* text, int size) const;
    // The text colour (0xAARRGGBB) of a tree depth; depths past the table take its last colour.
    static uint32_t DepthColour(long depth);

protected:
    const char* m_Name;
    long m_TotalCalls;
    float m_TotalTime;
    int64_t m_StartTime;
    long m_RecursionCounter;
    ZProfileNode* m_Parent;
    ZProfileNode* m_Child;
    ZProfileNode* m_Sibling;
};
