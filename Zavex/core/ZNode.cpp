/*
 * Builds the scene tree: nodes hold counted references to their children, hand combined matrices
 * down through Update and Render, and adjust parent pointers as the list changes. A child enters
 * through AddChildren, or through a list written from outside and followed by PropertyChanged.
 * Both paths test Contains, because the recursive walks rely on a tree without cycles, then merge
 * a volume and run ReParent. On removal the entry leaves the list first, Disown clears the parent
 * pointers, and Release comes last, since it may destroy the child.
 */
#include "core/ZNode.h"

#include "core/ZBoundAABB.h"
#include "core/ZLog.h"
#include "core/ZObjectProperty.h"
#include "ZWinTypes.h"

#include <algorithm>
#include <cstddef>

namespace {
const ZVector3 Up(0.0f, 1.0f, 0.0f);

// A child list may hold null and objects that are not nodes; both give null here, so callers skip
// them with one test.
ZNode* AsNode(ZObject* object)
{
    return dynamic_cast<ZNode*>(object);
}

void SetAxis(ZMatrix4& matrix, int first, const ZVector3& axis)
{
    matrix.m[first] = axis.x;
    matrix.m[first + 1] = axis.y;
    matrix.m[first + 2] = axis.z;
}
} // namespace

ZNode::ZNode()
    : m_Parent(nullptr)
    , m_BoundVolume(nullptr)
    , m_NodeTimer(0.0f)
{
    // The property points straight into the matrix, so writing "Origin" moves the node without a
    // SetPosition call.
    RegisterProperty("Origin", 8, &m_Transformation.m[12]);
}

ZNode::ZNode(const ZNode& other)
    : ZObject(other)
    , m_Children(other.m_Children)
    , m_Parent(other.m_Parent)
    , m_Transformation(other.m_Transformation)
    , m_BoundVolume(nullptr)
    , m_NodeTimer(other.m_NodeTimer)
{
    for (ZObject* child : m_Children) {
        if (child)
            child->AddRef();
    }
    // Sharing the pointer would make both nodes delete it. A volume that is not a box leaves the
    // copy with none.
    if (const auto* box = dynamic_cast<const ZBoundAABB*>(other.m_BoundVolume)) {
        auto* copy = new ZBoundAABB();
        *copy = *box;
        m_BoundVolume = copy;
    }
    RegisterProperty("Origin", 8, &m_Transformation.m[12]);
}

ZNode::~ZNode()
{
    RemAllChildren();
    delete m_BoundVolume;
    m_BoundVolume = nullptr;
}

void ZNode::PropertyChanged(ZObjectProperty* property)
{
    if (!property || property->GetPropertyValue() != &m_Children || m_Children.empty())
        return;
    // A list written from a file may name the node itself or one of its ancestors: that entry would make the
    // node its own descendant, so it leaves the list (with the list's reference) before anything walks the tree.
    for (size_t i = m_Children.size(); i-- > 0;) {
        // Going backwards, an erase moves only entries already checked. Contains returns as soon
        // as it meets this node, before reading its list, so the test ends even while the bad
        // entry is still there.
        ZNode* child = AsNode(m_Children[i]);
        if (!child || !child->Contains(this))
            continue;
        ZLog::ReportError("%s: \"%s\" cannot be a child of itself or of its own descendant; left out", GetName(),
                          child->GetName());
        m_Children.erase(m_Children.begin() + static_cast<std::ptrdiff_t>(i));
        child->Release();
    }
    if (m_Children.empty())
        return;
    if (ZNode* last = AsNode(m_Children.back()))
        MergeChildVolume(last);
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (ZNode* child = AsNode(m_Children[i]))
            child->ReParent(this);
    }
}

uint32_t ZNode::Update(float dt, ZMatrix4* parent)
{
    if (IsFlagSet(2))
        m_ObjectTimer += dt;
    // Clearing bit 8 throws the node time away at the next update, while the object timer just
    // stops and keeps its value.
    if (IsFlagSet(8))
        m_NodeTimer += dt;
    else
        m_NodeTimer = 0.0f;
    if (!m_Children.empty()) {
        ZMatrix4 combined = parent ? *parent * m_Transformation : m_Transformation;
        // Indexed: a child's update may change the list.
        for (size_t i = 0; i < m_Children.size(); ++i) {
            if (ZObject* child = m_Children[i])
                child->Update(dt, &combined);
        }
    }
    return 0;
}

long ZNode::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    // Without a parent the children are drawn in list order; with one, the renderable children go
    // first. For A (not renderable), B (renderable) and C (not renderable) the orders are A, B, C
    // and B, A, C.
    if (!parent) {
        for (size_t i = 0; i < m_Children.size(); ++i) {
            if (ZObject* child = m_Children[i])
                child->Render(device, &m_Transformation);
        }
        return 0;
    }
    ZMatrix4 combined = *parent * m_Transformation;
    for (size_t i = 0; i < m_Children.size(); ++i) {
        ZObject* child = m_Children[i];
        if (child && child->IsRenderable())
            child->Render(device, &combined);
    }
    for (size_t i = 0; i < m_Children.size(); ++i) {
        ZObject* child = m_Children[i];
        if (child && !child->IsRenderable())
            child->Render(device, &combined);
    }
    return 0;
}

void ZNode::ReParent(ZNode* p)
{
    // p is passed on unchanged, so the latest call from above wins: with B under A,
    // B.AddChildren(C) gives C the parent B, and a later A.AddChildren(D) walks B again and makes
    // it A.
    m_Parent = p;
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (ZNode* child = AsNode(m_Children[i]))
            child->ReParent(p);
    }
}

long ZNode::SetTransformation(const float* elements)
{
    if (!elements)
        return E_FAIL;
    std::copy(elements, elements + 16, m_Transformation.m);
    return 0;
}

long ZNode::SetTransformation(const ZMatrix4& matrix)
{
    m_Transformation = matrix;
    return 0;
}

ZMatrix4& ZNode::GetTransformationM()
{
    return m_Transformation;
}

float* ZNode::GetTransformationF()
{
    return m_Transformation.m;
}

void ZNode::SetPosition(const ZVector3& position)
{
    m_Transformation.SetOnlyTranslation(position);
}

ZVector3& ZNode::GetPosition()
{
    return m_Transformation.AsVector3(3);
}

const ZVector3* ZNode::GetPositionAddr()
{
    return &m_Transformation.AsVector3(3);
}

void ZNode::Rotate(const ZVector3& angles)
{
    ZMatrix4 rotation;
    rotation.SetRotate(angles);
    m_Transformation = m_Transformation * rotation;
}

void ZNode::Move(const ZVector3& v)
{
    ZMatrix4 translation;
    translation.SetTranslation(v);
    m_Transformation = m_Transformation * translation;
}

ZVector3& ZNode::GetOrientation()
{
    return m_Transformation.AsVector3(2);
}

void ZNode::SetOrientation(const ZVector3& d)
{
    // For d = (0, 0, 5): z = (0, 0, 1), x = (1, 0, 0), y = (0, 1, 0), the axes of an unrotated
    // node.
    const ZVector3 z = d.Normalized();
    const ZVector3 x = Up.Cross(z).Normalized();
    const ZVector3 y = z.Cross(x).Normalized();
    SetAxis(m_Transformation, 0, x);
    SetAxis(m_Transformation, 4, y);
    SetAxis(m_Transformation, 8, z);
}

void ZNode::SetMatrix(const ZMatrix4& matrix)
{
    m_Transformation = matrix;
}

void ZNode::SetPO(const ZVector3& position, const ZVector3& orientation)
{
    SetPosition(position);
    SetOrientation(orientation);
}

ZBoundVolume* ZNode::GetBoundingVolume()
{
    return m_BoundVolume;
}

void ZNode::CopyBoundVolume(ZBoundVolume* v)
{
    // The box is assigned in place, so pointers already given out by GetBoundingVolume stay valid.
    auto* mine = dynamic_cast<ZBoundAABB*>(m_BoundVolume);
    const auto* theirs = dynamic_cast<const ZBoundAABB*>(v);
    if (mine && theirs && mine != theirs)
        *mine = *theirs;
}

void ZNode::AdjustBoundVolume() {}

uint32_t ZNode::GetPolygonCount() const
{
    uint32_t count = 0;
    for (ZObject* object : m_Children) {
        if (const ZNode* child = AsNode(object))
            count += child->GetPolygonCount();
    }
    return count;
}

bool ZNode::IsMap() const
{
    return false;
}

bool ZNode::IsAnimMesh() const
{
    return false;
}

ZNode& ZNode::operator=(ZNode& other)
{
    // The position does come across when the class ids match, because property values are copied
    // and "Origin" is one of them.
    ZObject::operator=(other);
    return *this;
}

bool ZNode::AddChildren(ZNode* c)
{
    if (!c)
        return true;
    // With B under A, B.AddChildren(A) finds B inside A and is refused before any reference is
    // taken. Adding the same child twice is allowed and makes two entries with one reference each.
    if (c->Contains(this))
        return false; // this node would become its own descendant
    c->AddRef();
    MergeChildVolume(c);
    m_Children.push_back(c);
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (ZNode* child = AsNode(m_Children[i]))
            child->ReParent(this);
    }
    return true;
}

void ZNode::SetLookAt(const ZVector3& target)
{
    ZVector3 d = (target - GetPosition()).Normalized();
    // Looking straight up, Up x d would be almost zero and give no side axis, so a fixed direction
    // is used.
    if (d.y > 0.999f)
        d = ZVector3(0.0f, 0.0f, 1.0f);
    const ZVector3 a = Up.Cross(d);
    const ZVector3 b = d.Cross(a);
    SetAxis(m_Transformation, 0, d);
    SetAxis(m_Transformation, 4, b);
    SetAxis(m_Transformation, 8, a);
}

ZNode* ZNode::GetChild(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= m_Children.size())
        return nullptr;
    return AsNode(m_Children[static_cast<size_t>(i)]);
}

// New objects have id 0, so a search for 0 can stop at a node whose id was never set. A plain
// literal, as in GetChild(0), picks the index overload.
ZNode* ZNode::GetChild(uint32_t id) const
{
    if (m_ObjID == id)
        return const_cast<ZNode*>(this);
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (ZNode* child = AsNode(m_Children[i])) {
            if (ZNode* found = child->GetChild(id))
                return found;
        }
    }
    return nullptr;
}

void ZNode::RemChildren(int32_t i)
{
    if (i < 0 || static_cast<size_t>(i) >= m_Children.size())
        return;
    ZObject* child = m_Children[static_cast<size_t>(i)];
    m_Children.erase(m_Children.begin() + i);
    if (!child)
        return;
    ZNode* node = AsNode(child);
    // Removing index 0 from {A, B, A} leaves A at index 1, so A keeps its parent until that entry
    // goes too.
    if (node && std::find(m_Children.begin(), m_Children.end(), child) == m_Children.end())
        Disown(node);
    child->Release();
}

void ZNode::RemChildren(ZNode* c)
{
    if (!c)
        return;
    // Counted first, since the erase loses the number of references to give back.
    const auto removed = static_cast<size_t>(std::count(m_Children.begin(), m_Children.end(), c));
    if (removed == 0)
        return;
    m_Children.erase(std::remove(m_Children.begin(), m_Children.end(), c), m_Children.end());
    Disown(c);
    for (size_t k = 0; k < removed; ++k)
        c->Release(); // each entry held one reference
}

void ZNode::RemAllChildren()
{
    // The swap empties the member first, so code run by a Release no longer finds these entries in
    // it. Parent pointers are cleared before the first Release, which may destroy a child and its
    // subtree.
    ZObjectArray children;
    children.swap(m_Children);
    for (ZObject* child : children) {
        if (ZNode* node = AsNode(child))
            Disown(node);
    }
    for (ZObject* child : children) {
        if (child)
            child->Release();
    }
}

void ZNode::SetBoundVolume(ZBoundVolume* volume)
{
    // Installing the current volume again would otherwise delete it and keep the dead pointer.
    if (volume == m_BoundVolume)
        return;
    delete m_BoundVolume;
    m_BoundVolume = volume;
}

// Each node deletes its own volume, so a child's box is copied, not shared; another kind of volume
// is merged into a fresh box. The removal methods leave the merged volume as it was.
void ZNode::MergeChildVolume(ZNode* child)
{
    ZBoundVolume* volume = child->GetBoundingVolume();
    if (!volume || volume == m_BoundVolume)
        return;
    if (m_BoundVolume) {
        m_BoundVolume->Merge(volume);
    } else if (auto* box = dynamic_cast<ZBoundAABB*>(volume)) {
        m_BoundVolume = new ZBoundAABB(*box);
    } else {
        auto* merged = new ZBoundAABB();
        merged->Merge(volume);
        m_BoundVolume = merged;
    }
}

bool ZNode::Contains(const ZNode* node) const
{
    if (node == this)
        return true;
    for (ZObject* object : m_Children) {
        const ZNode* child = AsNode(object);
        if (child && child->Contains(node))
            return true;
    }
    return false;
}

void ZNode::Disown(ZNode* node)
{
    // A descendant since adopted by another node points elsewhere and keeps that parent.
    if (node->m_Parent == this)
        node->m_Parent = nullptr;
    for (ZObject* object : node->m_Children) {
        if (ZNode* child = AsNode(object))
            Disown(child);
    }
}
