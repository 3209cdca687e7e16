/*
 * Checks the scene-tree node from the outside: reference-counted ownership, parent links, merged
 * bounding volumes, text properties, matrix access, the Update and Render traversals, and copying.
 * Each test builds its own small tree, and a recording subclass notes the matrices and call order
 * that the traversals hand to it. A heap node starts with one reference and AddChildren takes
 * another, so a test normally releases its creation reference after attaching a node and from then
 * on uses the pointer as borrowed. The only state shared between tests is the log's error counter,
 * which is compared by difference.
 */
#include "core/ZBoundAABB.h"
#include "core/ZGeometryObject.h"
#include "core/ZLog.h"
#include "core/ZNode.h"
#include "core/ZObjectProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
// Records the calls the tree carries down to it.
struct Probe : ZNode
{
    bool renderable = false;
    uint32_t polygons = 0;
    // Borrowed and may be null. Several probes can share one list, which is how the order of calls
    // across siblings becomes visible.
    std::vector<std::string>* log = nullptr;
    std::vector<ZMatrix4> updates;
    std::vector<ZMatrix4> renders;
    // Borrowed flag set by the destructor. It has to outlive the probe, and it lets a test see the
    // deletion without touching the freed node.
    bool* destroyed = nullptr;

    Probe() = default;
    Probe(const char* name, std::vector<std::string>* order)
        : log(order)
    {
        SetName(name);
    }
    ~Probe() override
    {
        if (destroyed)
            *destroyed = true;
    }

    // Stores the matrix by value, so the record outlives the caller's pointer. A null parent is
    // recorded as a default matrix, which makes the two indistinguishable here. The base call then
    // carries the update on to the children.
    uint32_t Update(float dt, ZMatrix4* parent) override
    {
        updates.push_back(parent ? *parent : ZMatrix4());
        return ZNode::Update(dt, parent);
    }
    long Render(ZRenderDevice* device, ZMatrix4* parent) override
    {
        renders.push_back(parent ? *parent : ZMatrix4());
        // Logged before the base call, so a node's name comes ahead of those of its descendants.
        if (log)
            log->push_back(GetName());
        return ZNode::Render(device, parent);
    }
    bool IsRenderable() const override { return renderable; }
    // The base class supplies the children's total, so a probe reports its own number plus its
    // whole subtree.
    uint32_t GetPolygonCount() const override { return polygons + ZNode::GetPolygonCount(); }

    // Gives the node a box of its own.
    void SetBox(const ZVector3& min, const ZVector3& max) { SetBoundVolume(new ZBoundAABB(min, max)); }
};

ZMatrix4 Translation(float x, float y, float z)
{
    ZMatrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

// Reads the reference count without changing it: AddRef raises it by one and Release returns what
// is left after taking that one back. The object must already be held by someone, otherwise the
// Release would destroy it.
long Count(ZObject* object)
{
    object->AddRef();
    return object->Release();
}

void ExpectVector(const ZVector3& actual, const ZVector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Reads three consecutive elements of the flat 16-float matrix, starting at index first. The x, y
// and z axes start at 0, 4 and 8, and the position starts at 12.
ZVector3 Axis(ZNode& node, int first)
{
    const float* m = node.GetTransformationF();
    return ZVector3(m[first], m[first + 1], m[first + 2]);
}

ZVector3 Box(ZNode& node, bool max)
{
    // The cast gives null both for a missing volume and for one of another type. The expectation
    // records the failure and the zero vector lets the test go on without dereferencing null.
    auto* box = dynamic_cast<ZBoundAABB*>(node.GetBoundingVolume());
    EXPECT_NE(box, nullptr);
    return box ? (max ? box->CornerMax(false) : box->CornerMin(false)) : ZVector3();
}
} // namespace

TEST(ZNode, StartsAsIdentityWithNameAndOriginProperties)
{
    ZNode node;
    EXPECT_EQ(node.GetTransformationM(), ZMatrix4());
    EXPECT_EQ(node.GetParent(), nullptr);
    EXPECT_EQ(node.GetChildrenSize(), 0);
    EXPECT_EQ(node.GetBoundingVolume(), nullptr);
    EXPECT_EQ(node.GetPolygonCount(), 0u);
    EXPECT_FALSE(node.IsMap());
    EXPECT_FALSE(node.IsAnimMesh());
    ASSERT_EQ(node.GetPropertiesCount(), 2);
    EXPECT_STREQ(node.GetProperty(0)->GetName(), "Object name");
    EXPECT_STREQ(node.GetProperty(1)->GetName(), "Origin");
    EXPECT_EQ(node.GetProperty(1)->GetPropertyType(), 8u);
    // Property lookup by name respects case: "Origin" exists, "origin" does not.
    EXPECT_EQ(node.GetProperty("origin"), nullptr);

    // The property and the matrix share storage. Writing the text moves the node, with y showing
    // up in matrix element 13, and SetPosition below changes the text that is read back.
    node.SetProperty("Origin", "1 2 3");
    ExpectVector(node.GetPosition(), ZVector3(1, 2, 3));
    EXPECT_EQ(node.GetTransformationF()[13], 2.0f);
    node.SetPosition(ZVector3(4, 5, 6));
    EXPECT_EQ(node.GetPropertyValueAsString("Origin"), "4.000000 5.000000 6.000000");
    // Holds only because GetPosition returns a reference into the node and not a copy.
    EXPECT_EQ(node.GetPositionAddr(), &node.GetPosition());

    ZGeometryObject geometry;
    EXPECT_EQ(geometry.GetPropertiesCount(), 2);
}

TEST(ZNode, AddChildrenTakesAReferenceAndReparentsTheSubtree)
{
    ZNode root;
    auto* child = new ZNode();
    auto* grandchild = new ZNode();
    EXPECT_TRUE(child->AddChildren(grandchild));
    EXPECT_EQ(grandchild->GetParent(), child);
    EXPECT_EQ(Count(grandchild), 2);
    grandchild->Release();

    EXPECT_TRUE(root.AddChildren(child));
    EXPECT_EQ(Count(child), 2);
    child->Release(); // the root's reference remains
    EXPECT_EQ(child->GetParent(), &root);
    EXPECT_EQ(grandchild->GetParent(), &root); // every descendant points at the adopting node
    EXPECT_EQ(root.GetChildrenSize(), 1);
    EXPECT_EQ(root.GetChild(0), child);
    EXPECT_EQ(root.GetChild(1), nullptr);
    // Adding null counts as success but appends no entry.
    EXPECT_TRUE(root.AddChildren(nullptr));
    EXPECT_EQ(root.GetChildrenSize(), 1);

    // A node cannot become its own ancestor.
    EXPECT_FALSE(grandchild->AddChildren(&root));
    EXPECT_FALSE(root.AddChildren(&root));
    EXPECT_EQ(grandchild->GetChildrenSize(), 0);
}

TEST(ZNode, GetChildByIdSearchesDepthFirst)
{
    ZNode root;
    root.SetObjID(1);
    ZNode* a = new ZNode();
    ZNode* b = new ZNode();
    ZNode* a1 = new ZNode();
    a->SetObjID(2);
    b->SetObjID(3);
    a1->SetObjID(3); // found before b: a's subtree comes first
    a->AddChildren(a1);
    a1->Release();
    root.AddChildren(a);
    root.AddChildren(b);
    a->Release();
    b->Release();
    // The unsigned suffix selects the search by object id, whereas a plain int selects the child
    // index. The search includes the node it starts from, so id 1 finds the root itself.
    EXPECT_EQ(root.GetChild(1u), &root);
    EXPECT_EQ(root.GetChild(2u), a);
    EXPECT_EQ(root.GetChild(3u), a1);
    EXPECT_EQ(root.GetChild(4u), nullptr);
}

TEST(ZNode, RemovingChildrenReleasesThem)
{
    bool firstGone = false;
    bool secondGone = false;
    ZNode root;
    auto* first = new Probe();
    auto* second = new Probe();
    first->destroyed = &firstGone;
    second->destroyed = &secondGone;
    root.AddChildren(first);
    root.AddChildren(second);
    root.AddChildren(second); // twice: two references
    first->Release();
    second->Release();

    // The list has three entries, so 3 is one past the end. Both bad indices leave the list as it
    // is.
    root.RemChildren(3); // not an index
    root.RemChildren(-1);
    EXPECT_EQ(root.GetChildrenSize(), 3);
    // Keeps first alive through its removal. Its count goes 1 to 2 here and back to 1 when the
    // root lets go; without this the parent check below would read a deleted node.
    first->AddRef();
    root.RemChildren(0);
    EXPECT_EQ(root.GetChildrenSize(), 2);
    EXPECT_EQ(root.GetChild(0), second);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(first->GetParent(), nullptr); // no longer points at the root
    EXPECT_EQ(first->Release(), 0);
    EXPECT_TRUE(firstGone);

    root.RemChildren(second); // every entry that is it
    EXPECT_EQ(root.GetChildrenSize(), 0);
    EXPECT_TRUE(secondGone);
}

TEST(ZNode, DestroyingANodeReleasesItsChildren)
{
    bool kept = false;
    bool dropped = false;
    auto* shared = new Probe();
    auto* owned = new Probe();
    shared->destroyed = &kept;
    owned->destroyed = &dropped;
    {
        // The root lives only in this block. At its end owned loses its last reference and dies,
        // while shared still has its creation reference. The parent pointer of shared must be
        // cleared then, or it would point at a destroyed stack object.
        ZNode root;
        root.AddChildren(shared);
        root.AddChildren(owned);
        owned->Release();
    }
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(kept);
    EXPECT_EQ(shared->GetParent(), nullptr);
    EXPECT_EQ(shared->Release(), 0);
}

TEST(ZNode, ChildVolumesAreMergedIntoTheParent)
{
    ZNode root;
    auto* a = new Probe();
    auto* b = new Probe();
    auto* none = new Probe();
    a->SetBox(ZVector3(-1, 0, 0), ZVector3(1, 2, 1));
    b->SetBox(ZVector3(0, -3, 0), ZVector3(4, 0, 0));

    root.AddChildren(none); // no volume: nothing to merge
    EXPECT_EQ(root.GetBoundingVolume(), nullptr);
    root.AddChildren(a);
    ASSERT_NE(root.GetBoundingVolume(), nullptr);
    EXPECT_NE(root.GetBoundingVolume(), a->GetBoundingVolume()); // a copy of its own
    ExpectVector(Box(root, false), ZVector3(-1, 0, 0));
    ExpectVector(Box(root, true), ZVector3(1, 2, 1));
    // The merge takes the smaller minimum and larger maximum per axis: x spans min(-1, 0) to
    // max(1, 4), y spans min(0, -3) to max(2, 0). No child has been moved, so these numbers say
    // nothing about how a child's position would count.
    root.AddChildren(b);
    ExpectVector(Box(root, false), ZVector3(-1, -3, 0));
    ExpectVector(Box(root, true), ZVector3(4, 2, 1));
    for (ZNode* n : {static_cast<ZNode*>(a), static_cast<ZNode*>(b), static_cast<ZNode*>(none)})
        n->Release();

    // CopyBoundVolume assigns into the existing box.
    Probe target;
    target.SetBox(ZVector3(), ZVector3(1, 1, 1));
    target.CopyBoundVolume(root.GetBoundingVolume());
    ExpectVector(Box(target, true), ZVector3(4, 2, 1));
    ZNode bare;
    bare.CopyBoundVolume(root.GetBoundingVolume()); // nothing to assign into
    EXPECT_EQ(bare.GetBoundingVolume(), nullptr);
}

TEST(ZNode, ChildrenListAsACollectionProperty)
{
    struct Group : ZNode
    {
        // Registers the address of the live child list, so the property and the tree see the same
        // vector. The low part of the type, 21, is the class id the test gives to the child.
        Group() { RegisterProperty("Children", ZTCLSID_COLLECTION | 21, &GetChildren()); }
    };
    Group group;
    auto* child = new Probe();
    child->SetBox(ZVector3(0, 0, 0), ZVector3(2, 2, 2));
    child->SetName("Emitter");
    child->SetClassID(21);
    group.GetChildren().push_back(child); // the list's reference
    // Pushing into the list directly bypasses AddChildren, so the child has no parent and its box
    // is not merged until this notification does both.
    group.PropertyChanged(group.GetProperty("Children"));
    EXPECT_EQ(child->GetParent(), &group);
    ExpectVector(Box(group, true), ZVector3(2, 2, 2));
    EXPECT_EQ(group.GetPropertyValueAsString("Children"), "Emitter");
    group.PropertyChanged(group.GetProperty("Origin")); // another property: nothing
    EXPECT_EQ(group.CollectionSize("Children"), 1);
}

TEST(ZNode, AChildrenListNamingTheNodeOrItsAncestorLosesThatEntry)
{
    struct Group : ZNode
    {
        Group() { RegisterProperty("Children", ZTCLSID_COLLECTION | 21, &GetChildren()); }
    };
    auto* outer = new Group();
    auto* inner = new Group();
    outer->AddChildren(inner);
    inner->Release(); // outer's reference remains

    // Every list entry must own a reference, because dropping the entry releases one. The extra
    // AddRef here and the one on outer pay for the two entries that will be refused.
    inner->AddRef();
    inner->GetChildren().push_back(inner); // itself
    outer->AddRef();
    inner->GetChildren().push_back(outer); // its parent
    auto* leaf = new Probe();
    inner->GetChildren().push_back(leaf);
    // The counter is global to the log, so only the increase is compared: one error for each of
    // the two refused entries.
    const uint32_t errors = ZLog::ErrorCount();
    inner->PropertyChanged(inner->GetProperty("Children"));

    ASSERT_EQ(inner->GetChildrenSize(), 1);
    EXPECT_EQ(inner->GetChild(0), leaf);
    EXPECT_EQ(leaf->GetParent(), inner);
    EXPECT_EQ(ZLog::ErrorCount(), errors + 2);
    EXPECT_EQ(outer->Release(), 0); // every reference the list took was given back: the tree goes with it
}

TEST(ZNode, PositionAndMatrixAccess)
{
    ZNode node;
    // Each element holds its own index, so a value read back names its slot: position is 12 to 14
    // and orientation, the z axis, is 8 to 10.
    float elements[16];
    for (int i = 0; i < 16; ++i)
        elements[i] = static_cast<float>(i);
    EXPECT_EQ(node.SetTransformation(elements), 0);
    EXPECT_EQ(node.GetTransformationF()[7], 7.0f);
    ExpectVector(node.GetPosition(), ZVector3(12, 13, 14));
    ExpectVector(node.GetOrientation(), ZVector3(8, 9, 10));
    EXPECT_EQ(node.SetTransformation(ZMatrix4()), 0);
    EXPECT_EQ(node.GetTransformationM(), ZMatrix4());
    node.SetMatrix(Translation(1, 2, 3));
    ExpectVector(node.GetPosition(), ZVector3(1, 2, 3));
    // A null element pointer gives a non-zero result and leaves the matrix untouched, as the
    // unchanged position shows.
    EXPECT_NE(node.SetTransformation(static_cast<const float*>(nullptr)), 0);
    ExpectVector(node.GetPosition(), ZVector3(1, 2, 3));
}

TEST(ZNode, MoveAndRotateActInTheNodesFrame)
{
    ZNode node;
    node.SetPosition(ZVector3(1, 0, 0));
    // A quarter turn about z takes the x axis from (1, 0, 0) to (0, 1, 0) and leaves the position
    // alone. The move by 2 along x therefore adds (0, 2, 0), giving (1, 2, 0); in the parent's
    // frame it would have given (3, 0, 0).
    node.Rotate(ZVector3(0, 0, static_cast<float>(M_PI / 2)));
    ExpectVector(Axis(node, 0), ZVector3(0, 1, 0));
    ExpectVector(node.GetPosition(), ZVector3(1, 0, 0));
    node.Move(ZVector3(2, 0, 0)); // along the turned x axis
    ExpectVector(node.GetPosition(), ZVector3(1, 2, 0));
}

TEST(ZNode, SetOrientationBuildsAnOrthonormalFrame)
{
    struct Case
    {
        ZVector3 direction;
        ZVector3 x;
        ZVector3 y;
        ZVector3 z;
    };
    // The direction becomes the z axis at unit length, so (0, 0, 5) gives (0, 0, 1). The expected
    // x is (0, 1, 0) cross z: for z = (1, 0, 0) that is (0, 0, -1).
    const Case cases[] = {
        {ZVector3(0, 0, 5), ZVector3(1, 0, 0), ZVector3(0, 1, 0), ZVector3(0, 0, 1)},
        {ZVector3(3, 0, 0), ZVector3(0, 0, -1), ZVector3(0, 1, 0), ZVector3(1, 0, 0)},
        {ZVector3(0, 0, -1), ZVector3(-1, 0, 0), ZVector3(0, 1, 0), ZVector3(0, 0, -1)},
    };
    for (const Case& c : cases) {
        ZNode node;
        node.SetMatrix(Translation(7, 8, 9));
        // Element 3 belongs to no axis and not to the position. The odd value shows that building
        // the frame leaves it alone.
        node.GetTransformationF()[3] = 0.5f;
        // The position argument refers to the node's own matrix, so SetPO must still end up with
        // (7, 8, 9) while rewriting that same matrix.
        node.SetPO(node.GetPosition(), c.direction);
        ExpectVector(Axis(node, 0), c.x);
        ExpectVector(Axis(node, 4), c.y);
        ExpectVector(Axis(node, 8), c.z);
        ExpectVector(node.GetPosition(), ZVector3(7, 8, 9));
        EXPECT_EQ(node.GetTransformationF()[3], 0.5f);
    }
    ZNode node;
    node.SetPO(ZVector3(1, 2, 3), ZVector3(0, 0, 1));
    ExpectVector(node.GetPosition(), ZVector3(1, 2, 3));
}

TEST(ZNode, SetLookAtPointsTheXAxisAtTheTarget)
{
    struct Case
    {
        ZVector3 target;
        ZVector3 x;
        ZVector3 y;
        ZVector3 z;
    };
    // The node stands at (1, 1, 1), so the offsets to the targets are (0, 0, 4), (-4, 0, 0) and
    // (0, 8, 0). Here x is the aimed axis, not z as with SetPO, and the expected z is y cross x,
    // the opposite handedness to the SetPO frames.
    const Case cases[] = {
        {ZVector3(1, 1, 5), ZVector3(0, 0, 1), ZVector3(0, 1, 0), ZVector3(1, 0, 0)},
        {ZVector3(-3, 1, 1), ZVector3(-1, 0, 0), ZVector3(0, 1, 0), ZVector3(0, 0, 1)},
        // Straight above: the direction becomes (0, 0, 1).
        {ZVector3(1, 9, 1), ZVector3(0, 0, 1), ZVector3(0, 1, 0), ZVector3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        ZNode node;
        node.SetPosition(ZVector3(1, 1, 1));
        node.SetLookAt(c.target);
        ExpectVector(Axis(node, 0), c.x);
        ExpectVector(Axis(node, 4), c.y);
        ExpectVector(Axis(node, 8), c.z);
        ExpectVector(node.GetPosition(), ZVector3(1, 1, 1));
    }
}

TEST(ZNode, UpdateCarriesTheCombinedMatrixAndRunsTimers)
{
    ZNode root;
    root.SetMatrix(Translation(1, 0, 0));
    auto* child = new Probe();
    child->SetMatrix(Translation(0, 2, 0));
    auto* grandchild = new Probe();
    child->AddChildren(grandchild);
    root.AddChildren(child);
    child->Release();
    grandchild->Release();

    ZMatrix4 parent = Translation(0, 0, 3);
    EXPECT_EQ(root.Update(0.5f, &parent), 0u);
    ASSERT_EQ(child->updates.size(), 1u);
    // A node receives the combined matrix of everything above it, without its own transformation.
    // The child thus sees parent times root, and only the grandchild sees the child's (0, 2, 0)
    // added, giving (1, 2, 3).
    EXPECT_EQ(child->updates[0], parent * Translation(1, 0, 0));
    ASSERT_EQ(grandchild->updates.size(), 1u);
    ExpectVector(grandchild->updates[0].GetTranslateVector(), ZVector3(1, 2, 3));
    root.Update(0.5f, nullptr);
    EXPECT_EQ(child->updates[1], Translation(1, 0, 0));

    // Flag 2 runs the object timer, flag 8 the node timer (which otherwise falls back to 0).
    root.FlagEnable(0x2 | 0x8);
    root.Update(0.25f, nullptr);
    root.Update(0.25f, nullptr);
    // Two steps of 0.25 make 0.5. The two earlier updates of 0.5 ran with the flags off and left
    // no time behind.
    EXPECT_FLOAT_EQ(root.GetObjectTimer(), 0.5f);
    EXPECT_FLOAT_EQ(root.GetNodeTimer(), 0.5f);
    root.FlagDisable(0x8);
    root.Update(0.25f, nullptr);
    EXPECT_FLOAT_EQ(root.GetObjectTimer(), 0.75f);
    EXPECT_EQ(root.GetNodeTimer(), 0.0f);
}

TEST(ZNode, RenderOrder)
{
    std::vector<std::string> order;
    ZNode root;
    root.SetMatrix(Translation(1, 0, 0));
    const char* names[] = {"a", "b", "c", "d"};
    // Renderable and other children alternate, so list order and renderable-first order cannot be
    // mistaken for each other.
    const bool renderable[] = {false, true, false, true};
    std::vector<Probe*> children;
    for (int i = 0; i < 4; ++i) {
        auto* child = new Probe(names[i], &order);
        child->renderable = renderable[i];
        root.AddChildren(child);
        child->Release();
        children.push_back(child);
    }

    // Without a parent matrix: list order, with the node's own transformation.
    EXPECT_EQ(root.Render(nullptr, nullptr), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(children[0]->renders[0], Translation(1, 0, 0));

    // With one: the renderable children first, then the others, with the combined matrix.
    order.clear();
    ZMatrix4 parent = Translation(0, 1, 0);
    root.Render(nullptr, &parent);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c"}));
    ExpectVector(children[2]->renders[1].GetTranslateVector(), ZVector3(1, 1, 0));
}

TEST(ZNode, PolygonCountSumsTheChildren)
{
    ZNode root;
    auto* a = new Probe();
    auto* b = new Probe();
    auto* b1 = new Probe();
    a->polygons = 10;
    b->polygons = 5;
    b1->polygons = 7;
    b->AddChildren(b1);
    root.AddChildren(a);
    root.AddChildren(b);
    for (ZNode* n : {static_cast<ZNode*>(a), static_cast<ZNode*>(b), static_cast<ZNode*>(b1)})
        n->Release();
    // 10 from a, plus 12 from b, which is its own 5 and 7 from b1. The plain root adds nothing of
    // its own.
    EXPECT_EQ(root.GetPolygonCount(), 22u);
}

TEST(ZNode, AssignmentCopiesPropertiesOnly)
{
    ZGeometryObject source;
    source.SetPosition(ZVector3(1, 2, 3));
    // Changes a matrix element that no property covers. The target keeps 1 there, which shows that
    // assignment goes through the properties and does not copy the matrix.
    source.GetTransformationF()[0] = 2.0f;
    auto* child = new ZNode();
    source.AddChildren(child);
    child->Release();

    ZGeometryObject target;
    target.operator=(source);
    ExpectVector(target.GetPosition(), ZVector3(1, 2, 3)); // through the "Origin" property
    EXPECT_EQ(target.GetTransformationF()[0], 1.0f);
    EXPECT_EQ(target.GetChildrenSize(), 0);

    ZNode plain;
    plain.operator=(static_cast<ZNode&>(source));
    ExpectVector(plain.GetPosition(), ZVector3(1, 2, 3));
}

TEST(ZNode, CopyConstructorOwnsWhatItHolds)
{
    auto* source = new Probe();
    source->SetBox(ZVector3(), ZVector3(1, 1, 1));
    source->SetPosition(ZVector3(4, 5, 6));
    auto* child = new ZNode();
    source->AddChildren(child);
    child->Release();
    {
        // The copy shares the child by taking a second reference but has a bounding volume of its
        // own. When the block ends it must give back just that one reference, bringing the child's
        // count from 2 to 1.
        ZNode copy(*source);
        EXPECT_EQ(copy.GetChildrenSize(), 1);
        EXPECT_EQ(Count(child), 2);
        EXPECT_NE(copy.GetBoundingVolume(), source->GetBoundingVolume());
        ExpectVector(copy.GetPosition(), ZVector3(4, 5, 6));
        // The copy's own "Origin" points at its own matrix.
        copy.SetProperty("Origin", "0 0 0");
        ExpectVector(source->GetPosition(), ZVector3(4, 5, 6));
    }
    EXPECT_EQ(Count(child), 1);
    EXPECT_EQ(source->Release(), 0);
}
