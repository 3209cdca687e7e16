#pragma once
// ZCamera: the scene node the render device turns into view and projection matrices. It is defined by a
// position and a look-at point and carries the projection settings (field of view in radians, roll, aspect,
// near and far clip, view type, perspective flag). It can follow a unit, shake, be moved, turned and
// transformed; every move keeps the look-at point inside the level's camera range (Range* statics, set by
// the map script) by shifting position and look-at together, never in height. Each update also places the
// sound listener at the camera.
//
// Ownership: a followed unit holds one reference from the camera while it is followed (released when the
// camera lets go of it, when the unit is found dead, and with the camera), so a unit freed elsewhere is
// never touched. Main thread only.
//
// Exported with a fixed virtual order: slots 0-33 are ZNode's, the camera's own continue at 34.
#include "ZExport.h"
#include "core/ZMatrix4.h"
#include "core/ZNode.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZMovableEntity;

// The view of a camera. 0 to 5 look at the origin along an axis without perspective; 6 and 7 are free
// perspective views.
enum ZCAMERAVIEW : int32_t
{
    ZCAMERAVIEW_TOP = 0,    // from (0, 1, 0)
    ZCAMERAVIEW_BOTTOM = 1, // from (0, -1, 0)
    ZCAMERAVIEW_LEFT = 2,   // from (-1, 0, 0)
    ZCAMERAVIEW_RIGHT = 3,  // from (1, 0, 0)
    ZCAMERAVIEW_FRONT = 4,  // from (0, 0, 1)
    ZCAMERAVIEW_BACK = 5,   // from (0, 0, -1)
    ZCAMERAVIEW_PERSPECTIVE = 6,
    ZCAMERAVIEW_USER = 7, // the default
};

// The compass quadrant of the view direction.
enum ZCO : int32_t
{
    ZCO_MINUS_Z = 0,
    ZCO_PLUS_Z = 1,
    ZCO_MINUS_X = 2,
    ZCO_PLUS_X = 3,
};

// Milliseconds of the system clock (seeds the shake's random numbers).
using ZCameraClock = uint32_t (*)();

class ZAVEX_API ZCamera : public ZNode
{
public:
    // The camera range (look-at bounds on x and z): 0 to 511 until a level sets them.
    static float RangeXMin;
    static float RangeXMax;
    static float RangeZMin;
    static float RangeZMax;

    // Position (25, 75, 25) looking at the origin; field of view pi/4, aspect 4/3, clips 1 and 130, view 7,
    // perspective.
    ZCamera();
    // Copies position, look-at and the projection settings (and id); the old values start at the origin,
    // without depth of field, unit or shake.
    ZCamera(const ZCamera& other);
    // The node part and every member; the followed unit gains the camera's reference.
    ZCamera& operator=(const ZCamera& other);
    using ZNode::operator=;
    using ZNode::Rotate;

    /* 0 */ ~ZCamera() override;
    // Follows the attached unit (dropping a dead one), updates the node, runs the shake and moves the
    // sound listener to the position. Returns 0.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // The old position is kept; then CorrectPosition.
    /* 16 */ void SetPosition(const ZVector3& position) override;
    /* 17 */ ZVector3& GetPosition() override;
    // The old look-at is kept; then CorrectPosition.
    /* 33 */ void SetLookAt(const ZVector3& target) override;
    /* 34 */ virtual ZVector3& GetLookAt();
    // Views 0 to 5 place the camera on their axis looking at the origin without perspective; 6 and 7 turn
    // perspective on and keep the points; any other value is only stored.
    /* 35 */ virtual void SetType(ZCAMERAVIEW type);
    /* 36 */ virtual ZCAMERAVIEW GetType() const;
    /* 37 */ virtual void SetPerspectiveProjection(bool perspective);
    /* 38 */ virtual bool PerspectiveProjection() const;
    /* 39 */ virtual float GetFOV() const;
    /* 40 */ virtual void SetFOV(float fov);
    /* 41 */ virtual uint32_t GetID() const;
    /* 42 */ virtual void SetID(uint32_t id);
    /* 43 */ virtual void EnableDOF(bool enable);
    /* 44 */ virtual bool IsDOFEnabled() const;
    /* 45 */ virtual float GetRoll() const;
    /* 46 */ virtual void SetRoll(float roll);
    /* 47 */ virtual float GetAspect() const;
    /* 48 */ virtual void SetAspect(float aspect);
    /* 49 */ virtual float GetClipNear() const;
    /* 50 */ virtual void SetClipNear(float clip);
    /* 51 */ virtual float GetClipFar() const;
    /* 52 */ virtual void SetClipFar(float clip);
    // The quadrant of the view direction on the ground (threshold 0.705 on each axis).
    /* 53 */ virtual ZCO GetCameraOrientation() const;
    // Shifts position and look-at together so that the look-at lies inside the camera range on x and z.
    /* 54 */ virtual void CorrectPosition();
    // Keeps both old values; adds delta to the position and/or the look-at; then CorrectPosition.
    /* 55 */ virtual void Translate(const ZVector3& delta, int movePosition, int moveLookAt);
    // Keeps both old values; with any non-zero angle (radians, as ZMatrix4::SetRotate) turns the look-at
    // about the position, or with aroundLookAt the position about the look-at; then CorrectPosition.
    /* 56 */ virtual void Rotate(float x, float y, float z, bool aroundLookAt);
    // Keeps both old values; turns the look-at about the position by the matrix's 3x3 part; then
    // CorrectPosition.
    /* 57 */ virtual void Transform(const ZMatrix4& matrix);

    // Shakes for duration seconds with strength x 0.46; duration 0 means no shake.
    void ShakeCamera(float strength, float duration);
    // Attaching the unit already followed lets it go; any other pointer (null included) becomes the unit
    // followed.
    void Attach(ZMovableEntity* unit);
    ZMovableEntity* GetAttachedUnit() const { return m_AttachedUnit; } // borrowed
    ZVector3& GetOldPosition() { return m_OldPosition; }
    ZVector3& GetOldLookAt() { return m_OldLookAt; }
    float GetShakeDuration() const { return m_ShakeDuration; }
    float GetShakeElapsed() const { return m_ShakeElapsed; }
    float GetShakeStrength() const { return m_ShakeStrength; }

    // The clock that seeds the shake's random numbers (null restores the system clock).
    static void SetShakeClock(ZCameraClock clock);
    // The offset the last shaken frame left in every camera's position and look-at.
    static const ZVector3& GetShakeOffset();

protected:
    ZVector3 m_Position;
    ZVector3 m_LookAt;
    ZVector3 m_OldPosition;
    ZVector3 m_OldLookAt;
    float m_FOV;
    float m_Roll;
    float m_Aspect;
    float m_ClipNear;
    float m_ClipFar;
    bool m_DOF;
    ZCAMERAVIEW m_ViewType;
    bool m_Perspective;
    uint32_t m_ID;
    ZMovableEntity* m_AttachedUnit; // one reference while attached
    float m_ShakeElapsed;
    float m_ShakeDuration;
    float m_ShakeStrength;

private:
    void Shake(float dt);
    void SaveOldValues();
    void SetAttachedUnit(ZMovableEntity* unit);
};
