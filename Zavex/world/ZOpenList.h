#pragma once
// ZOpenList: an open list for the grid path finder, an AVL tree of grid cells ordered by the finder's
// CmpCost (f = g + heuristic, ties by x, then y). The finder's own searches keep their open cells in a heap
// of the same total order, so either pops the cells in the same sequence. Keys are cells packed as (y << 16) + x, which
// fits 30 bits for grids up to 512 x 512. The order reads the cells' current g from the finder, so the finder removes a
// key before it changes that cell's g and inserts it again afterwards.
//
// Tree nodes are recycled through a free list and only given back to the heap when the list is destroyed:
// once the list has reached its largest size, searches no longer allocate.
#include "ZExport.h"

#include <cstdint>

class ZPathFinder;

// One tree node. keyBalance: bits 0-29 the key, bits 30-31 the balance (Balanced, LeftHigh, RightHigh).
// A node on the free list is chained through `right`.
struct ZOpenNode
{
    static constexpr uint32_t KeyMask = 0x3FFFFFFFu;
    static constexpr int BalanceShift = 30;
    enum : uint32_t
    {
        Balanced = 0,
        LeftHigh = 1,
        RightHigh = 2
    };

    uint32_t Key() const { return keyBalance & KeyMask; }
    uint32_t Balance() const { return keyBalance >> BalanceShift; }
    void SetKey(uint32_t key) { keyBalance = (keyBalance & ~KeyMask) | (key & KeyMask); }
    void SetBalance(uint32_t balance) { keyBalance = (keyBalance & KeyMask) | (balance << BalanceShift); }

    uint32_t keyBalance = 0;
    ZOpenNode* left = nullptr;
    ZOpenNode* right = nullptr;
    ZOpenNode* parent = nullptr;
};

class ZAVEX_API ZOpenList
{
public:
    // Insert results.
    enum : int
    {
        Present = 0,
        Inserted = 1,
        NoMemory = 3
    };

    // An empty list ordered by owner's CmpCost (borrowed; must outlive the list's use).
    explicit ZOpenList(ZPathFinder* owner);
    virtual ~ZOpenList();
    ZOpenList(const ZOpenList&) = delete;
    ZOpenList& operator=(const ZOpenList&) = delete;

    // 1 inserted, 0 a key comparing equal is already present (nothing changes), 3 no node could be allocated.
    int Insert(uint32_t key);
    // 1 removed, 0 no key compares equal.
    int Remove(uint32_t key);
    // The smallest key and 1; key 0 and 0 when the list is empty.
    int First(uint32_t& key) const;
    uint32_t Count() const { return m_Count; }
    // Moves every node to the free list; the list is then empty.
    void Reset();

    // Read access for tests and tools: the tree, and how many nodes were ever taken from the heap.
    const ZOpenNode* GetRoot() const { return m_Root; }
    uint32_t GetAllocatedNodes() const { return m_Allocated; }

private:
    // Results of the recursive operations: 0 nothing changed, 1 done and the subtree kept its height,
    // 2 done and the subtree grew (insert) or shrank (remove), 3 no memory.
    enum : int
    {
        Unchanged = 0,
        Done = 1,
        HeightChanged = 2,
        OutOfNodes = 3
    };

    int InsertAt(ZOpenNode* parent, ZOpenNode*& link, uint32_t key, bool replace);
    int RemoveAt(ZOpenNode*& link, uint32_t key);
    int GrowLeft(ZOpenNode*& link);
    int GrowRight(ZOpenNode*& link);
    int ShrinkLeft(ZOpenNode*& link);
    int ShrinkRight(ZOpenNode*& link);
    void RotateLeft(ZOpenNode*& link);
    void RotateRight(ZOpenNode*& link);
    int TakePredecessor(ZOpenNode* target, ZOpenNode*& link);
    int TakeSuccessor(ZOpenNode* target, ZOpenNode*& link);
    // Each pair above is one routine for a side (0 left, 1 right): Grow and Shrink rebalance after that
    // side's subtree changed height, Rotate moves the node down on that side, TakeExtreme takes the key
    // at the far end of that side.
    int Grow(ZOpenNode*& link, int side);
    int Shrink(ZOpenNode*& link, int side);
    void Rotate(ZOpenNode*& link, int side);
    int TakeExtreme(ZOpenNode* target, ZOpenNode*& link, int side);
    void FreeTree(ZOpenNode* node);
    int Compare(uint32_t a, uint32_t b) const;
    ZOpenNode* NewNode();
    void FreeNode(ZOpenNode* node);

    ZOpenNode* m_Root = nullptr;
    uint32_t m_Count = 0;
    ZPathFinder* m_Owner = nullptr;
    ZOpenNode* m_Free = nullptr;
    uint32_t m_Allocated = 0;
};
