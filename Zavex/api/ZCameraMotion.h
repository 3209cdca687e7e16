#pragma once
// ZCameraMotion: the player's camera control with inertia. Outside editor mode a direction letter does not
// move the camera at once: it adds to a pan velocity, sets a zoom velocity or a spin, and Step (once per
// frame) applies them with deceleration, a pan speed limit that grows with the eye's height, height limits,
// a least distance between eye and look-at point and a margin that keeps the view over the map. In editor
// mode the letters move the camera directly. One instance (Get), zero at load. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"

class ZCamera;
class ZMap;

class ZAVEX_API ZCameraMotion
{
public:
    static constexpr float LowestHeight = 8.0f;
    static constexpr float HighestHeight = 69.0f;
    static constexpr float PanDeceleration = 0.23f;
    static constexpr float PanStop = 0.0529f;  // squared length
    static constexpr float ZoomDecay = 6.9f;   // per second
    static constexpr float ZoomStop = 0.0023f; // squared length
    static constexpr float SpinSnap = 0.46f;   // of the maximum spin
    static constexpr float LeastDistance = 17.0f;
    static constexpr float MapMargin = 1.25f; // of the eye-to-look-at distance

    static ZCameraMotion& Get();

    // One input: W, S, A, D pan (forward, back, left, right), F and H spin (the sign of amount gives the
    // direction), T and G zoom in and out, Q turns the look-at point about the eye at once; case is ignored
    // and any other letter does nothing. dt is the frame time in seconds.
    void Input(ZCamera& camera, unsigned char letter, float amount, float dt, bool editor);
    // The frame's motion (a negative dt, the game clock's reset step, counts as 0); false when the view came too near a
    // map edge and was pushed back.
    bool Step(ZCamera& camera, const ZMap* map, float dt);
    // The camera follows a pan this frame without slowing down (centring on the selection).
    void MarkMoved() { m_Moved = true; }
    // A level load stops the spin.
    void StopSpin();
    // Back to the state at load (tests, shut-down).
    void Reset();

    void SetMaxSpin(float spin) { m_MaxSpin = spin; }
    float GetMaxSpin() const { return m_MaxSpin; }
    float GetMaxPanSpeed() const { return m_MaxPanSpeed; }
    const ZVector3& GetVelocity() const { return m_Velocity; }
    const ZVector3& GetZoomVelocity() const { return m_ZoomVelocity; }
    float GetSpin() const { return m_Spin; }

private:
    void LimitPan();

    ZVector3 m_Velocity;
    ZVector3 m_ZoomVelocity;
    float m_Spin = 0.0f;
    bool m_Moved = false;
    bool m_Spun = false;
    bool m_Zoomed = false;
    float m_MaxPanSpeed = 0.0f;
    float m_MaxSpin = 0.23f;
};
