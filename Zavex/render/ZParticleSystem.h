#pragma once
// ZParticleSystem: a scene node that groups particle emitters with optional sounds (class id 20, object files
// "<name>.zps", search-path kind 18). Units and weapons attach systems to themselves, and the effect manager
// fires copies of systems at points of the world. A system gives its emitters its world matrix each update,
// reports one state for all of them, starts one randomly chosen sound at the first update after Play in
// which an emitter is active, and is drawn late in the frame through the particle queue.
//
// Properties after the node's: "Emiters" (the node's own child list, a collection of class-21 objects, type
// 0x115), "Sound" (a collection of class-24 sounds, type 0x118) and "Paused" (bool). Setting "Paused" through
// the property system plays the system with its sound (true) or stops it (false); it does not pause it.
//
// A system that has no parent node and was never made updatable is inert: Update does nothing and GetState
// reports 2, so it is never queued; the copies the object manager loads from files stay so and serve as
// templates.
//
// Sounds: a sound whose "Loop Count" is not 0 is played as a copy of its own (made by the class farm), so
// that the copy can be stopped again (StopSound); a sound with "Loop Count" 0 is played itself. Stop stops
// the current sound only when its "Loop Count" is 0 and forgets it in any case (the copy plays out).
//
// Ownership: each child and each sound of the lists holds one reference; the played copy of a sound holds
// one while the system remembers it. Main thread only.
#include "ZExport.h"
#include "core/ZGeometryObject.h"
#include "core/ZMatrix4.h"
#include "core/ZObjectArray.h"
#include "render/ZPSTATE.h"
#include "render/ZParticleQueueElement.h"
#include "core/ZClassIds.h"

#include <cstdint>

class ZObjectProperty;
class ZParticleEmiter;
class ZSound;

class ZAVEX_API ZParticleSystem : public ZGeometryObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_PARTICLE_SYSTEM;

    // Class id 20, a new bounding box, the name "ParticleSystem_%6.6d" from the incremented Count, stopped,
    // no emitters, no sounds.
    ZParticleSystem();
    ZParticleSystem(const ZParticleSystem&) = delete;

    // Leaves the particle queue, releases every sound and every emitter.
    /* 0 */ ~ZParticleSystem() override;
    // The node's handling first; then "Paused" plays (true) or stops (false) the system.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    // Updates the emitters under the system's world matrix (parent * transformation, or the transformation)
    // and starts the pending sound. Returns 0xFFFFFFFF for an inert system, else 3 when an emitter is
    // active, else 2.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // Queues the system (not in the shadow pass, not in the alpha pass, not when it is finished); world, when
    // given, becomes the queued matrix. Returns 0.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* world) override;
    using ZGeometryObject::operator=;
    // ZGeometryObject's assignment, then the name of the object this one now copies (its description), when
    // that is another object.
    /* 35 */ virtual ZParticleSystem& operator=(ZParticleSystem& other);
    // Draws the emitters whose state is 3 under world * transformation (or the transformation). Returns 0.
    /* 36 */ virtual long RealRender(ZRenderDevice* device, ZMatrix4* world);

    // Clears "Paused" and plays every emitter; withSound picks one of the sounds at random to start at the
    // next active update.
    void Play(bool withSound);
    // Clears "Paused" and stops every emitter (their particles die out); stops the current sound when its
    // "Loop Count" is 0 and forgets it.
    void Stop();
    // Stops the sound that plays (or the current sound) and forgets it.
    void StopSound();
    // Pauses every emitter, then sets "Paused".
    void Pause();
    // Continues every emitter (a stopped one too), then clears "Paused".
    void Continue();
    // 2 for an inert system; else 4 while paused; else 3 while any emitter reports 3; else 2.
    ZPSTATE GetState() const;
    // Lets the system update and draw without a parent node.
    void Updatable() { m_UpdatableFlag = true; }
    bool IsUpdatable() const { return m_UpdatableFlag; }
    bool IsPaused() const { return m_Paused; }

    // Appends the emitter to the children with a reference of the system's own; false for null. The
    // emitter's parent is not set.
    bool AddEmiter(ZParticleEmiter* emiter);
    // Appends the emitter of that name from the class farm (found or loaded there, shared with its
    // manager); false for null or when there is none.
    bool AddEmiter(const char* name);
    // Releases and removes the first child of that name (without regard to case); false when none.
    bool RemoveEmiter(const char* name);
    bool RemoveEmiter(ZParticleEmiter* emiter);
    // Releases and removes every child.
    void RemoveAllEmiters();
    // Emitter i of the children (borrowed); null past the end or for a child that is no emitter.
    ZParticleEmiter* GetEmiter(long index) const;
    long GetEmiterCount() const { return GetChildrenSize(); }

    long GetSoundCount() const { return static_cast<long>(m_Sounds.size()); }
    ZSound* GetSound(long index) const;                        // borrowed; null past the end
    ZSound* GetCurrentSound() const { return m_CurrentSound; } // borrowed
    // The instance started for the current sound (the sound itself or its copy), while remembered; borrowed.
    ZSound* GetPlayedSound() const { return m_PlayedSound; }
    bool IsSoundPending() const { return m_SoundPending; }
    ZParticleQueueElement& GetQueueElement() { return m_QueueElement; }

    static int32_t Count; // systems constructed so far

private:
    void RegisterSystemProperties();
    // The system's world matrix under parent (null: the transformation alone).
    ZMatrix4 WorldMatrix(const ZMatrix4* parent) const;
    // Gives back the played copy and forgets the current sound.
    void ForgetSound();
    void StartSound(const ZVector3& position, float dt);

    ZObjectArray m_Sounds;  // one reference each
    ZSound* m_CurrentSound; // an element of m_Sounds, or null
    ZSound* m_PlayedSound;  // one reference, or null
    bool m_SoundPending;
    bool m_Paused;
    bool m_UpdatableFlag;
    ZParticleQueueElement m_QueueElement;
    ZObjectProperty* m_PausedProperty;
    ZObjectProperty* m_SoundProperty;
};
