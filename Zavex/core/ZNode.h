#pragma once
// ZNode: a ZObject placed in the scene: a 4x4 transformation (elements 0-2 the x axis, 4-6 the y axis, 8-10
// the z axis, 12-14 the position; identity at first), a parent, child nodes and a bounding volume. Update and
// Render are carried down the tree with the parent's matrix combined with the node's. "Origin" (type 8, the
// position) is always the node's second property, after "Object name".
//
// Ownership: each child entry holds one reference on its child; the parent pointer holds none. ReParent gives
// the node and all of its descendants the same parent pointer, so after AddChildren every node of the added
// subtree points at the node that adopted it. A child removed from a node (or left by a destroyed node) no
// longer points at it. The node owns its bounding volume and deletes it with itself: a subclass that keeps a
// volume installs it with SetBoundVolume and never deletes it itself.
//
// Exported with a fixed layout and virtual order: declaration order below is the slot order. Flag bit 8 runs
// the node timer.
#include "ZExport.h"
#include "core/ZMatrix4.h"
#include "core/ZObject.h"
#include "core/ZObjectArray.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZBoundVolume;

class ZAVEX_API ZNode : public ZObject
{
public:
    ZNode();
    // Copies the ZObject part, the transformation and the parent pointer; the copy takes its own reference on
    // each child and gets its own copy of the bounding volume (as a ZBoundAABB).
    ZNode(const ZNode& other);

    /* 0 */ ~ZNode() override;
    // Reacts to a change of the children list (a collection property over it): drops (with an error) every
    // entry that would make this node its own descendant, merges in the volume of the last child and gives
    // every child ReParent(this).
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    using ZObject::operator=; // slot 8
                              // This node and all of its descendants get p as parent.
    /* 11 */ virtual void ReParent(ZNode* p);
    // Sixteen floats; returns 0.
    /* 12 */ virtual long SetTransformation(const float* elements);
    /* 13 */ virtual long SetTransformation(const ZMatrix4& matrix);
    /* 14 */ virtual ZMatrix4& GetTransformationM();
    /* 15 */ virtual float* GetTransformationF();
    /* 16 */ virtual void SetPosition(const ZVector3& position);
    /* 17 */ virtual ZVector3& GetPosition();
    /* 18 */ virtual const ZVector3* GetPositionAddr();
    // The transformation becomes transformation * rotation(angles) (radians about x, then y, then z).
    /* 19 */ virtual void Rotate(const ZVector3& angles);
    // The transformation becomes transformation * translation(v).
    /* 20 */ virtual void Move(const ZVector3& v);
    // The z axis (elements 8 to 10).
    /* 21 */ virtual ZVector3& GetOrientation();
    // z = d normalised, x = up (0, 1, 0) x z normalised, y = z x x normalised; the position is kept.
    /* 22 */ virtual void SetOrientation(const ZVector3& d);
    /* 23 */ virtual void SetMatrix(const ZMatrix4& matrix);
    /* 24 */ virtual void SetPO(const ZVector3& position, const ZVector3& orientation);
    /* 25 */ virtual ZBoundVolume* GetBoundingVolume(); // borrowed
    // Assigns v to the existing volume as a box (nothing when either is missing or not a box).
    /* 26 */ virtual void CopyBoundVolume(ZBoundVolume* v);
    /* 27 */ virtual void AdjustBoundVolume();
    // The sum over the children.
    /* 28 */ virtual uint32_t GetPolygonCount() const;
    /* 29 */ virtual bool IsMap() const;
    /* 30 */ virtual bool IsAnimMesh() const;
    // ZObject::operator=; the transformation, children and volume are not copied.
    /* 31 */ virtual ZNode& operator=(ZNode& other);
    // Adopts c (one reference): merges c's volume into this node's (or copies it when this node has none),
    // appends c and gives every child ReParent(this). Null changes nothing and gives true; a node that would
    // become its own ancestor is refused with false.
    /* 32 */ virtual bool AddChildren(ZNode* c);
    // The x axis points at target: d = (target - position) normalised, (0, 0, 1) when d.y > 0.999;
    // x = d, y = d x (up x d), z = up x d (not normalised further); the position is kept.
    /* 33 */ virtual void SetLookAt(const ZVector3& target);

    long GetChildrenSize() const { return static_cast<long>(m_Children.size()); }
    ZNode* GetChild(int i) const; // borrowed; null past the end or for an entry that is not a node
    // Depth-first: this node, then each child's subtree in order; null when no node has the id. Borrowed.
    ZNode* GetChild(uint32_t id) const;
    // Releases and removes child i when it exists.
    void RemChildren(int32_t i);
    // Releases and removes every entry that is c.
    void RemChildren(ZNode* c);
    void RemAllChildren();
    void SetParent(ZNode* parent) { m_Parent = parent; }
    ZNode* GetParent() const { return m_Parent; }
    float GetNodeTimer() const { return m_NodeTimer; }

    // The children list itself (for registering it as a collection property). Each entry is a reference.
    ZObjectArray& GetChildren() { return m_Children; }

protected:
    // Installs volume as the node's bounding volume (owned from now on), deleting the previous one.
    void SetBoundVolume(ZBoundVolume* volume);

    ZObjectArray m_Children;
    ZNode* m_Parent;
    ZMatrix4 m_Transformation;

private:
    ZBoundVolume* m_BoundVolume;
    float m_NodeTimer;

    // Merges the volume of child into this node's, or gives this node a box copied from it.
    void MergeChildVolume(ZNode* child);
    // True when node is this node or lies in this node's subtree.
    bool Contains(const ZNode* node) const;
    // Clears the parent pointer of node and its descendants where it points at this node.
    void Disown(ZNode* node);
};
