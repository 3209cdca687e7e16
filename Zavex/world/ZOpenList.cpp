#include "world/ZOpenList.h"

#include "world/ZPathFinder.h"

#include <cassert>
#include <new>

ZOpenList::ZOpenList(ZPathFinder* owner) : m_Owner(owner) {}

ZOpenList::~ZOpenList()
{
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

int ZOpenList::InsertAt(ZOpenNode* parent, ZOpenNode*& link, uint32_t key, bool replace)
{
    if (!link) {
        ZOpenNode* node = NewNode();
        if (!node)
            return OutOfNodes;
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

int ZOpenList::TakePredecessor(ZOpenNode* target, ZOpenNode*& link)
{
    ZOpenNode* node = link;
    if (node->right) {
        const int result = TakePredecessor(target, node->right);
        return result == HeightChanged ? ShrinkRight(link) : result;
    }
    target->SetKey(node->Key());
    ZOpenNode* child = node->left;
    if (child)
        child->parent = node->parent;
    link = child;
    FreeNode(node);
    return HeightChanged;
}

int ZOpenList::TakeSuccessor(ZOpenNode* target, ZOpenNode*& link)
{
    ZOpenNode* node = link;
    if (node->left) {
        const int result = TakeSuccessor(target, node->left);
        return result == HeightChanged ? ShrinkLeft(link) : result;
    }
    target->SetKey(node->Key());
    ZOpenNode* child = node->right;
    if (child)
        child->parent = node->parent;
    link = child;
    FreeNode(node);
    return HeightChanged;
}

void ZOpenList::RotateLeft(ZOpenNode*& link)
{
    ZOpenNode* node = link;
    ZOpenNode* right = node->right;
    node->right = right->left;
    if (right->left)
        right->left->parent = node;
    right->left = node;
    right->parent = node->parent;
    node->parent = right;
    link = right;
}

void ZOpenList::RotateRight(ZOpenNode*& link)
{
    ZOpenNode* node = link;
    ZOpenNode* left = node->left;
    node->left = left->right;
    if (left->right)
        left->right->parent = node;
    left->right = node;
    left->parent = node->parent;
    node->parent = left;
    link = left;
}

namespace {

// Balances of the two lower nodes after a double rotation, from the former grandchild's balance.
void SetDoubleRotationBalances(ZOpenNode* newLeft, ZOpenNode* newRight, uint32_t grandchildBalance)
{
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

int ZOpenList::GrowLeft(ZOpenNode*& link)
{
    ZOpenNode* node = link;
    switch (node->Balance()) {
    case ZOpenNode::RightHigh:
        node->SetBalance(ZOpenNode::Balanced);
        return Done;
    case ZOpenNode::Balanced:
        node->SetBalance(ZOpenNode::LeftHigh);
        return HeightChanged;
    default:
        break;
    }
    ZOpenNode* left = node->left;
    if (left->Balance() != ZOpenNode::RightHigh) {
        RotateRight(link);
        node->SetBalance(ZOpenNode::Balanced);
        left->SetBalance(ZOpenNode::Balanced);
        return Done;
    }
    ZOpenNode* grandchild = left->right;
    const uint32_t balance = grandchild->Balance();
    RotateLeft(node->left);
    RotateRight(link);
    SetDoubleRotationBalances(left, node, balance);
    grandchild->SetBalance(ZOpenNode::Balanced);
    return Done;
}

int ZOpenList::GrowRight(ZOpenNode*& link)
{
    ZOpenNode* node = link;
    switch (node->Balance()) {
    case ZOpenNode::LeftHigh:
        node->SetBalance(ZOpenNode::Balanced);
        return Done;
    case ZOpenNode::Balanced:
        node->SetBalance(ZOpenNode::RightHigh);
        return HeightChanged;
    default:
        break;
    }
    ZOpenNode* right = node->right;
    if (right->Balance() != ZOpenNode::LeftHigh) {
        RotateLeft(link);
        node->SetBalance(ZOpenNode::Balanced);
        right->SetBalance(ZOpenNode::Balanced);
        return Done;
    }
    ZOpenNode* grandchild = right->left;
    const uint32_t balance = grandchild->Balance();
    RotateRight(node->right);
    RotateLeft(link);
    SetDoubleRotationBalances(node, right, balance);
    grandchild->SetBalance(ZOpenNode::Balanced);
    return Done;
}

int ZOpenList::ShrinkLeft(ZOpenNode*& link)
{
    ZOpenNode* node = link;
    switch (node->Balance()) {
    case ZOpenNode::LeftHigh:
        node->SetBalance(ZOpenNode::Balanced);
        return HeightChanged;
    case ZOpenNode::Balanced:
        node->SetBalance(ZOpenNode::RightHigh);
        return Done;
    default:
        break;
    }
    ZOpenNode* right = node->right;
    switch (right->Balance()) {
    case ZOpenNode::Balanced:
        RotateLeft(link);
        node->SetBalance(ZOpenNode::RightHigh);
        right->SetBalance(ZOpenNode::LeftHigh);
        return Done;
    case ZOpenNode::RightHigh:
        RotateLeft(link);
        node->SetBalance(ZOpenNode::Balanced);
        right->SetBalance(ZOpenNode::Balanced);
        return HeightChanged;
    default:
        break;
    }
    ZOpenNode* grandchild = right->left;
    const uint32_t balance = grandchild->Balance();
    RotateRight(node->right);
    RotateLeft(link);
    SetDoubleRotationBalances(node, right, balance);
    grandchild->SetBalance(ZOpenNode::Balanced);
    return HeightChanged;
}

int ZOpenList::ShrinkRight(ZOpenNode*& link)
{
    ZOpenNode* node = link;
    switch (node->Balance()) {
    case ZOpenNode::RightHigh:
        node->SetBalance(ZOpenNode::Balanced);
        return HeightChanged;
    case ZOpenNode::Balanced:
        node->SetBalance(ZOpenNode::LeftHigh);
        return Done;
    default:
        break;
    }
    ZOpenNode* left = node->left;
    switch (left->Balance()) {
    case ZOpenNode::Balanced:
        RotateRight(link);
        node->SetBalance(ZOpenNode::LeftHigh);
        left->SetBalance(ZOpenNode::RightHigh);
        return Done;
    case ZOpenNode::LeftHigh:
        RotateRight(link);
        node->SetBalance(ZOpenNode::Balanced);
        left->SetBalance(ZOpenNode::Balanced);
        return HeightChanged;
    default:
        break;
    }
    ZOpenNode* grandchild = left->right;
    const uint32_t balance = grandchild->Balance();
    RotateLeft(node->left);
    RotateRight(link);
    SetDoubleRotationBalances(left, node, balance);
    grandchild->SetBalance(ZOpenNode::Balanced);
    return HeightChanged;
}
