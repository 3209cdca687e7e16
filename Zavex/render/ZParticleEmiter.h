#pragma once
// ZParticleEmiter: the engine's particle simulator (class id 21, object files "<name>.zpe", search-path kind
// 19). It keeps a fixed pool of particles, spawns them in bursts from where its particle system puts it each
// frame, moves them under a push, gravity and wind, grows or shrinks them, fades them through four colour
// keys and draws every live particle as a camera-facing textured quad on the raw device (IDirect3DDevice9). An
// emitter is always a child of a particle system (ZParticleSystem), which updates it with its world matrix
// and draws it from the particle queue. All tuning is in the named properties below, so effects are authored
// as object files and copied by cloning.
//
// Properties, in registration order: "Wind influence", "Gravity influence", "Air slowdown", "Loop",
// "Front to back" (bool), "Max. particles" (int), "Fire time" (float), "Fire rate" (int), "Initial force",
// "Mass of particle", "Mass offset", "Start size", "End size", "Size offset" (float), "Emiter Angle",
// "Position offset" (ZVector3), "Angle offset", "Life time", "Life offset" (float), "Material" (class 17),
// "Color 0" to "Color 3" (ZColorRGBA), "Blend Mode", "Animation Frames", "Frame Size" (int).
// Reactions: a "Life time" of 0 or less (or not a number) becomes 0.001; every assignment of "Position
// offset" halves its x component (also the one that copies it into a clone: files are tuned for that);
// "Emiter Angle" is read in degrees once, at the first update, and kept in radians from then on.
//
// Limits that keep data from hurting the engine: "Max. particles" above MaxParticles becomes MaxParticles
// (with an error-log line); a pool of another size replaces the old one at the next update, dropping the
// live particles; more than SharedQuads live particles are drawn in several batches of the shared buffers;
// an animated emitter whose frame grid does not fit its texture (no texture, "Frame Size" 0 or wider than
// the texture) maps the whole texture on every quad.
//
// The material: the emitter holds one reference on the material it draws with and gives it back when the
// material changes or the emitter is destroyed.
//
// The three shared device objects (vertex buffer of SharedQuads quads, the index buffer that makes their
// triangles, the vertex declaration) are made by the first emitter that finds a render device; every emitter
// that holds them has one reference on each, and the last one gives them back.
//
// Random numbers come from the engine's generator (ZRand). Main thread only; the engine-wide values below
// (InvLifeTime, BillboardCorners) are used by one emitter at a time.
#include "ZExport.h"
#include "core/ZColorRGBA.h"
#include "core/ZGeometryObject.h"
#include "core/ZMatrix4.h"
#include "core/ZVector3.h"
#include "render/ZPSTATE.h"
#include "render/ZParticle.h"
#include "core/ZClassIds.h"

#include <cstdint>
#include <vector>

class IDirect3DIndexBuffer9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexDeclaration9;
class ZMaterial;
class ZObjectProperty;

class ZAVEX_API ZParticleEmiter : public ZGeometryObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_PARTICLE_EMITER;
    // Quads the shared buffers hold: 4096 vertices, 6144 indices.
    static constexpr uint32_t SharedQuads = 1024;
    // The largest pool an emitter makes.
    static constexpr uint32_t MaxParticles = 16384;

    // Class id 21, a new bounding box, the name "ParticleEmiter_%6.6d" from the incremented Count, the
    // default property values, state 2; takes (or makes) its references on the shared device objects.
    ZParticleEmiter();
    ZParticleEmiter(const ZParticleEmiter&) = delete;

    // Releases the material and the shared device objects; frees the pool.
    /* 0 */ ~ZParticleEmiter() override;
    // No call of the base: "Life time", "Position offset", "Max. particles" and "Material" react as the
    // banner says.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    // One step of the simulation in world space under parent (the system's world matrix, or null). Returns
    // 0 for a negative dt, else 3 while particles live, else the state.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // Draws the live particles (the matrix is not used: positions are world positions). Returns 0.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // ZObject's assignment (taking other's values when it has this class id). Overridden only to know that
    // a material reference arrives by assignment (see AdoptMaterial).
    /* 8 */ ZObject& operator=(ZObject& other) override;
    using ZGeometryObject::operator=;
    // ZGeometryObject's assignment, then the name of the object this one now copies (its description),
    // when that is another object.
    /* 35 */ virtual ZParticleEmiter& operator=(ZParticleEmiter& other);

    // 3 while particles live, else the state.
    ZPSTATE GetState() const;
    // Reset, then playing and not paused.
    void Play();
    // Stopped and not paused; live particles go on until their lives end.
    void Stop();
    // No bursts while paused; particles still move.
    void Pause();
    // Playing and not paused, without a reset (also after Stop).
    void Continue();
    // Every particle dies at once; counts 0, stopped, the burst timer full and the previous position unset.
    void Reset();
    // The first free record of the pool, now alive and counted; null when the pool is full or not made.
    // Borrowed.
    ZParticle* AllocParticle();
    // The particle's colour at its age: the colour keys blended and scaled by the sun's diffuse colour
    // (Global's sun; white without one), packed as a D3DCOLOR (each channel keeps its low eight bits).
    uint32_t GetParticleColor(const ZParticle& particle) const;

    bool IsPaused() const { return m_Paused; }
    uint32_t GetLiveCount() const { return m_LiveCount; }
    uint32_t GetEmittedCount() const { return m_EmittedCount; }
    float GetFireTimer() const { return m_FireTimer; }
    const ZVector3& GetPrevPosition() const { return m_PrevPosition; }
    const ZMatrix4& GetRotation() const { return m_Rotation; }
    ZParticle* GetHead() const { return m_Head; } // borrowed
    ZParticle* GetTail() const { return m_Tail; } // borrowed
    // The pool's size: 0 until the first update.
    uint32_t GetPoolSize() const { return static_cast<uint32_t>(m_Pool.size()); }
    ZMaterial* GetMaterial() const; // borrowed; null when there is none

    // Engine-wide particle values.
    static ZVector3 Gravity;             // (0, -0.981, 0)
    static ZVector3 Wind;                // (0.05, 0.05, 0)
    static float AirResistance;          // 5.5
    static ZVector3 BillboardCorners[4]; // camera-facing corner offsets, set each frame by the effect manager
    static float InvLifeTime;            // 1 / "Life time" of the emitter updating or drawing now
    static int32_t Count;                // emitters constructed so far

    // The shared device objects, or null while no emitter holds them.
    static IDirect3DVertexBuffer9* VertexBuffer;
    static IDirect3DIndexBuffer9* IndexBuffer;
    static IDirect3DVertexDeclaration9* VertexDeclaration;

private:
    void RegisterEmiterProperties();
    // Takes one reference on each shared object, making them when no emitter holds them and a device
    // exists. False when they cannot be had.
    bool AcquireShared();
    void ReleaseShared();
    // The material slot changed: the emitter holds a reference on its new material, gives the old one back.
    void AdoptMaterial();
    // Drops every live particle and the pool; the next update makes a pool of "Max. particles" records.
    void DropPool();
    void Unlink(ZParticle* particle);
    void Emit(const ZMatrix4& matrix, const ZVector3& delta);
    // Writes the quads of at most maxQuads particles from cursor on in drawing order and moves cursor past
    // them; returns the number written.
    uint32_t WriteQuads(ZParticle*& cursor, uint32_t maxQuads, void* vertices, float nominalWidth,
                        float nominalHeight) const;

    // Properties.
    bool m_WindInfluence;
    bool m_GravityInfluence;
    bool m_AirSlowdown;
    bool m_Loop;
    bool m_FrontToBack;
    uint32_t m_MaxParticles;
    float m_FireTime;
    uint32_t m_FireRate;
    float m_InitialForce;
    float m_MassOfParticle;
    float m_MassOffset;
    float m_StartSize;
    float m_EndSize;
    float m_SizeOffset;
    ZVector3 m_EmiterAngle;
    ZVector3 m_PositionOffset;
    float m_AngleOffset;
    float m_LifeTime;
    float m_LifeOffset;
    ZObject* m_MaterialSlot; // written by the "Material" property
    ZColorRGBA m_Colors[4];
    uint32_t m_BlendMode;
    uint32_t m_AnimationFrames;
    uint32_t m_FrameSize;

    // Run-time fields.
    ZPSTATE m_State;
    bool m_Paused;
    uint32_t m_LiveCount;
    uint32_t m_EmittedCount;
    float m_FireTimer;
    ZVector3 m_PrevPosition; // the zero vector: unset
    bool m_AngleReady;
    ZMatrix4 m_Rotation;
    std::vector<ZParticle> m_Pool;
    bool m_PoolMade;
    size_t m_FreeHint; // no record before this index is free
    ZParticle* m_Head;
    ZParticle* m_Tail;

    ZObject* m_Material; // the material slot's object; the slot holds the reference
    bool m_HoldsShared;
    ZObjectProperty* m_LifeTimeProperty;
    ZObjectProperty* m_PositionOffsetProperty;
    ZObjectProperty* m_MaxParticlesProperty;
    ZObjectProperty* m_MaterialProperty;
};
