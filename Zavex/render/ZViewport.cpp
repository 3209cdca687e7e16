/*
 * Holds the camera reference and the window pointer of one view, and passes size and unprojection
 * requests on to the window. Both constructors end in the three-argument one, and a given camera
 * enters through SetCamera, which keeps the reference count balanced.
 */
#include "render/ZViewport.h"

#include "ZWinTypes.h"
#include "render/ZCamera.h"
#include "render/ZRenderWindow.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t DefaultGrey = 135;
} // namespace

ZViewport::ZViewport()
    : ZViewport(nullptr, ZVIEWPORTTYPE_DEFAULT, nullptr)
{}

ZViewport::ZViewport(ZRenderWindow* window, ZVIEWPORTTYPE type, ZCamera* camera)
    : m_ID(0)
    , m_Red(DefaultGrey)
    , m_Green(DefaultGrey)
    , m_Blue(DefaultGrey)
    , m_Name(nullptr)
    , m_Enabled(true)
    , m_Type(type)
    , m_DetailLevel(ZVIEWPORTDETAILLEVEL_DEFAULT)
    , m_Camera(nullptr)
    , m_RenderWindow(window)
{
    // SetCamera releases whatever m_Camera holds, so the initializer list must have set it to null
    // first.
    if (type == ZVIEWPORTTYPE_GIVEN_CAMERA)
        SetCamera(camera);
    else
        m_Camera = new (std::nothrow) ZCamera(); // the creation reference is the viewport's
}

ZViewport::~ZViewport()
{
    // The name comes from strdup, so it goes back through free, not delete.
    std::free(m_Name);
    if (m_Camera)
        m_Camera->Release();
    ZRenderWindow::Release(m_RenderWindow);
}

void ZViewport::SetColor(uint32_t red, uint32_t green, uint32_t blue)
{
    m_Red = red;
    m_Green = green;
    m_Blue = blue;
}

void ZViewport::SetViewportType(ZVIEWPORTTYPE type, ZCamera* camera)
{
    m_Type = type;
    // Any other type leaves the present camera in place.
    if (type == ZVIEWPORTTYPE_GIVEN_CAMERA)
        SetCamera(camera);
}

void ZViewport::SetCamera(ZCamera* camera)
{
    // The new reference is taken before the old one is released, so setting the camera already
    // held cannot drop its last reference.
    if (camera)
        camera->AddRef();
    ZCamera* previous = m_Camera;
    m_Camera = camera;
    if (previous)
        previous->Release();
}

void ZViewport::SetName(const char* name)
{
    std::free(m_Name);
    m_Name = name ? strdup(name) : nullptr;
}

long ZViewport::GetWidth() const
{
    return m_RenderWindow ? m_RenderWindow->GetWidth() : 0;
}

long ZViewport::GetHeight() const
{
    return m_RenderWindow ? m_RenderWindow->GetHeight() : 0;
}

long ZViewport::Unproject(float x, float y, ZVector3& origin, ZVector3& direction) const
{
    if (!m_RenderWindow) {
        origin = direction = ZVector3();
        return E_FAIL;
    }
    return m_RenderWindow->Unproject(x, y, origin, direction);
}
