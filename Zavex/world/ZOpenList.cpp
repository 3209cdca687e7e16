/*
 * Keeps grid cells in a height-balanced binary tree ordered by the finder's cost comparison.
 * Insert and Remove walk down recursively through references to the child pointers and report on
 * the way back whether the subtree changed height. Grow and Shrink use that report to fix balances
 * and rotate, and the walk stops rebalancing as soon as a subtree keeps its height. Nodes are
 * taken from the free list first, and removed ones go back there.
 */
#include "world/ZOpenList.h"

#include "world/ZPathFinder.h"

#include <cassert>
#include <new>

ZOpenList::ZOpenList(ZPathFinder* owner)
    : m_Owner(owner)
{}

ZOpenList::~ZOpenList()
{
    // FreeTree moves the nodes to the free list, so the loop below deletes tree nodes and recycled
    // nodes alike.
    FreeTree(m_Root);
    m_Root = nullptr;
    while (m_Free) {
        ZOpenNode* next = m_Free->right;
        delete m_Free;
        m_Free = next;
    }
}

int ZOpenList::Compare(uint32_t a, uint32_t b) const
{
    return m_Owner->CmpCost(a, b);
}

ZOpenNode* ZOpenList::NewNode()
{
    ZOpenNode* node = m_Free;
    if (node) {
        m_Free = node->right;
        return node;
    }
    node = new (std::nothrow) ZOpenNode;
    if (node)
        ++m_Allocated;
    return node;
}

void ZOpenList::FreeNode(ZOpenNode* node)
{
    node->left = nullptr;
    node->parent = nullptr;
    node->right = m_Free;
    m_Free = node;
}

void ZOpenList::FreeTree(ZOpenNode* node)
{
    if (!node)
        return;
    // Both children go first, because FreeNode clears left and reuses right as the free-list link.
    FreeTree(node->left);
    FreeTree(node->right);
    FreeNode(node);
}

void ZOpenList::Reset()
{
    FreeTree(m_Root);
    m_Root = nullptr;
    m_Count = 0;
}

int ZOpenList::First(uint32_t& key) const
{
    const ZOpenNode* node = m_Root;
    if (!node) {
        // Key 0 is also the cell (0, 0), so a caller tells an empty list from that cell by the
        // return value.
        key = 0;
        return 0;
    }
    while (node->left)
        node = node->left;
    key = node->Key();
    return 1;
}

int ZOpenList::Insert(uint32_t key)
{
    // Done, Unchanged and OutOfNodes have the values of Inserted, Present and NoMemory.
    // HeightChanged also means inserted, so it is folded into Done before counting.
    int result = InsertAt(nullptr, m_Root, key, false);
    if (result == HeightChanged)
        result = Done;
    if (result == Done)
        ++m_Count;
    return result;
}

int ZOpenList::Remove(uint32_t key)
{
    int result = RemoveAt(m_Root, key);
    if (result == HeightChanged)
        result = Done;
    if (result == Done) {
        assert(m_Count > 0);
        --m_Count;
    }
    return result;
}

// link is the parent's own child pointer or m_Root, so hanging in a node or rotating takes effect
// in the tree directly. With replace, a key that compares equal overwrites the stored one and
// leaves the shape alone.
int ZOpenList::InsertAt(ZOpenNode* parent, ZOpenNode*& link, uint32_t key, bool replace)
{
    if (!link) {
        ZOpenNode* node = NewNode();
        if (!node)
            return OutOfNodes;
        // Masking the key also sets the two balance bits to 0, which is Balanced, as a leaf must
        // be.
        node->keyBalance = key & ZOpenNode::KeyMask;
        node->left = nullptr;
        node->right = nullptr;
        node->parent = parent;
        link = node;
        return HeightChanged;
    }
    const int order = Compare(key, link->Key());
    if (order < 0) {
        const int result = InsertAt(link, link->left, key, replace);
        return result == HeightChanged ? GrowLeft(link) : result;
    }
    if (order > 0) {
        const int result = InsertAt(link, link->right, key, replace);
        return result == HeightChanged ? GrowRight(link) : result;
    }
    if (replace) {
        link->SetKey(key);
        return Done;
    }
    return Unchanged;
}

int ZOpenList::RemoveAt(ZOpenNode*& link, uint32_t key)
{
    if (!link)
        return Unchanged;
    const int order = Compare(key, link->Key());
    if (order < 0) {
        const int result = RemoveAt(link->left, key);
        return result == HeightChanged ? ShrinkLeft(link) : result;
    }
    if (order > 0) {
        const int result = RemoveAt(link->right, key);
        return result == HeightChanged ? ShrinkRight(link) : result;
    }
    // A node with children stays and takes over the key of its neighbour in order; the node that
    // held that key is the one unlinked. So just the side the key came from can have become lower.
    ZOpenNode* node = link;
    if (node->left) {
        const int result = TakePredecessor(node, node->left);
        return result == HeightChanged ? ShrinkLeft(link) : result;
    }
    if (node->right) {
        const int result = TakeSuccessor(node, node->right);
        return result == HeightChanged ? ShrinkRight(link) : result;
    }
    link = nullptr;
    FreeNode(node);
    return HeightChanged;
}

namespace {

// The mirror-image cases are written once, for a side: Left (0) or Right (1).
constexpr int Left = 0;
constexpr int Right = 1;

// Returns the pointer field itself, so callers can relink through it or pass it on as a link.
ZOpenNode*& Child(ZOpenNode* node, int side)
{
    return side == Left ? node->left : node->right;
}

// The balance of a node whose subtree on that side is the higher one.
uint32_t HighOn(int side)
{
    return side == Left ? ZOpenNode::LeftHigh : ZOpenNode::RightHigh;
}

// Balances of the two lower nodes after a double rotation, from the former grandchild's balance.
void SetDoubleRotationBalances(ZOpenNode* newLeft, ZOpenNode* newRight, uint32_t grandchildBalance)
{
    // The grandchild's left subtree ends up under newLeft and its right one under newRight. If it
    // was LeftHigh, its right subtree was one lower, so newRight is short on its left and becomes
    // RightHigh, while newLeft is even.
    switch (grandchildBalance) {
    case ZOpenNode::LeftHigh:
        newLeft->SetBalance(ZOpenNode::Balanced);
        newRight->SetBalance(ZOpenNode::RightHigh);
        break;
    case ZOpenNode::RightHigh:
        newLeft->SetBalance(ZOpenNode::LeftHigh);
        newRight->SetBalance(ZOpenNode::Balanced);
        break;
    default:
        newLeft->SetBalance(ZOpenNode::Balanced);
        newRight->SetBalance(ZOpenNode::Balanced);
        break;
    }
}

} // namespace

int ZOpenList::TakePredecessor(ZOpenNode* target, ZOpenNode*& link)
{
    return TakeExtreme(target, link, Right);
}

int ZOpenList::TakeSuccessor(ZOpenNode* target, ZOpenNode*& link)
{
    return TakeExtreme(target, link, Left);
}

int ZOpenList::TakeExtreme(ZOpenNode* target, ZOpenNode*& link, int side)
{
    ZOpenNode* node = link;
    if (Child(node, side)) {
        const int result = TakeExtreme(target, Child(node, side), side);
        return result == HeightChanged ? Shrink(link, side) : result;
    }
    // SetKey leaves the target's balance bits alone; they belong to its place in the tree, which
    // has not changed.
    target->SetKey(node->Key());
    ZOpenNode* child = Child(node, 1 - side);
    if (child)
        child->parent = node->parent;
    link = child;
    FreeNode(node);
    return HeightChanged;
}

void ZOpenList::RotateLeft(ZOpenNode*& link)
{
    Rotate(link, Left);
}

void ZOpenList::RotateRight(ZOpenNode*& link)
{
    Rotate(link, Right);
}

void ZOpenList::Rotate(ZOpenNode*& link, int side)
{
    // The child on the other side comes up; the node goes down on this side.
    const int other = 1 - side;
    ZOpenNode* node = link;
    ZOpenNode* up = Child(node, other);
    ZOpenNode* inner = Child(up, side);
    Child(node, other) = inner;
    if (inner)
        inner->parent = node;
    Child(up, side) = node;
    // up takes over node's parent before that field is overwritten. Balances are left to the
    // caller, since they depend on why it rotates.
    up->parent = node->parent;
    node->parent = up;
    link = up;
}

int ZOpenList::GrowLeft(ZOpenNode*& link)
{
    return Grow(link, Left);
}

int ZOpenList::GrowRight(ZOpenNode*& link)
{
    return Grow(link, Right);
}

int ZOpenList::Grow(ZOpenNode*& link, int side)
{
    const int other = 1 - side;
    ZOpenNode* node = link;
    const uint32_t balance = node->Balance();
    if (balance == HighOn(other)) {
        node->SetBalance(ZOpenNode::Balanced);
        return Done;
    }
    if (balance == ZOpenNode::Balanced) {
        node->SetBalance(HighOn(side));
        return HeightChanged;
    }
    // This side was higher already and is now two levels higher. Inserting 3, 2, 1 leaves child 2
    // LeftHigh under 3, and one rotation puts 2 on top. Inserting 3, 1, 2 leaves child 1
    // RightHigh, so 2 is first rotated above 1 and then above 3.
    ZOpenNode* child = Child(node, side);
    if (child->Balance() != HighOn(other)) {
        Rotate(link, other);
        node->SetBalance(ZOpenNode::Balanced);
        child->SetBalance(ZOpenNode::Balanced);
        return Done;
    }
    ZOpenNode* grandchild = Child(child, other);
    const uint32_t grandchildBalance = grandchild->Balance();
    Rotate(Child(node, side), side);
    Rotate(link, other);
    if (side == Left)
        SetDoubleRotationBalances(child, node, grandchildBalance);
    else
        SetDoubleRotationBalances(node, child, grandchildBalance);
    grandchild->SetBalance(ZOpenNode::Balanced);
    return Done;
}

int ZOpenList::ShrinkLeft(ZOpenNode*& link)
{
    return Shrink(link, Left);
}

int ZOpenList::ShrinkRight(ZOpenNode*& link)
{
    return Shrink(link, Right);
}

int ZOpenList::Shrink(ZOpenNode*& link, int side)
{
    const int other = 1 - side;
    ZOpenNode* node = link;
    const uint32_t balance = node->Balance();
    // The higher side lost a level, so the whole subtree is one lower and the parent has to
    // rebalance too.
    if (balance == HighOn(side)) {
        node->SetBalance(ZOpenNode::Balanced);
        return HeightChanged;
    }
    if (balance == ZOpenNode::Balanced) {
        node->SetBalance(HighOn(other));
        return Done;
    }
    ZOpenNode* sibling = Child(node, other);
    const uint32_t siblingBalance = sibling->Balance();
    // With an even sibling the rotation keeps the subtree's height and the walk ends. In the two
    // cases below the subtree comes out one lower, so the walk goes on upwards.
    if (siblingBalance == ZOpenNode::Balanced) {
        Rotate(link, side);
        node->SetBalance(HighOn(other));
        sibling->SetBalance(HighOn(side));
        return Done;
    }
    if (siblingBalance == HighOn(other)) {
        Rotate(link, side);
        node->SetBalance(ZOpenNode::Balanced);
        sibling->SetBalance(ZOpenNode::Balanced);
        return HeightChanged;
    }
    ZOpenNode* grandchild = Child(sibling, side);
    const uint32_t grandchildBalance = grandchild->Balance();
    Rotate(Child(node, other), other);
    Rotate(link, side);
    if (side == Left)
        SetDoubleRotationBalances(node, sibling, grandchildBalance);
    else
        SetDoubleRotationBalances(sibling, node, grandchildBalance);
    grandchild->SetBalance(ZOpenNode::Balanced);
    return HeightChanged;
}
