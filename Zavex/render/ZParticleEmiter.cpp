/*
 * Simulates a pool of particles and draws them as textured quads facing along shared corner
 * offsets. Update ages and moves the live records, unlinks the expired ones and then lets Emit add
 * a burst at the head of the list; Render walks that list and fills a vertex buffer through
 * WriteQuads. The pool is made on the first Update and dropped when its size property changes, so
 * no particle pointer may be kept across either. The device buffers are static and counted by
 * reference across emitters, and InvLifeTime is static too, so it has to be set again before an
 * emitter uses it.
 */
#include "render/ZParticleEmiter.h"

#include "D3D9Types.h"
#include "IDirect3DDevice9.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "IDirect3DVertexDeclaration9.h"
#include "ZRand.h"
#include "core/ZBoundAABB.h"
#include "core/ZFloatToInt.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZObjectProperty.h"
#include "render/ZMaterial.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "render/ZTextureManager.h"
#include "render/ZVERTEXPARTICLE.h"

#include <algorithm>
#include <cstdio>

ZVector3 ZParticleEmiter::Gravity(0.0f, -0.981f, 0.0f);
ZVector3 ZParticleEmiter::Wind(0.05f, 0.05f, 0.0f);
float ZParticleEmiter::AirResistance = 5.5f;
ZVector3 ZParticleEmiter::BillboardCorners[4];
// Scratch value shared by all emitters: Update and Render each set it from their own life time
// before anything reads it.
float ZParticleEmiter::InvLifeTime = 0.0f;
int32_t ZParticleEmiter::Count = 0;
IDirect3DVertexBuffer9* ZParticleEmiter::VertexBuffer = nullptr;
IDirect3DIndexBuffer9* ZParticleEmiter::IndexBuffer = nullptr;
IDirect3DVertexDeclaration9* ZParticleEmiter::VertexDeclaration = nullptr;

namespace {
constexpr float DegreesToRadians = 0.0174533f;
constexpr float ShortestLifeTime = 0.001f;
// The indices are 16 bits wide, so SharedQuads may be at most 16,384 (65,536 vertices).
constexpr uint32_t SharedVertices = ZParticleEmiter::SharedQuads * 4;
constexpr uint32_t SharedIndices = ZParticleEmiter::SharedQuads * 6;

// The generator's formulas divide by 32767 (ZRAND_MAX, the largest number ZRand gives).
float RandomFloat(float x)
{
    return static_cast<float>(ZRand()) * (1.0f / 32767.0f) * x;
}

float RandomRange(float a, float b)
{
    return static_cast<float>(ZRand()) * (1.0f / 32767.0f) * (b - a) + a;
}

// Maps 0 to -x and 32767 to +x, so x is the half-width of the spread.
float RandomSigned(float x)
{
    return static_cast<float>(ZRand()) * (2.0f / 32767.0f) * x - x;
}

// Keeps the low eight bits and does not saturate: 300 comes out as 44. Colour times sunlight
// therefore has to stay within 0 to 1.
uint32_t Channel(float value)
{
    return static_cast<uint32_t>(FloatToInt(value)) & 0xFFu;
}

IDirect3DDevice9* RawDevice()
{
    return static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
}

// Texture coordinates of the four corners of a quad that shows the whole texture.
constexpr float WholeU[4] = {1.0f, 0.0f, 1.0f, 0.0f};
// Corner order is bottom right, bottom left, top right, top left; the index pattern and
// BillboardCorners have to follow the same order.
constexpr float WholeV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
} // namespace

ZParticleEmiter::ZParticleEmiter()
    : m_WindInfluence(false)
    , m_GravityInfluence(false)
    , m_AirSlowdown(false)
    , m_Loop(true)
    , m_FrontToBack(true)
    , m_MaxParticles(800)
    , m_FireTime(0.005f)
    , m_FireRate(8)
    , m_InitialForce(-0.5f)
    , m_MassOfParticle(0.2f)
    , m_MassOffset(0.2f)
    , m_StartSize(0.2f)
    , m_EndSize(0.2f)
    , m_SizeOffset(0.0f)
    , m_EmiterAngle()
    , m_PositionOffset()
    , m_AngleOffset(60.0f)
    , m_LifeTime(3.0f)
    , m_LifeOffset(1.0f)
    , m_MaterialSlot(nullptr)
    , m_Colors{ZColorRGBA(1, 1, 1, 0), ZColorRGBA(1, 1, 1, 1), ZColorRGBA(0, 1, 0, 1), ZColorRGBA(0, 1, 0, 0)}
    , m_BlendMode(0)
    , m_AnimationFrames(1)
    , m_FrameSize(64)
    , m_State(ZPS_STOPPED)
    , m_Paused(false)
    , m_LiveCount(0)
    , m_EmittedCount(0)
    , m_FireTimer(0.005f)
    , m_PrevPosition()
    , m_AngleReady(false)
    , m_Rotation()
    , m_PoolMade(false)
    , m_FreeHint(0)
    , m_Head(nullptr)
    , m_Tail(nullptr)
    , m_Material(nullptr)
    , m_HoldsShared(false)
    , m_LifeTimeProperty(nullptr)
    , m_PositionOffsetProperty(nullptr)
    , m_MaxParticlesProperty(nullptr)
    , m_MaterialProperty(nullptr)
{
    m_ClassID = ClassID;
    SetBoundVolume(new ZBoundAABB());
    char name[NameSize];
    std::snprintf(name, sizeof(name), "ParticleEmiter_%6.6d", ++Count);
    SetName(name);
    RegisterEmiterProperties();
    // May fail when there is no device yet; the result is ignored because Render tries again.
    AcquireShared();
}

ZParticleEmiter::~ZParticleEmiter()
{
    if (m_Material) {
        // The slot and m_Material name the same single reference, so both are cleared before it is
        // given back once.
        ZObject* material = m_Material;
        m_Material = nullptr;
        m_MaterialSlot = nullptr;
        material->Release();
    }
    ReleaseShared();
}

// Binds each name to the address of a field, so a property write lands directly in the emitter.
// The four handles kept here let PropertyChanged tell which field needs checking or follow-up
// work.
void ZParticleEmiter::RegisterEmiterProperties()
{
    RegisterProperty("Wind influence", &m_WindInfluence);
    RegisterProperty("Gravity influence", &m_GravityInfluence);
    RegisterProperty("Air slowdown", &m_AirSlowdown);
    RegisterProperty("Loop", &m_Loop);
    RegisterProperty("Front to back", &m_FrontToBack);
    m_MaxParticlesProperty = RegisterProperty("Max. particles", &m_MaxParticles);
    RegisterProperty("Fire time", &m_FireTime);
    RegisterProperty("Fire rate", &m_FireRate);
    RegisterProperty("Initial force", &m_InitialForce);
    RegisterProperty("Mass of particle", &m_MassOfParticle);
    RegisterProperty("Mass offset", &m_MassOffset);
    RegisterProperty("Start size", &m_StartSize);
    RegisterProperty("End size", &m_EndSize);
    RegisterProperty("Size offset", &m_SizeOffset);
    RegisterProperty("Emiter Angle", &m_EmiterAngle);
    m_PositionOffsetProperty = RegisterProperty("Position offset", &m_PositionOffset);
    RegisterProperty("Angle offset", &m_AngleOffset);
    m_LifeTimeProperty = RegisterProperty("Life time", &m_LifeTime);
    RegisterProperty("Life offset", &m_LifeOffset);
    m_MaterialProperty = RegisterProperty("Material", ZMaterial::ClassID, &m_MaterialSlot);
    RegisterProperty("Color 0", &m_Colors[0]);
    RegisterProperty("Color 1", &m_Colors[1]);
    RegisterProperty("Color 2", &m_Colors[2]);
    RegisterProperty("Color 3", &m_Colors[3]);
    RegisterProperty("Blend Mode", &m_BlendMode);
    RegisterProperty("Animation Frames", &m_AnimationFrames);
    RegisterProperty("Frame Size", &m_FrameSize);
}

// ---- Shared device objects -----------------------------------------------------------------------------

bool ZParticleEmiter::AcquireShared()
{
    // Each emitter takes its references once; the flag keeps repeated calls from Render from
    // raising the counts.
    if (m_HoldsShared)
        return true;
    if (VertexBuffer && IndexBuffer && VertexDeclaration) {
        VertexBuffer->AddRef();
        IndexBuffer->AddRef();
        VertexDeclaration->AddRef();
        m_HoldsShared = true;
        return true;
    }
    ZRenderDevice* device = ZRenderDriver::RenderDevice;
    IDirect3DDevice9* raw = RawDevice();
    if (!device || !raw)
        return false;

    void* vertexBuffer = nullptr;
    void* indexBuffer = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    bool made = device->CreateVertexBuffer(ZVERTEXPARTICLE_FVF, SharedVertices, 1, &vertexBuffer) == 0 && vertexBuffer;
    made = made && device->CreateIndexBuffer(SharedIndices, 1, 0, &indexBuffer) == 0 && indexBuffer;
    if (made) {
        // The index pattern never changes after this, so it is written once for every quad the
        // buffer can hold. Drawing then only has to refill the vertices.
        auto* indices = static_cast<uint16_t*>(device->LockIndexBuffer(indexBuffer, 0));
        if (indices) {
            for (uint32_t quad = 0; quad < SharedQuads; ++quad) {
                const auto first = static_cast<uint16_t>(quad * 4);
                uint16_t* out = indices + quad * 6;
                // Two triangles share the diagonal between corners 1 and 2: quad 0 gives 3, 2, 1
                // and 2, 0, 1, and quad 1 gives 7, 6, 5 and 6, 4, 5.
                out[0] = static_cast<uint16_t>(first + 3);
                out[1] = static_cast<uint16_t>(first + 2);
                out[2] = static_cast<uint16_t>(first + 1);
                out[3] = static_cast<uint16_t>(first + 2);
                out[4] = first;
                out[5] = static_cast<uint16_t>(first + 1);
            }
            device->UnlockIndexBuffer(indexBuffer);
        }
        made = indices != nullptr;
    }
    if (made) {
        // Position takes bytes 0 to 11, colour 12 to 15 and texture coordinates start at 16. These
        // offsets must match ZVERTEXPARTICLE, whose size is the stride used for drawing.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END(),
        };
        made = raw->CreateVertexDeclaration(elements, &declaration) == D3D_OK && declaration;
    }
    // Whatever was made is given back and the statics stay as they were, so a later call can start
    // over.
    if (!made) {
        if (vertexBuffer)
            static_cast<IDirect3DVertexBuffer9*>(vertexBuffer)->Release();
        if (indexBuffer)
            static_cast<IDirect3DIndexBuffer9*>(indexBuffer)->Release();
        if (declaration)
            declaration->Release();
        return false;
    }
    // Published only once all three objects exist; the creation references become this emitter's
    // own.
    VertexBuffer = static_cast<IDirect3DVertexBuffer9*>(vertexBuffer);
    IndexBuffer = static_cast<IDirect3DIndexBuffer9*>(indexBuffer);
    VertexDeclaration = declaration;
    m_HoldsShared = true;
    return true;
}

void ZParticleEmiter::ReleaseShared()
{
    if (!m_HoldsShared)
        return;
    m_HoldsShared = false;
    // Release returns the remaining count. At zero the last holder has gone, and clearing the
    // static makes the next emitter create a new object instead of using a freed one.
    if (VertexBuffer && VertexBuffer->Release() == 0)
        VertexBuffer = nullptr;
    if (IndexBuffer && IndexBuffer->Release() == 0)
        IndexBuffer = nullptr;
    if (VertexDeclaration && VertexDeclaration->Release() == 0)
        VertexDeclaration = nullptr;
}

// ---- Properties and assignment -------------------------------------------------------------------------

void ZParticleEmiter::PropertyChanged(ZObjectProperty* property)
{
    if (!property)
        return;
    if (property == m_LifeTimeProperty) {
        // Written as a negated test so that NaN is caught along with zero and negative values; the
        // life time is a divisor in Update and Render.
        if (!(m_LifeTime > 0.0f))
            m_LifeTime = ShortestLifeTime;
    } else if (property == m_PositionOffsetProperty) {
        // Only x is halved, each time the property is reported: a written 2.0 becomes 1.0, and
        // Emit then spreads x from -1 to 1.
        m_PositionOffset.x *= 0.5f;
    } else if (property == m_MaxParticlesProperty) {
        if (m_MaxParticles > MaxParticles) {
            ZLog::ReportError("Particle emitter %s: Max. particles %u is more than %u", GetName(),
                              static_cast<unsigned>(m_MaxParticles), static_cast<unsigned>(MaxParticles));
            m_MaxParticles = MaxParticles;
        }
        // Live particles vanish with the old pool; the next Update makes one of the new size.
        if (m_PoolMade && m_Pool.size() != m_MaxParticles)
            DropPool();
    } else if (property == m_MaterialProperty) {
        AdoptMaterial();
    }
}

void ZParticleEmiter::AdoptMaterial()
{
    ZObject* material = m_MaterialSlot;
    if (material == m_Material)
        return;
    // The property slot holds the emitter's one reference, however the material was set; the material held
    // before was given back by the slot when the new one was stored.
    m_Material = material;
}

ZObject& ZParticleEmiter::operator=(ZObject& other)
{
    ZObject::operator=(other);
    return *this;
}

ZParticleEmiter& ZParticleEmiter::operator=(ZParticleEmiter& other)
{
    ZGeometryObject::operator=(other);
    // The name is taken from the description only when that is another object; otherwise the
    // current name stays.
    ZObject* description = GetDescriptionPtr();
    if (description && description != this)
        SetName(description->GetName());
    return *this;
}

ZMaterial* ZParticleEmiter::GetMaterial() const
{
    return dynamic_cast<ZMaterial*>(m_Material);
}

// ---- Play state ----------------------------------------------------------------------------------------

ZPSTATE ZParticleEmiter::GetState() const
{
    // Live particles count as playing even after Stop. A pause is not reported here: the result is
    // then still playing or stopped.
    return m_LiveCount != 0 ? ZPS_PLAYING : m_State;
}

void ZParticleEmiter::Play()
{
    // Must come first, because Reset leaves the state at stopped.
    Reset();
    m_State = ZPS_PLAYING;
    m_Paused = false;
}

void ZParticleEmiter::Stop()
{
    m_State = ZPS_STOPPED;
    m_Paused = false;
}

void ZParticleEmiter::Pause()
{
    // Pausing only holds back new bursts; particles already live go on ageing and moving in
    // Update.
    m_Paused = true;
}

void ZParticleEmiter::Continue()
{
    // Unlike Play, this keeps the live particles and the emitted count.
    m_State = ZPS_PLAYING;
    m_Paused = false;
}

// Empties the list but keeps the pool's memory, and only has to visit live records because free
// ones are not linked.
void ZParticleEmiter::Reset()
{
    for (ZParticle* particle = m_Head; particle;) {
        ZParticle* next = particle->next;
        particle->alive = 0;
        particle->next = nullptr;
        particle->prev = nullptr;
        particle = next;
    }
    m_Head = nullptr;
    m_Tail = nullptr;
    m_FreeHint = 0;
    m_LiveCount = 0;
    m_EmittedCount = 0;
    m_State = ZPS_STOPPED;
    // A full timer makes the first Update after Play fire at once, given a dt above zero.
    m_FireTimer = m_FireTime;
    m_PrevPosition = ZVector3();
}

void ZParticleEmiter::DropPool()
{
    // The list points into the pool, so its ends are cleared before the records are freed. State
    // and emitted count are left alone.
    m_Head = nullptr;
    m_Tail = nullptr;
    m_LiveCount = 0;
    m_FreeHint = 0;
    m_Pool.clear();
    m_Pool.shrink_to_fit();
    m_PoolMade = false;
}

ZParticle* ZParticleEmiter::AllocParticle()
{
    if (m_LiveCount >= m_Pool.size())
        return nullptr;
    // No free record lies below m_FreeHint, so the scan can start there. If records 3 and 7 die
    // while the hint is 10, Unlink lowers it to 3; the next call takes 3 and the one after scans
    // from 4 and finds 7.
    for (size_t i = m_FreeHint; i < m_Pool.size(); ++i) {
        ZParticle& particle = m_Pool[i];
        if (particle.alive == 0) {
            particle.alive = 1;
            ++m_LiveCount;
            m_FreeHint = i + 1;
            return &particle;
        }
    }
    m_FreeHint = m_Pool.size();
    return nullptr;
}

// The caller must already have set alive to 0, since lowering the hint offers this record for
// reuse.
void ZParticleEmiter::Unlink(ZParticle* particle)
{
    if (particle->prev)
        particle->prev->next = particle->next;
    if (particle->next)
        particle->next->prev = particle->prev;
    if (m_Head == particle)
        m_Head = particle->next;
    if (m_Tail == particle)
        m_Tail = particle->prev;
    if (!m_Tail)
        m_Tail = m_Head;
    particle->next = nullptr;
    particle->prev = nullptr;
    m_FreeHint = std::min(m_FreeHint, static_cast<size_t>(particle - m_Pool.data()));
    if (m_LiveCount > 0)
        --m_LiveCount;
}

// ---- Simulation ----------------------------------------------------------------------------------------

uint32_t ZParticleEmiter::Update(float dt, ZMatrix4* parent)
{
    if (dt < 0.0f)
        return 0;
    if (!m_PoolMade) {
        // The vector is not resized while particles live, which keeps the next and prev pointers
        // into it valid.
        m_Pool.assign(m_MaxParticles, ZParticle{});
        m_PoolMade = true;
        m_FreeHint = 0;
    }
    // Runs once: the angle is turned from degrees to radians in place and the rotation is built
    // from it, so the angle has to be set before the first Update.
    if (!m_AngleReady) {
        m_AngleReady = true;
        m_EmiterAngle *= DegreesToRadians;
        m_Rotation.SetRotate(m_EmiterAngle.x, m_EmiterAngle.y, m_EmiterAngle.z);
    }
    if (m_State == ZPS_STOPPED && m_LiveCount == 0)
        return ZPS_STOPPED;
    // A one-shot emitter is finished when it has emitted its quota and the last particle has died.
    // Clearing the count lets Continue start another run.
    if (m_State == ZPS_PLAYING && !m_Loop && m_EmittedCount >= m_MaxParticles && m_LiveCount == 0) {
        m_State = ZPS_STOPPED;
        m_EmittedCount = 0;
        return ZPS_STOPPED;
    }

    ZMatrix4 matrix = parent ? *parent * m_Rotation : m_Rotation;
    const ZVector3 translation = matrix.GetTranslateVector();
    // An all-zero previous position, as Reset leaves it, means none is known. Taking the current
    // one makes delta zero, so the first burst is not smeared out from the origin.
    if (m_PrevPosition == ZVector3())
        m_PrevPosition = translation;
    const ZVector3 delta = translation - m_PrevPosition;
    InvLifeTime = 1.0f / m_LifeTime;

    bool burst = false;
    m_FireTimer += dt;
    // The timer restarts at zero and keeps no remainder, so an Update fires at most one burst:
    // with a fire time of 0.005 s and a dt of 0.016 s it is still one.
    if (m_FireTimer > m_FireTime) {
        burst = m_State == ZPS_PLAYING && !m_Paused;
        m_FireTimer = 0.0f;
        // A rate of 0 stands for the whole pool in one burst, and the replacement stays in the
        // property.
        if (m_FireRate == 0)
            m_FireRate = m_MaxParticles;
    }

    if (m_Head) {
        // Spreads the size change over a full life: from 0.2 to 0.8 in 3 s, a dt of 0.5 s adds
        // 0.1. A random extra size given at birth is kept throughout.
        const float sizeStep = (m_EndSize - m_StartSize) * dt * InvLifeTime;
        // With a resistance of 5.5, a dt of 0.1 s keeps 45% of the push; from about 0.18 s on the
        // clamp stops at 0 instead of reversing it.
        const float damping = std::clamp(1.0f - dt * AirResistance, 0.0f, 1.0f);
        for (ZParticle* particle = m_Head; particle;) {
            // Read ahead of time because Unlink clears the particle's links.
            ZParticle* next = particle->next;
            if (particle->alive == 1) {
                particle->age += dt;
                if (particle->age >= m_LifeTime) {
                    particle->alive = 0;
                } else {
                    // The sum goes into the velocity without a further division by mass, so
                    // heavier particles fall faster, while wind moves them less. Mass must not be
                    // zero.
                    ZVector3 force = particle->push;
                    if (m_GravityInfluence)
                        force += Gravity * particle->mass;
                    if (m_WindInfluence)
                        force += Wind / particle->mass;
                    force = force * dt;
                    particle->velocity += force;
                    // Fades the push, not the velocity: the particle stops accelerating but keeps
                    // the speed it has.
                    if (m_AirSlowdown)
                        particle->push = particle->push * damping;
                    particle->position += particle->velocity * dt;
                    particle->size += sizeStep;
                    if (m_AnimationFrames > 1)
                        particle->frame = static_cast<uint32_t>(
                            FloatToInt(static_cast<float>(m_AnimationFrames) * particle->age * InvLifeTime));
                }
            }
            if (particle->alive == 0)
                Unlink(particle);
            particle = next;
        }
    }

    // New particles are added after the movement loop, so they are not aged or moved in the Update
    // that creates them.
    if (burst) {
        Emit(matrix, delta);
        matrix.SetOnlyTranslation(0.0f, 0.0f, 0.0f);
    }
    m_PrevPosition = matrix.GetTranslateVector();
    return m_LiveCount != 0 ? ZPS_PLAYING : m_State;
}

void ZParticleEmiter::Emit(const ZMatrix4& matrix, const ZVector3& delta)
{
    // Spaces the burst along the path travelled: a delta of 0.8 at a rate of 8 starts each
    // particle 0.1 further on, which avoids clumps behind a moving emitter.
    const ZVector3 step = delta / static_cast<float>(m_FireRate);
    const ZVector3 axis(matrix[8], matrix[9], matrix[10]);
    for (uint32_t i = 0; i < m_FireRate; ++i) {
        // Once a burst cannot take a record it takes none for the rest of it.
        if (m_LiveCount >= m_MaxParticles || (m_EmittedCount >= m_MaxParticles && !m_Loop))
            break;
        ZParticle* particle = AllocParticle();
        if (!particle)
            break;
        ++m_EmittedCount;
        particle->alive = 1;
        // A random starting age shortens the life: with a life time of 3 s and an offset of 1 s,
        // particles last between 2 and 3 s.
        particle->age = RandomFloat(m_LifeOffset);
        particle->velocity = ZVector3();
        particle->mass = RandomRange(m_MassOfParticle, m_MassOfParticle + m_MassOffset);
        particle->size = RandomRange(m_StartSize, m_StartSize + m_SizeOffset);
        ZVector3 offset;
        offset.z = RandomSigned(m_PositionOffset.z);
        offset.y = RandomSigned(m_PositionOffset.y);
        offset.x = RandomSigned(m_PositionOffset.x);
        particle->position = m_PrevPosition + matrix * offset;
        m_PrevPosition += step;
        // Fired along the matrix's third axis, and against it when the force is negative: -0.5 on
        // a mass of 0.2 gives a push of -2.5.
        particle->push = axis * m_InitialForce / particle->mass;

        particle->next = m_Head;
        particle->prev = nullptr;
        if (m_Head)
            m_Head->prev = particle;
        else
            m_Tail = particle;
        m_Head = particle;
    }
}

uint32_t ZParticleEmiter::GetParticleColor(const ZParticle& particle) const
{
    const float t = particle.age * InvLifeTime;
    ZColorRGBA color = m_Colors[3];
    if (t < 1.0f) {
        // Four colours sit a quarter of a life apart. At t = 0.3 the index is 1 and f is 0.2, so
        // the result is a fifth of the way from colour 1 to colour 2. Index 3 has no successor, so
        // colour 3 is held to the end.
        const int32_t i = std::clamp(FloatToInt(t * 4.0f), 0, 3);
        const int32_t j = std::min(i + 1, 3);
        if (j != i) {
            const float f = (t - static_cast<float>(i) * 0.25f) * 4.0f;
            const ZColorRGBA& a = m_Colors[i];
            const ZColorRGBA& b = m_Colors[j];
            color =
                ZColorRGBA(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f);
        }
    }
    // The sun of the engine-wide record (or the one the time of day animates); without a sun, white.
    ZColorRGB sun(1.0f, 1.0f, 1.0f);
    ZSun* light = Global && Global->Sun ? Global->Sun : ZSunMorpher::GetSun();
    if (light)
        sun = *light->GetDiffusePtr();
    // Packed as alpha, red, green, blue from the top byte down; sunlight tints the colour but
    // leaves alpha alone.
    return Channel(color.a * 255.0f) << 24 | Channel(color.r * sun.r * 255.0f) << 16 |
           Channel(color.g * sun.g * 255.0f) << 8 | Channel(color.b * sun.b * 255.0f);
}

// ---- Drawing -------------------------------------------------------------------------------------------

uint32_t ZParticleEmiter::WriteQuads(ZParticle*& cursor, uint32_t maxQuads, void* memory, float nominalWidth,
                                     float nominalHeight) const
{
    auto* vertices = static_cast<ZVERTEXPARTICLE*>(memory);
    // The frame grid, when the emitter animates and the grid fits its texture.
    const int64_t frameSize = m_FrameSize;
    // For a 512 x 512 texture and 64-texel frames there are 8 columns and a step of 0.125. Frame
    // 10 is then row 1, column 2, with its left edge at 0.25 and its top at 0.125.
    const int64_t columns = frameSize > 0 ? static_cast<int64_t>(nominalWidth) / frameSize : 0;
    const bool grid = m_AnimationFrames != 1 && columns > 0 && nominalHeight > 0.0f;
    const float fu = grid ? static_cast<float>(m_FrameSize) / nominalWidth : 1.0f;
    const float fv = grid ? static_cast<float>(m_FrameSize) / nominalHeight : 1.0f;

    uint32_t n = 0;
    for (; n < maxQuads && cursor; ++n) {
        const ZParticle& particle = *cursor;
        const uint32_t color = GetParticleColor(particle);
        float u[4] = {WholeU[0], WholeU[1], WholeU[2], WholeU[3]};
        float v[4] = {WholeV[0], WholeV[1], WholeV[2], WholeV[3]};
        if (grid) {
            const int64_t row = particle.frame / columns;
            const int64_t column = particle.frame % columns;
            const float left = static_cast<float>(column) * fu;
            const float top = static_cast<float>(row) * fv;
            const float us[4] = {left + fu, left, left + fu, left};
            const float vs[4] = {top + fv, top + fv, top, top};
            std::copy(us, us + 4, u);
            std::copy(vs, vs + 4, v);
        }
        for (uint32_t k = 0; k < 4; ++k) {
            ZVERTEXPARTICLE& vertex = vertices[n * 4 + k];
            vertex.Position = particle.position + BillboardCorners[k] * particle.size;
            vertex.Color = color;
            vertex.TexCoord = ZVector2(u[k], v[k]);
        }
        // Must follow the end of the list that Render started from: next from the head, prev from
        // the tail.
        cursor = m_FrontToBack ? particle.next : particle.prev;
    }
    return n;
}

long ZParticleEmiter::Render(ZRenderDevice* device, ZMatrix4*)
{
    if (ZRenderDevice::ShadowMappingInProgress == 1 || !m_Material)
        return 0;
    if (!device)
        device = ZRenderDriver::RenderDevice;
    IDirect3DDevice9* raw = RawDevice();
    if (!device || !raw || !AcquireShared())
        return 0;

    InvLifeTime = 1.0f / m_LifeTime;
    float nominalWidth = 0.0f;
    float nominalHeight = 0.0f;
    const ZMaterial* material = GetMaterial();
    if (ZTexture* texture = material ? material->GetTexture(ZTT_DIFFUSE) : nullptr) {
        raw->SetTexture(0, static_cast<IDirect3DTexture9*>(texture->GetCustomData()));
        // Frame Size is measured in full-detail texels, so the reduction is undone here: a stored
        // width of 256 with a shift of 1 counts as 512.
        const int shift = std::clamp(ZTypedObjectManager<ZTexture>::DetailShift, 0, 16);
        nominalWidth = static_cast<float>(static_cast<uint64_t>(texture->GetWidth()) << shift);
        nominalHeight = static_cast<float>(static_cast<uint64_t>(texture->GetHeight()) << shift);
    }
    raw->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Mode 0 blends by alpha; any other value adds the particles to what is already drawn.
    raw->SetRenderState(D3DRS_DESTBLEND, m_BlendMode == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);

    // The shared buffers hold SharedQuads particles; an emitter with more draws them in several batches.
    ZParticle* cursor = m_FrontToBack ? m_Head : m_Tail;
    // Each batch rewrites the same vertex buffer from its start. An empty list still passes
    // through once, setting state without drawing.
    do {
        void* memory = device->LockVertexBuffer(VertexBuffer, 1);
        if (!memory)
            return 0;
        const uint32_t quads = WriteQuads(cursor, SharedQuads, memory, nominalWidth, nominalHeight);
        device->UnlockVertexBuffer(VertexBuffer);
        raw->SetVertexShader(nullptr);
        raw->SetPixelShader(nullptr);
        raw->SetFVF(ZVERTEXPARTICLE_FVF);
        raw->SetVertexDeclaration(VertexDeclaration);
        if (quads > 0) {
            const UINT vertexCount = quads * 4;
            raw->SetStreamSource(0, VertexBuffer, 0, sizeof(ZVERTEXPARTICLE));
            raw->SetIndices(IndexBuffer);
            // Every quad has four vertices and two triangles, so the primitive count is half the
            // vertex count: 10 quads give 40 vertices and 20 triangles.
            raw->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, vertexCount / 2);
        }
    } while (cursor);
    return 0;
}
