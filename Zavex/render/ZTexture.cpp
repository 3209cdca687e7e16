/*
 * Manages what a texture object owns: a private copy of its source name and one reference on the
 * native texture. CopyFrom acquires both without releasing anything, so the old ones must be gone
 * before it runs. GiveBack returns the native texture through the render device and is shared by
 * assignment and the destructor.
 */
#include "render/ZTexture.h"

#include "IDirect3DBaseTexture9.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"

#include <cstring>

namespace {
char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}
} // namespace

ZTexture::ZTexture(const char* name)
    : m_Handle(0xFFFFFFFFu)
    , m_TextureFlags(0)
    , m_Width(0)
    , m_Height(0)
    , m_SourceName(CopyText(name))
    , m_CustomData(nullptr)
{
    m_ClassID = ClassID;
}

ZTexture::ZTexture(const ZTexture& other)
    : ZObject(other)
    , m_Handle(0xFFFFFFFFu)
    , m_TextureFlags(0)
    , m_Width(0)
    , m_Height(0)
    , m_SourceName(nullptr)
    , m_CustomData(nullptr)
{
    CopyFrom(other);
}

ZTexture& ZTexture::operator=(const ZTexture& other)
{
    if (&other != this) {
        // Has to come before CopyFrom, which overwrites the pointer that ReleaseTexture needs. The
        // self-assignment test matters too, as the source name would be deleted before being
        // copied.
        GiveBack();
        delete[] m_SourceName;
        m_SourceName = nullptr;
        CopyFrom(other);
    }
    return *this;
}

ZTexture::~ZTexture()
{
    GiveBack();
    delete[] m_SourceName;
}

long ZTexture::SetFileSource()
{
    return 0;
}

void ZTexture::CopyFrom(const ZTexture& other)
{
    m_Handle = other.m_Handle;
    m_TextureFlags = other.m_TextureFlags;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_SourceName = CopyText(other.m_SourceName);
    m_CustomData = other.m_CustomData;
    // The render device gives one reference back per texture object.
    if (m_CustomData)
        static_cast<IDirect3DBaseTexture9*>(m_CustomData)->AddRef();
}

void ZTexture::GiveBack()
{
    if (ZRenderDevice* device = ZRenderDriver::RenderDevice)
        device->ReleaseTexture(this);
    // Cleared only after the device has been handed this object with the pointer still set.
    m_CustomData = nullptr;
}
