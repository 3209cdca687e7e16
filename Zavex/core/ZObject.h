#pragma once
// ZObject: the base of every engine object. It carries a name (at most 63 characters), an object id, a class
// id, a description pointer (the prototype whose values it took; a new object is its own), a reference count
// (1 at construction; the object deletes itself when Release brings it to 0), a word of flags and a timer,
// and the named, typed properties of ZObjectPropertiesHolder; "Object name" (type 5, reported as 6) is always
// its first property. The description pointer is borrowed, except for a description taken with
// AdoptDescription: the object then keeps that reference and gives it back when it dies.
//
// Exported with a fixed layout and virtual order: declaration order below is the slot order. The adopted
// description's reference comes after the fixed fields.
// Flag bit 2 runs the object timer (ZNode::Update advances it; FlagEnable with bit 2 resets it).
#include "ZExport.h"
#include "core/ZObjectPropertiesHolder.h"
#include "core/ZTCLSID.h"

#include <cstdint>

class ZFile;
class ZMatrix4;
class ZMessagePacket;
class ZObjectProperty;
class ZRenderDevice;

class ZAVEX_API ZObject : public ZObjectPropertiesHolder
{
public:
    static constexpr int NameSize = 64;

    // Count 1, flags 0, ids 0, its own description, and the default name "ID:%d" (cut to 10 characters) made
    // from a process-wide counter of constructed objects.
    ZObject();
    // Copies name, ids, flags, timer and description (a self-described object gives a self-described copy);
    // the copy has its own count of 1 and its own property list (see ZObjectPropertiesHolder), and adopts
    // no description.
    ZObject(const ZObject& other);

    /* 0 */ ~ZObject() override;
    // slots 1 PropertyChanged and 2 InsertObject come from ZObjectPropertiesHolder.
    // Per-frame update; does nothing here and returns 0.
    /* 3 */ virtual uint32_t Update(float dt, ZMatrix4* parent);
    /* 4 */ virtual bool IsRenderable() const;
    // Draws the object; does nothing here and returns 0.
    /* 5 */ virtual long Render(ZRenderDevice* device, ZMatrix4* parent);
    // Copies at most 63 characters of name and terminates the buffer; a null name only terminates it.
    /* 6 */ virtual void SetName(const char* name);
    // Handles a delivered message; does nothing here and returns true.
    /* 7 */ virtual bool HandleMessage(ZMessagePacket* packet);
    // Takes other's description pointer and property values when both have the same class id (otherwise
    // nothing). Each property of this object takes the value of other's property of the same name and type
    // (same index first, else found by name); the name property is skipped; PropertyChanged follows each
    // copied value. Names, ids, counts and flags are not copied.
    /* 8 */ virtual ZObject& operator=(ZObject& other);
    // Writes the body lines of this object's object file: Name, IsDescription, Description and one
    // "prop_<n>" record per property. Texts are written as Lua string literals. Returns false when a write
    // fails.
    /* 9 */ virtual bool Save(ZFile* file);
    // Lays source's non-zero values over this object: for each property of source whose namesake here has the
    // same kind, integers (1, 2) other than 0, floats (3) other than 0 and vectors (8) of non-zero length are
    // set through the typed setter. Other kinds are skipped; PropertyChanged is not called.
    /* 10 */ virtual void ApplyPropertyChanges(ZObject* source);

    // Adds one reference; returns the new count.
    long AddRef();
    // Gives one reference back; at 0 the object deletes itself and 0 is returned, else the new count.
    long Release();

    char* GetName() { return m_Name; }
    const char* GetName() const { return m_Name; }
    uint32_t GetObjID() const { return m_ObjID; }
    void SetObjID(uint32_t id) { m_ObjID = id; }
    ZTCLSID GetClassID() const { return m_ClassID; }
    void SetClassID(ZTCLSID classId) { m_ClassID = classId; }
    ZObject* GetDescriptionPtr() const { return m_Description; } // borrowed

    // When d is another object, first takes its values (operator=); then the description pointer becomes this
    // object when it is a description, else d. A null d changes nothing.
    void SetDescription(ZObject* d);
    // SetDescription(d), taking over one reference on d from the caller: this object keeps it until it dies
    // (a second adoption gives the earlier one back). A null d changes nothing; d == this only gives the
    // reference back, as an object never holds itself.
    void AdoptDescription(ZObject* d);

    // Sets the bits of mask (bit 2 also resets the object timer); FlagDisable clears them; IsFlagSet is true
    // when every bit of mask is set.
    void FlagEnable(uint32_t mask);
    void FlagDisable(uint32_t mask);
    bool IsFlagSet(uint32_t mask) const { return (m_Flags & mask) == mask; }
    uint32_t GetFlags() const { return m_Flags; }
    float GetObjectTimer() const { return m_ObjectTimer; }

protected:
    ZObject* m_Description;
    uint32_t m_ObjID;
    ZTCLSID m_ClassID;
    char m_Name[NameSize];
    int32_t m_RefCount;
    uint32_t m_Flags;
    float m_ObjectTimer;

private:
    ZObject* m_AdoptedDescription; // one reference, given back by the destructor; null when none
};
