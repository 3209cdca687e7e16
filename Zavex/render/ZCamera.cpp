/*
 * Keeps a view as two points, position and look-at, and moves them by direct calls, by following a
 * unit or by shaking. SetPosition, SetLookAt, Translate, Rotate and Transform end in
 * CorrectPosition, which pulls the look-at into the range; following, shaking and SetType write
 * the points directly. Update handles the followed unit first, then the node, the shake and the
 * sound listener, so the listener gets the final position. The range, the shake clock and the
 * shake offset are shared by all cameras.
 */
#include "render/ZCamera.h"
#include "render/IRenderUnits.h"
#include "sound/ZSoundDriver.h"

#include "ZRand.h"

#include <chrono>
#include <cmath>

// CorrectPosition reads the range at each call, so a changed range reaches a camera only at its
// next corrected move.
float ZCamera::RangeXMin = 0.0f;
float ZCamera::RangeXMax = 511.0f;
float ZCamera::RangeZMin = 0.0f;
float ZCamera::RangeZMax = 511.0f;

namespace {
// Milliseconds of the system's monotonic clock (its low 32 bits, as the system's millisecond timer).
uint32_t SystemMilliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast makes the value wrap about every 49.7 days, which does not matter for a random
    // seed.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Never null, because SetShakeClock replaces null with SystemMilliseconds; Shake calls it without
// a test.
ZCameraClock ShakeClock = SystemMilliseconds;

// The offset the last shaken frame added to position and look-at; shared by all cameras.
ZVector3 ShakeOffset;

// A followed unit is placed this far behind and above the point it looks at.
constexpr float FollowDistance = 20.0f;
constexpr float FollowLookDown = 10.0f;
constexpr float FollowHeight = 18.0f;
constexpr float ShakeStrengthScale = 0.46f;
// Just below 0.7071, the size of both components at 45 degrees, so a unit direction on the ground
// passes it on at least one axis.
constexpr float QuadrantThreshold = 0.705f;

// The positions of the axis views 0 to 5 (all look at the origin).
const ZVector3 AxisViewPositions[] = {
    ZVector3(0.0f, 1.0f, 0.0f), ZVector3(0.0f, -1.0f, 0.0f), ZVector3(-1.0f, 0.0f, 0.0f),
    ZVector3(1.0f, 0.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f),  ZVector3(0.0f, 0.0f, -1.0f),
};

// The shift that brings value into [low, high].
float RangeShift(float value, float low, float high)
{
    // With the range 0 to 511, a value of 520 gives -9, -3 gives 3 and 100 gives 0.
    if (value < low)
        return low - value;
    if (value > high)
        return high - value;
    return 0.0f;
}
} // namespace

// The old values are initialised from m_Position and m_LookAt, which works because the class
// declares those two first.
ZCamera::ZCamera()
    : m_Position(25.0f, 75.0f, 25.0f)
    , m_LookAt(0.0f, 0.0f, 0.0f)
    , m_OldPosition(m_Position)
    , m_OldLookAt(m_LookAt)
    , m_FOV(0.7853982f)
    , m_Roll(0.0f)
    , m_Aspect(1.3333334f)
    , m_ClipNear(1.0f)
    , m_ClipFar(130.0f)
    , m_DOF(false)
    , m_ViewType(ZCAMERAVIEW_USER)
    , m_Perspective(true)
    , m_ID(0)
    , m_AttachedUnit(nullptr)
    , m_ShakeElapsed(0.0f)
    , m_ShakeDuration(0.0f)
    , m_ShakeStrength(0.0f)
{}

// The followed unit is not copied: this camera has taken no reference on it, and its destructor
// would otherwise give one back.
ZCamera::ZCamera(const ZCamera& other)
    : ZNode(other)
    , m_Position(other.m_Position)
    , m_LookAt(other.m_LookAt)
    , m_OldPosition()
    , m_OldLookAt()
    , m_FOV(other.m_FOV)
    , m_Roll(other.m_Roll)
    , m_Aspect(other.m_Aspect)
    , m_ClipNear(other.m_ClipNear)
    , m_ClipFar(other.m_ClipFar)
    , m_DOF(false)
    , m_ViewType(other.m_ViewType)
    , m_Perspective(other.m_Perspective)
    , m_ID(other.m_ID)
    , m_AttachedUnit(nullptr)
    , m_ShakeElapsed(0.0f)
    , m_ShakeDuration(0.0f)
    , m_ShakeStrength(0.0f)
{}

ZCamera& ZCamera::operator=(const ZCamera& other)
{
    if (this == &other)
        return *this;
    ZNode::operator=(const_cast<ZCamera&>(other));
    m_Position = other.m_Position;
    m_LookAt = other.m_LookAt;
    m_OldPosition = other.m_OldPosition;
    m_OldLookAt = other.m_OldLookAt;
    m_FOV = other.m_FOV;
    m_Roll = other.m_Roll;
    m_Aspect = other.m_Aspect;
    m_ClipNear = other.m_ClipNear;
    m_ClipFar = other.m_ClipFar;
    m_DOF = other.m_DOF;
    m_ViewType = other.m_ViewType;
    m_Perspective = other.m_Perspective;
    m_ID = other.m_ID;
    // Goes through the setter instead of copying the pointer, so the previous unit's reference is
    // given back and one is taken on the new unit.
    SetAttachedUnit(other.m_AttachedUnit);
    m_ShakeElapsed = other.m_ShakeElapsed;
    m_ShakeDuration = other.m_ShakeDuration;
    m_ShakeStrength = other.m_ShakeStrength;
    return *this;
}

ZCamera::~ZCamera()
{
    SetAttachedUnit(nullptr);
}

uint32_t ZCamera::Update(float dt, ZMatrix4* parent)
{
    if (m_AttachedUnit) {
        IRenderUnits& units = ZGetRenderUnits();
        if (units.IsDead(m_AttachedUnit)) {
            // Only the unit is dropped; the points stay where the last followed frame left them.
            SetAttachedUnit(nullptr);
        } else {
            m_Position = units.GetPosition(m_AttachedUnit);
            // Computed before the camera is raised, so the height is not added to the look-at. A
            // unit at (100, 5, 50) facing (0, 0, 1) gives look-at (100, -5, 70) and position (100,
            // 23, 50).
            m_LookAt = m_Position + units.GetOrientation(m_AttachedUnit) * FollowDistance;
            m_LookAt.y -= FollowLookDown;
            m_Position.y += FollowHeight;
            m_OldLookAt = m_LookAt;
            m_OldPosition = m_Position;
        }
    }
    ZNode::Update(dt, parent);
    if (m_ShakeDuration != 0.0f)
        Shake(dt);
    if (SoundDriver) {
        ZVector3 listener(m_Position.x, m_Position.y, m_Position.z);
        SoundDriver->SetListenerAbsolutePosition(listener, dt);
    }
    return 0;
}

void ZCamera::SetPosition(const ZVector3& position)
{
    m_OldPosition = m_Position;
    m_Position = position;
    // The range is tested against the look-at alone, so a position outside it is kept as long as
    // the look-at is inside.
    CorrectPosition();
}

ZVector3& ZCamera::GetPosition()
{
    return m_Position;
}

void ZCamera::SetLookAt(const ZVector3& target)
{
    m_OldLookAt = m_LookAt;
    m_LookAt = target;
    CorrectPosition();
}

ZVector3& ZCamera::GetLookAt()
{
    return m_LookAt;
}

void ZCamera::SetType(ZCAMERAVIEW type)
{
    const int32_t index = static_cast<int32_t>(type);
    // This test also bounds the table index; the table's order must match the enum values 0 to 5.
    if (index >= ZCAMERAVIEW_TOP && index <= ZCAMERAVIEW_BACK) {
        m_Position = AxisViewPositions[index];
        m_LookAt = ZVector3(0.0f, 0.0f, 0.0f);
        m_Perspective = false;
    } else if (type == ZCAMERAVIEW_PERSPECTIVE || type == ZCAMERAVIEW_USER) {
        m_Perspective = true;
    }
    m_ViewType = type;
}

ZCAMERAVIEW ZCamera::GetType() const
{
    return m_ViewType;
}

void ZCamera::SetPerspectiveProjection(bool perspective)
{
    m_Perspective = perspective;
}

bool ZCamera::PerspectiveProjection() const
{
    return m_Perspective;
}

float ZCamera::GetFOV() const
{
    return m_FOV;
}

void ZCamera::SetFOV(float fov)
{
    m_FOV = fov;
}

uint32_t ZCamera::GetID() const
{
    return m_ID;
}

void ZCamera::SetID(uint32_t id)
{
    m_ID = id;
}

void ZCamera::EnableDOF(bool enable)
{
    m_DOF = enable;
}

bool ZCamera::IsDOFEnabled() const
{
    return m_DOF;
}

float ZCamera::GetRoll() const
{
    return m_Roll;
}

void ZCamera::SetRoll(float roll)
{
    m_Roll = roll;
}

float ZCamera::GetAspect() const
{
    return m_Aspect;
}

void ZCamera::SetAspect(float aspect)
{
    m_Aspect = aspect;
}

float ZCamera::GetClipNear() const
{
    return m_ClipNear;
}

void ZCamera::SetClipNear(float clip)
{
    m_ClipNear = clip;
}

float ZCamera::GetClipFar() const
{
    return m_ClipFar;
}

void ZCamera::SetClipFar(float clip)
{
    m_ClipFar = clip;
}

ZCO ZCamera::GetCameraOrientation() const
{
    ZVector3 d = m_LookAt - m_Position;
    d.y = 0.0f;
    d.Normalize();
    // If x is below the threshold, z must be above it in size, so its sign decides. The default
    // view has the ground direction (-0.7071, 0, -0.7071); x passes the threshold, and the result
    // is ZCO_MINUS_X.
    if (std::fabs(d.x) < QuadrantThreshold)
        return d.z > QuadrantThreshold ? ZCO_PLUS_Z : ZCO_MINUS_Z;
    return d.x > QuadrantThreshold ? ZCO_PLUS_X : ZCO_MINUS_X;
}

void ZCamera::CorrectPosition()
{
    // A look-at x of 520 with the maximum 511 moves both points by -9, which keeps the viewing
    // angle and distance.
    const ZVector3 shift(RangeShift(m_LookAt.x, RangeXMin, RangeXMax), 0.0f,
                         RangeShift(m_LookAt.z, RangeZMin, RangeZMax));
    m_Position += shift;
    m_LookAt += shift;
}

void ZCamera::Translate(const ZVector3& delta, int movePosition, int moveLookAt)
{
    SaveOldValues();
    if (movePosition)
        m_Position += delta;
    if (moveLookAt)
        m_LookAt += delta;
    CorrectPosition();
}

void ZCamera::Rotate(float x, float y, float z, bool aroundLookAt)
{
    SaveOldValues();
    // With all angles zero the matrix is skipped, but the old values are still saved and the range
    // is still applied.
    if (x != 0.0f || y != 0.0f || z != 0.0f) {
        ZMatrix4 rotation;
        rotation.SetRotate(x, y, z);
        // The offset from the fixed point is turned and added back, so the fixed point stays put
        // until the range correction.
        if (aroundLookAt)
            m_Position = m_LookAt + rotation * (m_Position - m_LookAt);
        else
            m_LookAt = m_Position + rotation * (m_LookAt - m_Position);
    }
    CorrectPosition();
}

void ZCamera::Transform(const ZMatrix4& matrix)
{
    SaveOldValues();
    m_LookAt = m_Position + matrix * (m_LookAt - m_Position);
    CorrectPosition();
}

void ZCamera::ShakeCamera(float strength, float duration)
{
    // Strength 1 is stored as 0.46 and gives a first offset of length 0.92, twice the stored
    // value. A call during a shake restarts it from the beginning.
    m_ShakeStrength = strength * ShakeStrengthScale;
    m_ShakeDuration = duration;
    m_ShakeElapsed = 0.0f;
}

void ZCamera::Attach(ZMovableEntity* unit)
{
    SetAttachedUnit(unit == m_AttachedUnit ? nullptr : unit);
}

void ZCamera::SetShakeClock(ZCameraClock clock)
{
    ShakeClock = clock ? clock : SystemMilliseconds;
}

const ZVector3& ZCamera::GetShakeOffset()
{
    return ShakeOffset;
}

void ZCamera::Shake(float dt)
{
    SaveOldValues();
    // The fall is steep at first: half way through, the factor is 1 / 2.2222 - 0.25, about 0.2,
    // against 2 at the start.
    if (m_ShakeElapsed < m_ShakeDuration) {
        // Falls from 2 x strength at the start to 0 at the end of the shake.
        const float k = (1.0f / (m_ShakeElapsed * 3.55555f / m_ShakeDuration + 0.44444f) - 0.25f) * m_ShakeStrength;
        // Seeded again on each shaken frame, so the same clock value gives the same direction; a
        // fixed clock makes a shake repeatable.
        ZSRand(ShakeClock());
        const int r1 = ZRand();
        const int r2 = ZRand();
        // The previous offset is taken out before a new one is added, otherwise the offsets would
        // pile up and the camera would drift.
        m_LookAt -= ShakeOffset;
        m_Position -= ShakeOffset;
        ShakeOffset = ZVector3(static_cast<float>(r1) / static_cast<float>(ZRAND_MAX) - 0.5f, 0.0f,
                               static_cast<float>(r2) / static_cast<float>(ZRAND_MAX) - 0.5f);
        // Only the direction is random; normalising first makes k the length of the offset. With y
        // at 0 the shake stays horizontal.
        ShakeOffset.Normalize();
        ShakeOffset *= k;
        m_LookAt += ShakeOffset;
        m_Position += ShakeOffset;
        m_ShakeElapsed += dt;
    } else {
        // A duration of zero is what stops Update from calling Shake again.
        m_ShakeDuration = 0.0f;
        m_ShakeElapsed = 0.0f;
    }
}

void ZCamera::SaveOldValues()
{
    m_OldPosition = m_Position;
    m_OldLookAt = m_LookAt;
}

void ZCamera::SetAttachedUnit(ZMovableEntity* unit)
{
    if (unit == m_AttachedUnit)
        return;
    IRenderUnits& units = ZGetRenderUnits();
    // The new reference is taken before the old one is released, and the member is switched in
    // between, so the camera no longer points at the previous unit if the release destroys it.
    units.AddRef(unit);
    ZMovableEntity* previous = m_AttachedUnit;
    m_AttachedUnit = unit;
    units.Release(previous);
}
