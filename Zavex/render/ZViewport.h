#pragma once
// ZViewport: ties a render window to a camera, with a background colour (0-255 per channel, grey 135 at
// first), a name, an id (given by the facade), an enabled flag and a detail level. Cursor and screen points
// are unprojected through its window.
//
// Ownership: the viewport holds one reference on its camera, whether it made the camera itself (every type
// but 1) or was given it (type 1, SetCamera, SetViewportType with type 1: the given camera gains a
// reference, the one held before is released). It releases its window when it is destroyed; SetRenderWindow
// only stores the new pointer (the caller has released the old window). Main thread only.
#include "ZExport.h"
#include "render/ZViewportType.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZCamera;
class ZRenderWindow;

enum ZVIEWPORTTYPE : int32_t
{
    ZVIEWPORTTYPE_GIVEN_CAMERA = 1, // uses the camera it is given
    ZVIEWPORTTYPE_GAME = 2,         // the game's window
    ZVIEWPORTTYPE_DEFAULT = 5,
};

enum ZVIEWPORTDETAILLEVEL : int32_t
{
    ZVIEWPORTDETAILLEVEL_DEFAULT = 6,
};

class ZAVEX_API ZViewport
{
public:
    // Type 5 with a camera of its own and no window.
    ZViewport();
    // Type 1 takes camera (may be null); any other type makes a camera of its own and ignores camera.
    ZViewport(ZRenderWindow* window, ZVIEWPORTTYPE type, ZCamera* camera);
    ZViewport(const ZViewport&) = delete;
    ZViewport& operator=(const ZViewport&) = delete;
    // Frees the name and releases the camera and the window.
    virtual ~ZViewport();

    void Enable(bool enable) { m_Enabled = enable; }
    bool IsEnabled() const { return m_Enabled; }
    void SetColor(uint32_t red, uint32_t green, uint32_t blue);
    uint32_t GetR() const { return m_Red; }
    uint32_t GetG() const { return m_Green; }
    uint32_t GetB() const { return m_Blue; }
    void SetID(uint32_t id) { m_ID = id; }
    uint32_t GetID() const { return m_ID; }
    void SetDetailLevel(ZVIEWPORTDETAILLEVEL level) { m_DetailLevel = level; }
    ZVIEWPORTDETAILLEVEL GetDetailLevel() const { return m_DetailLevel; }
    ZVIEWPORTTYPE GetViewportType() const { return m_Type; }
    // Stores the type; type 1 also takes camera as SetCamera does.
    void SetViewportType(ZVIEWPORTTYPE type, ZCamera* camera);
    ZCamera* GetCamera() const { return m_Camera; } // borrowed
    // The viewport takes a reference on camera (may be null) and releases the camera it held.
    void SetCamera(ZCamera* camera);
    ZRenderWindow* GetRenderWindow() const { return m_RenderWindow; } // borrowed
    // Plain store: the window held before is not released.
    void SetRenderWindow(ZRenderWindow* window) { m_RenderWindow = window; }
    const char* GetName() const { return m_Name; }
    // Keeps a copy of name (null: no name).
    void SetName(const char* name);

    // The window's size in pixels; 0 without a window.
    long GetWidth() const;
    long GetHeight() const;
    // The world ray through the window pixel (x, y): the window's Unproject and its result (E_FAIL and a
    // zero ray without a window).
    long Unproject(float x, float y, ZVector3& origin, ZVector3& direction) const;

protected:
    uint32_t m_ID;
    uint32_t m_Red;
    uint32_t m_Green;
    uint32_t m_Blue;
    char* m_Name; // owned
    bool m_Enabled;
    ZVIEWPORTTYPE m_Type;
    ZVIEWPORTDETAILLEVEL m_DetailLevel;
    ZCamera* m_Camera;             // one reference
    ZRenderWindow* m_RenderWindow; // released with the viewport
};
