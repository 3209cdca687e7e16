#pragma once
// ZProfileIterator: walks the profiler's call tree. It stands on a parent node and moves over that node's
// children (the current child, null when the walk is done); it can step into a child or back up to the
// parent's parent. Made by ZProfileManager::GetIterator and given back with ReleaseIterator.
#include "ZExport.h"

class ZProfileNode;

class ZAVEX_API ZProfileIterator
{
public:
    // Stands on start with its first child as the current child.
    explicit ZProfileIterator(ZProfileNode* start);

    // The current child becomes the parent's first child.
    void First();
    // The current child becomes its next sibling.
    void Next();
    // True when there is no current child.
    bool IsDone() const { return m_CurrentChild == nullptr; }
    // Child number index (from 0) becomes the parent and its first child the current child. An index past
    // the last child keeps the parent and leaves the walk done.
    void EnterChild(long index);
    // Moves up to the parent's parent when there is one; then the current child is the (new) parent's first
    // child.
    void EnterParent();

    // Of the current child (which must exist).
    const char* GetCurrentName() const;
    long GetCurrentTotalCalls() const;
    float GetCurrentTotalTime() const;
    // Of the parent.
    const char* GetCurrentParentName() const;
    long GetCurrentParentTotalCalls() const;
    float GetCurrentParentTotalTime() const;

    ZProfileNode* GetCurrentParent() const { return m_CurrentParent; } // borrowed
    ZProfileNode* GetCurrentChild() const { return m_CurrentChild; }   // borrowed

protected:
    ZProfileNode* m_CurrentParent;
    ZProfileNode* m_CurrentChild;
};
