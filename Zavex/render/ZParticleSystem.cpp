/*
 * Runs a group of emitters as one effect: it plays, stops and pauses them together, merges their
 * states into one and adds a randomly picked sound. Play only marks the sound as pending; Update
 * starts it once an emitter reports that it is playing. Drawing takes two steps: Render puts the
 * system's own element into the particle queue, and the queue later calls RealRender, which draws
 * the emitters. The emitters live in the node's child list, so slots may be null or hold other
 * objects, and the loops check for that.
 */
#include "render/ZParticleSystem.h"
#include "sound/ZSoundDriver.h"

#include "ZRand.h"
#include "ZCaseCompare.h"
#include "sound/ZSound.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "core/ZClassIds.h"
#include "core/ZObjectProperty.h"
#include "render/ZParticleEmiter.h"
#include "render/ZParticleQueue.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"

#include <algorithm>
#include <cstdio>

int32_t ZParticleSystem::Count = 0;

namespace {
constexpr ZTCLSID EmiterCollection = ZTCLSID_COLLECTION | ZParticleEmiter::ClassID; // 0x115
constexpr ZTCLSID SoundCollection = ZTCLSID_COLLECTION | ZCLSID_SOUND;              // 0x118

ZParticleEmiter* AsEmiter(ZObject* object)
{
    return object && object->GetClassID() == ZParticleEmiter::ClassID ? dynamic_cast<ZParticleEmiter*>(object)
                                                                      : nullptr;
}
} // namespace

ZParticleSystem::ZParticleSystem()
    : m_CurrentSound(nullptr)
    , m_PlayedSound(nullptr)
    , m_SoundPending(false)
    , m_Paused(false)
    , m_UpdatableFlag(false)
    , m_PausedProperty(nullptr)
    , m_SoundProperty(nullptr)
{
    m_ClassID = ClassID;
    m_QueueElement.System = this;
    SetBoundVolume(new ZBoundAABB());
    char name[NameSize];
    // The number is padded to six digits: the twelfth system is named "ParticleSystem_000012".
    std::snprintf(name, sizeof(name), "ParticleSystem_%6.6d", ++Count);
    SetName(name);
    RegisterSystemProperties();
}

ZParticleSystem::~ZParticleSystem()
{
    // The queue may still point at m_QueueElement, which dies with this object.
    ZParticleQueue::Forget(&m_QueueElement);
    ForgetSound();
    ZObjectArray sounds;
    // The list is emptied before the releases, so nothing that runs during a Release can find a
    // sound already given back.
    sounds.swap(m_Sounds);
    for (ZObject* sound : sounds) {
        if (sound)
            sound->Release();
    }
    RemoveAllEmiters();
}

void ZParticleSystem::RegisterSystemProperties()
{
    RegisterProperty("Emiters", EmiterCollection, &GetChildren());
    m_SoundProperty = RegisterProperty("Sound", SoundCollection, &m_Sounds);
    m_PausedProperty = RegisterProperty("Paused", &m_Paused);
}

void ZParticleSystem::PropertyChanged(ZObjectProperty* property)
{
    ZNode::PropertyChanged(property);
    if (!property)
        return;
    if (property == m_PausedProperty) {
        // Play and Stop both clear m_Paused, so the property reads false again after either
        // branch.
        if (m_Paused)
            Play(true);
        else
            Stop();
    } else if (property == m_SoundProperty && m_CurrentSound &&
               std::find(m_Sounds.begin(), m_Sounds.end(), m_CurrentSound) == m_Sounds.end()) {
        // The current sound left the list (and may be gone).
        m_CurrentSound = nullptr;
        // A sound already started stays in m_PlayedSound, which has its own reference and does not
        // depend on the list.
        m_SoundPending = false;
    }
}

ZParticleSystem& ZParticleSystem::operator=(ZParticleSystem& other)
{
    ZGeometryObject::operator=(other);
    ZObject* description = GetDescriptionPtr();
    if (description && description != this)
        SetName(description->GetName());
    return *this;
}

// ---- Play state ----------------------------------------------------------------------------------------

void ZParticleSystem::Play(bool withSound)
{
    m_Paused = false;
    for (long i = 0; i < GetChildrenSize(); ++i) {
        if (ZParticleEmiter* emiter = GetEmiter(i))
            emiter->Play();
    }
    if (withSound && !m_Sounds.empty()) {
        // The remainder keeps the index inside the list: with 3 sounds, a random 7 picks index 1.
        const size_t pick = static_cast<size_t>(ZRand()) % m_Sounds.size();
        if (ZSound* sound = dynamic_cast<ZSound*>(m_Sounds[pick])) {
            // This must come before the two assignments below, because ForgetSound clears both
            // fields. It also leaves m_PlayedSound null for the next StartSound.
            ForgetSound();
            m_SoundPending = true;
            m_CurrentSound = sound;
        }
    }
}

void ZParticleSystem::Stop()
{
    m_Paused = false;
    for (long i = 0; i < GetChildrenSize(); ++i) {
        if (ZParticleEmiter* emiter = GetEmiter(i))
            emiter->Stop();
    }
    // The driver is told to stop before ForgetSound gives up the reference. A sound with another
    // loop count is left to play out; StopSound ends that one too.
    if (m_CurrentSound && m_CurrentSound->GetLoopCount() == 0) {
        if (SoundDriver)
            SoundDriver->StopPlayingSound(m_PlayedSound ? m_PlayedSound : m_CurrentSound);
    }
    ForgetSound();
}

void ZParticleSystem::StopSound()
{
    if (ZSound* playing = m_PlayedSound ? m_PlayedSound : m_CurrentSound) {
        if (SoundDriver)
            SoundDriver->StopPlayingSound(playing);
    }
    ForgetSound();
}

void ZParticleSystem::Pause()
{
    for (long i = 0; i < GetChildrenSize(); ++i) {
        if (ZParticleEmiter* emiter = GetEmiter(i))
            emiter->Pause();
    }
    m_Paused = true;
}

void ZParticleSystem::Continue()
{
    for (long i = 0; i < GetChildrenSize(); ++i) {
        if (ZParticleEmiter* emiter = GetEmiter(i))
            emiter->Continue();
    }
    m_Paused = false;
}

ZPSTATE ZParticleSystem::GetState() const
{
    if (!GetParent() && !m_UpdatableFlag)
        return ZPS_STOPPED;
    // Pausing outranks live particles: a paused system reports ZPS_PAUSED even while its emitters
    // still move some.
    if (m_Paused)
        return ZPS_PAUSED;
    for (long i = 0; i < GetChildrenSize(); ++i) {
        const ZParticleEmiter* emiter = GetEmiter(i);
        // An emitter reports playing while it has live particles, so a stopped system stays in
        // this state until the last one dies.
        if (emiter && emiter->GetState() == ZPS_PLAYING)
            return ZPS_PLAYING;
    }
    return ZPS_STOPPED;
}

void ZParticleSystem::ForgetSound()
{
    m_CurrentSound = nullptr;
    m_SoundPending = false;
    if (m_PlayedSound) {
        // The field is cleared before the release, so a nested call cannot release the same sound
        // twice.
        ZSound* played = m_PlayedSound;
        m_PlayedSound = nullptr;
        played->Release();
    }
}

void ZParticleSystem::StartSound(const ZVector3& position, float dt)
{
    // Not null here: Update checks m_CurrentSound before the call.
    ZSound* sound = m_CurrentSound;
    ZVector3 at = position;
    if (sound->GetLoopCount() != 0) {
        // Played as a copy of its own, which the system keeps so that StopSound can reach it.
        ZObject* clone = ZClassFarm::GetInstance().CloneObject(sound, nullptr);
        if (auto* copy = dynamic_cast<ZSound*>(clone)) {
            copy->SetPosition(at, dt);
            if (SoundDriver)
                SoundDriver->PlaySoundA(copy, false);
            if (SoundDriver)
                SoundDriver->SetObjectPosition(copy, dt);
            // The clone's own reference passes to m_PlayedSound, so no AddRef is needed;
            // ForgetSound releases it.
            m_PlayedSound = copy;
            return;
        }
        // A clone that is not a ZSound is of no use here, so its reference is given back at once.
        if (clone)
            clone->Release();
        // Without a sound manager the driver makes the copy.
        sound->SetPosition(at, dt);
        if (SoundDriver)
            SoundDriver->PlaySoundA(sound, true);
        if (SoundDriver)
            SoundDriver->SetObjectPosition(sound, dt);
        return;
    }
    sound->SetPosition(at, dt);
    if (SoundDriver)
        SoundDriver->PlaySoundA(sound, false);
    if (SoundDriver)
        SoundDriver->SetObjectPosition(sound, dt);
    // The list has its own reference on this sound, so m_PlayedSound needs another to match the
    // release in ForgetSound.
    sound->AddRef();
    m_PlayedSound = sound;
}

// ---- Frame ---------------------------------------------------------------------------------------------

ZMatrix4 ZParticleSystem::WorldMatrix(const ZMatrix4* parent) const
{
    return parent ? *parent * m_Transformation : m_Transformation;
}

uint32_t ZParticleSystem::Update(float dt, ZMatrix4* parent)
{
    if (!GetParent() && !m_UpdatableFlag)
        return 0xFFFFFFFFu;
    ZMatrix4 world = WorldMatrix(parent);
    uint32_t result = ZPS_STOPPED;
    // Indexed: an emitter's update does not change the list, but a sound start may run scripts.
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (ZObject* child = m_Children[i]) {
            if (child->Update(dt, &world) == ZPS_PLAYING)
                result = ZPS_PLAYING;
        }
    }
    // The sound waits for an active emitter, so a system whose emitters have not begun stays
    // silent and the request is kept for a later update.
    if (result == ZPS_PLAYING && m_SoundPending) {
        // Cleared before the start, so that a Play called from a script during StartSound can set
        // it again without losing the request.
        m_SoundPending = false;
        if (m_CurrentSound)
            StartSound(world.GetTranslateVector(), dt);
    }
    return result;
}

long ZParticleSystem::Render(ZRenderDevice*, ZMatrix4* world)
{
    // A paused system passes this test and is still drawn, since only ZPS_STOPPED is turned away.
    if (ZRenderDevice::ShadowMappingInProgress == 1 || ZRenderDriver::RenderAlphaBlended || GetState() == ZPS_STOPPED)
        return 0;
    // This is the matrix above the system, without its own transformation, which RealRender
    // multiplies in. Without a world matrix the element keeps the one it had.
    if (world)
        m_QueueElement.Matrix = *world;
    ZParticleQueue::GetInstance().Add(&m_QueueElement);
    return 0;
}

long ZParticleSystem::RealRender(ZRenderDevice* device, ZMatrix4* world)
{
    ZMatrix4 matrix = WorldMatrix(world);
    for (size_t i = 0; i < m_Children.size(); ++i) {
        ZParticleEmiter* emiter = AsEmiter(m_Children[i]);
        if (emiter && emiter->GetState() == ZPS_PLAYING)
            emiter->Render(device, &matrix);
    }
    return 0;
}

// ---- Emitters and sounds -------------------------------------------------------------------------------

bool ZParticleSystem::AddEmiter(ZParticleEmiter* emiter)
{
    if (!emiter)
        return false;
    emiter->AddRef();
    m_Children.push_back(emiter);
    return true;
}

bool ZParticleSystem::AddEmiter(const char* name)
{
    if (!name)
        return false;
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZParticleEmiter::ClassID, name);
    if (!object)
        return false;
    // No AddRef here, unlike the overload above: the reference that came with the lookup becomes
    // the list's.
    m_Children.push_back(object); // the lookup's reference
    return true;
}

bool ZParticleSystem::RemoveEmiter(const char* name)
{
    if (!name)
        return false;
    for (size_t i = 0; i < m_Children.size(); ++i) {
        ZObject* child = m_Children[i];
        if (child && ZPlatformCaseCompare(child->GetName(), name) == 0) {
            // RemChildren changes the list, so the loop is left at once and i is not used again.
            RemChildren(static_cast<int32_t>(i));
            return true;
        }
    }
    return false;
}

bool ZParticleSystem::RemoveEmiter(ZParticleEmiter* emiter)
{
    return emiter && RemoveEmiter(emiter->GetName());
}

void ZParticleSystem::RemoveAllEmiters()
{
    RemAllChildren();
}

ZParticleEmiter* ZParticleSystem::GetEmiter(long index) const
{
    if (index < 0 || index >= GetChildrenSize())
        return nullptr;
    // The index counts every child, so an index within range can still give null.
    return AsEmiter(m_Children[static_cast<size_t>(index)]);
}

ZSound* ZParticleSystem::GetSound(long index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Sounds.size())
        return nullptr;
    return dynamic_cast<ZSound*>(m_Sounds[static_cast<size_t>(index)]);
}
