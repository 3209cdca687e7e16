#pragma once
// ZTexture: an engine object (class id 19) that stands for one native texture owned by the render plug-in.
// The engine never decodes images: the texture manager finds the file and the render device's LoadTexture
// reads it and fills the texture (size, native texture in the custom data, flag 2 for alpha). Drawers hand
// the custom data to effect parameters or to the raw device. The destructor gives the native texture back
// through the render device's ReleaseTexture.
//
// Exported with a fixed layout: the render plug-in creates textures and the game wraps native textures of its
// own. Only the destructor overrides a ZObject operation. The native texture is the device's texture object; a copy
// shares it and takes a reference of its own on it, so every copy gives it back once.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZClassIds.h"

#include <cstdint>

// Texture detail levels: each selects a file-name suffix and a size shift for textures loaded afterwards.
enum ZTEXTUREDETAIL : uint32_t
{
    ZTD_ULTRA = 0,  // "ul", full size
    ZTD_HIGH = 1,   // "hi", full size
    ZTD_MEDIUM = 2, // "me", halved once
    ZTD_LOW = 3,    // "lo", halved twice
};

class ZAVEX_API ZTexture : public ZObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_TEXTURE;
    // Flag bit of a texture with alpha (set by the texture's creator; the engine only reads it).
    static constexpr uint32_t FlagAlpha = 2;

    // Class id 19, handle 0xFFFFFFFF, everything else 0; a copy of name becomes the source name.
    explicit ZTexture(const char* name = nullptr);
    // Copies all six fields; the copy owns its own source name and holds its own reference on the native
    // texture.
    ZTexture(const ZTexture& other);
    ZTexture& operator=(const ZTexture& other);
    using ZObject::operator=;

    /* 0 */ ~ZTexture() override;

    void SetHandle(unsigned long handle) { m_Handle = static_cast<uint32_t>(handle); }
    unsigned long GetHandle() const { return m_Handle; }
    void SetWidth(unsigned long width) { m_Width = static_cast<uint32_t>(width); }
    unsigned long GetWidth() const { return m_Width; }
    void SetHeight(unsigned long height) { m_Height = static_cast<uint32_t>(height); }
    unsigned long GetHeight() const { return m_Height; }
    // The native texture (borrowed).
    void SetCustomData(void* data) { m_CustomData = data; }
    void* GetCustomData() const { return m_CustomData; }
    // flags |= bits.
    void SetFlag(unsigned long bits) { m_TextureFlags |= static_cast<uint32_t>(bits); }
    // True when every bit of bits is set.
    bool CheckFlag(unsigned long bits) const
    {
        return (m_TextureFlags & static_cast<uint32_t>(bits)) == static_cast<uint32_t>(bits);
    }
    unsigned long GetTextureFlags() const { return m_TextureFlags; }
    // The name given to the constructor, or null.
    const char* GetSourceName() const { return m_SourceName; }
    // Does nothing; returns 0.
    long SetFileSource();

private:
    void CopyFrom(const ZTexture& other);
    void GiveBack();

    uint32_t m_Handle;
    uint32_t m_TextureFlags;
    uint32_t m_Width;
    uint32_t m_Height;
    char* m_SourceName;
    void* m_CustomData;
};
