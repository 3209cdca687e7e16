#include "api/ZCameraMotion.h"

#include "render/ZCamera.h"
#include "world/ZMap.h"

#include <cctype>
#include <cmath>

namespace {
ZVector3 Normalised(ZVector3 v)
{
    v.Normalize();
    return v;
}
} // namespace

ZCameraMotion& ZCameraMotion::Get()
{
    static ZCameraMotion motion;
    return motion;
}

void ZCameraMotion::Reset()
{
    *this = ZCameraMotion();
}

void ZCameraMotion::StopSpin()
{
    m_Spin = 0.0f;
    m_Spun = false;
}

void ZCameraMotion::LimitPan()
{
    if (m_Velocity.Length() > m_MaxPanSpeed)
        m_Velocity = Normalised(m_Velocity) * m_MaxPanSpeed;
}

void ZCameraMotion::Input(ZCamera& camera, unsigned char letter, float amount, float dt, bool editor)
{
    dt = std::fmax(dt, 0.0f);
    const ZVector3 forward = Normalised(camera.GetLookAt() - camera.GetPosition());
    const ZVector3 v = forward * (amount * dt);
    const ZVector3 flat(v.x, 0.0f, v.z);
    const ZVector3 side = Normalised(forward.Cross(ZVector3(0.0f, 1.0f, 0.0f))) * (amount * dt);
    const auto pan = [&](const ZVector3& delta) {
        if (editor) {
            camera.Translate(delta, 1, 1);
            return;
        }
        m_Moved = true;
        m_Velocity += delta;
        LimitPan();
    };
    switch (std::toupper(letter)) {
    case 'W':
        pan(flat);
        break;
    case 'S':
        pan(ZVector3(-flat.x, 0.0f, -flat.z));
        break;
    case 'A':
        pan(side);
        break;
    case 'D':
        pan(ZVector3(-side.x, -side.y, -side.z));
        break;
    case 'F':
    case 'H':
        if (editor) {
            camera.Rotate(0.0f, amount, 0.0f, true);
            break;
        }
        m_Spun = true;
        m_Spin += amount;
        m_Spin = std::fmax(-m_MaxSpin, std::fmin(m_MaxSpin, m_Spin));
        break;
    case 'T':
        m_Zoomed = true;
        m_ZoomVelocity = forward * amount;
        break;
    case 'G':
        m_Zoomed = true;
        m_ZoomVelocity = forward * -amount;
        break;
    case 'Q':
        camera.Rotate(0.0f, amount, 0.0f, false);
        break;
    default:
        break;
    }
}

bool ZCameraMotion::Step(ZCamera& camera, const ZMap* map, float dt)
{
    // The game clock's reset step (-1 after a level load) is no time at all: a negative step would spin a
    // resting camera up instead of slowing it down.
    dt = std::fmax(dt, 0.0f);
    if (!m_Moved) {
        m_Velocity -= Normalised(m_Velocity) * PanDeceleration;
        if (m_Velocity.LengthSquared() < PanStop)
            m_Velocity = ZVector3();
    }
    if (!m_Spun) {
        m_Spin += m_Spin >= 0.0f ? -m_MaxSpin * dt : m_MaxSpin * dt;
        if (std::fabs(m_Spin) <= SpinSnap * m_MaxSpin)
            m_Spin = 0.0f;
        if (std::fabs(m_Spin) >= m_MaxSpin)
            m_Spin = std::copysign(m_MaxSpin, m_Spin);
    }
    if (!m_Zoomed) {
        if (m_ZoomVelocity.LengthSquared() <= ZoomStop)
            m_ZoomVelocity = ZVector3();
        else
            m_ZoomVelocity -= m_ZoomVelocity * (dt * ZoomDecay);
    }
    m_Moved = m_Spun = m_Zoomed = false;

    camera.Translate(m_Velocity, 1, 1);
    if (camera.GetLookAt().y + m_ZoomVelocity.y > LowestHeight &&
        camera.GetPosition().y + m_ZoomVelocity.y < HighestHeight)
        camera.Translate(m_ZoomVelocity, 1, 1);
    m_MaxPanSpeed = (camera.GetPosition().y - LowestHeight) * 2.29f / (HighestHeight - LowestHeight) + 0.01f;

    const ZVector3 lookAt = camera.GetLookAt();
    const ZVector3 away = camera.GetPosition() - lookAt;
    if (away.LengthSquared() < LeastDistance * LeastDistance)
        camera.SetPosition(lookAt + Normalised(away) * LeastDistance);
    if (m_Spin != 0.0f)
        camera.Rotate(0.0f, m_Spin * dt, 0.0f, true);

    bool inside = true;
    if (map) {
        // The points a margin beyond the look-at point along each axis must lie on the map; a point off it
        // pushes the view back. Where both points of an axis are off (the map is narrower than the margin
        // along it) no push can help, and pushing one way then the other made the view jump every frame:
        // that axis is left alone.
        const ZVector3 centre = camera.GetLookAt();
        const float d = MapMargin * (camera.GetPosition() - centre).Length();
        const float points[2][2][2] = {{{centre.x + d, centre.z}, {centre.x - d, centre.z}},
                                       {{centre.x, centre.z + d}, {centre.x, centre.z - d}}};
        for (const auto& axis : points) {
            float dx[2] = {0.0f, 0.0f};
            float dz[2] = {0.0f, 0.0f};
            const bool on[2] = {map->IsOnTheMap(axis[0][0], axis[0][1], dx[0], dz[0]),
                                map->IsOnTheMap(axis[1][0], axis[1][1], dx[1], dz[1])};
            if (on[0] == on[1])
                continue;
            const int off = on[0] ? 1 : 0;
            camera.Translate(ZVector3(dx[off], 0.0f, dz[off]), 1, 1);
            inside = false;
        }
    }
    return inside;
}
