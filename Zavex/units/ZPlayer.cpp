/*
 * Keeps one side's object list, with one reference per entry, and hands out borrowed or counted
 * pointers from it. AddObject takes over the caller's reference and RemoveObject gives it back
 * unreleased, while the destructor and assignment drop the rest through ReleaseObjects. The
 * formation slots are addressed by position in the same list.
 */
#include "units/ZPlayer.h"

#include "units/ZEntity.h"
#include "units/ZMovableEntity.h"
#include "core/ZClassIds.h"
#include "core/ZObjectID.h"

#include <algorithm>
#include <cstring>

ZPlayer::ZPlayer()
    : m_Kind(0)
    , m_UniqueID(0)
    , m_Active(true)
    , m_SlotX{}
    , m_SlotZ{}
    , m_FormationCount(0)
{
    SetClassID(ZCLSID_PLAYER);
}

ZPlayer& ZPlayer::operator=(ZPlayer& other)
{
    // Without this test, assigning a player to itself would release and empty the very list that
    // is copied next.
    if (this == &other)
        return *this;
    ZObject::operator=(other);
    ReleaseObjects();
    for (ZObject* object : other.m_Objects) {
        if (object)
            object->AddRef();
        m_Objects.push_back(object);
    }
    m_Kind = other.m_Kind;
    m_UniqueID = other.m_UniqueID;
    m_Active = other.m_Active;
    std::copy(std::begin(other.m_SlotX), std::end(other.m_SlotX), m_SlotX);
    std::copy(std::begin(other.m_SlotZ), std::end(other.m_SlotZ), m_SlotZ);
    std::copy(std::begin(other.m_SlotDirection), std::end(other.m_SlotDirection), m_SlotDirection);
    m_FormationCount = other.m_FormationCount;
    return *this;
}

namespace {
ZPlayer::DestroyHook s_destroyHook = nullptr;
} // namespace

void ZPlayer::SetDestroyHook(DestroyHook hook)
{
    s_destroyHook = hook;
}

ZPlayer::~ZPlayer()
{
    // The hook runs while the objects are still held, so it sees a complete player.
    if (s_destroyHook)
        s_destroyHook(this);
    ReleaseObjects();
}

uint32_t ZPlayer::Update(float dt, ZMatrix4* parent)
{
    // By index: an update may move a unit to another player (capture).
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        // The size is read again on each pass, so an object appended during the loop is still
        // updated in this frame.
        if (m_Objects[i])
            m_Objects[i]->Update(dt, parent);
    }
    return 0;
}

void ZPlayer::AddObject(ZObject* object)
{
    m_Objects.push_back(object);
}

void ZPlayer::RemoveObject(ZObject* object)
{
    auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
    // Later entries move down one index, so a slot index then stands for another unit until the
    // next layout.
    if (it != m_Objects.end())
        m_Objects.erase(it);
}

ZEntity* ZPlayer::GetObjectAt(long i) const
{
    // A negative index must stop here: cast to size_t it would become a huge one.
    if (i < 0 || i >= GetObjectCount())
        return nullptr;
    return dynamic_cast<ZEntity*>(m_Objects[static_cast<size_t>(i)]);
}

ZMovableEntity* ZPlayer::GetMovableAt(long i) const
{
    if (i < 0 || i >= GetObjectCount())
        return nullptr;
    return dynamic_cast<ZMovableEntity*>(m_Objects[static_cast<size_t>(i)]);
}

ZObject* ZPlayer::GetObjectByID(uint32_t objectId) const
{
    if (ZObjectID::PlayerOf(objectId) != m_UniqueID)
        return nullptr;
    for (ZObject* object : m_Objects) {
        if (object && object->GetObjID() == objectId) {
            object->AddRef();
            return object;
        }
    }
    return nullptr;
}

ZObject* ZPlayer::GetObjectByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (ZObject* object : m_Objects) {
        if (object && std::strcmp(object->GetName(), name) == 0) {
            object->AddRef();
            return object;
        }
    }
    return nullptr;
}

bool ZPlayer::ReleaseObjects()
{
    ZObjectArray objects;
    // The member list is already empty when the first Release runs, so a destructor that reaches
    // back into this player cannot disturb the loop.
    objects.swap(m_Objects);
    for (ZObject* object : objects) {
        if (object)
            object->Release();
    }
    return true;
}

void ZPlayer::GetSlot(long i, float& x, float& z) const
{
    if (i < 0 || i >= MaxSlots)
        return;
    x = m_SlotX[i];
    z = m_SlotZ[i];
}

void ZPlayer::GetSlotDirection(long i, ZVector3& direction) const
{
    if (i >= 0 && i < MaxSlots)
        direction = m_SlotDirection[i];
}
