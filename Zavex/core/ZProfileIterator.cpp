/*
 * Moves a cursor over the profile tree along the nodes' own links, without copying or owning
 * nodes. First and Next walk one level, while EnterChild and EnterParent change level and restart
 * the walk there. The getters dereference their node unchecked, so test IsDone before reading the
 * current child.
 */
#include "core/ZProfileIterator.h"

#include "core/ZProfileNode.h"

ZProfileIterator::ZProfileIterator(ZProfileNode* start)
    : m_CurrentParent(start)
    , m_CurrentChild(start ? start->GetChild() : nullptr)
{}

void ZProfileIterator::First()
{
    m_CurrentChild = m_CurrentParent ? m_CurrentParent->GetChild() : nullptr;
}

void ZProfileIterator::Next()
{
    if (m_CurrentChild)
        m_CurrentChild = m_CurrentChild->GetSibling();
}

void ZProfileIterator::EnterChild(long index)
{
    m_CurrentChild = m_CurrentParent ? m_CurrentParent->GetChild() : nullptr;
    // With children A, B and C, index 2 takes two steps and stops at C. A negative index takes
    // none and enters A.
    while (m_CurrentChild && index-- > 0)
        m_CurrentChild = m_CurrentChild->GetSibling();
    if (m_CurrentChild) {
        m_CurrentParent = m_CurrentChild;
        m_CurrentChild = m_CurrentParent->GetChild();
    }
}

void ZProfileIterator::EnterParent()
{
    // The walk restarts at the first child, not at the one just left, so a depth-first caller must
    // remember its own position.
    if (m_CurrentParent && m_CurrentParent->GetParent())
        m_CurrentParent = m_CurrentParent->GetParent();
    First();
}

const char* ZProfileIterator::GetCurrentName() const
{
    return m_CurrentChild->GetName();
}

long ZProfileIterator::GetCurrentTotalCalls() const
{
    return m_CurrentChild->GetTotalCalls();
}

float ZProfileIterator::GetCurrentTotalTime() const
{
    return m_CurrentChild->GetTotalTime();
}

const char* ZProfileIterator::GetCurrentParentName() const
{
    return m_CurrentParent->GetName();
}

long ZProfileIterator::GetCurrentParentTotalCalls() const
{
    return m_CurrentParent->GetTotalCalls();
}

float ZProfileIterator::GetCurrentParentTotalTime() const
{
    return m_CurrentParent->GetTotalTime();
}
