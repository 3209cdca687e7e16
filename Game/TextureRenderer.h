#pragma once
// TextureRenderer: the game's video renderer. It accepts 24-bit RGB video only, makes a texture of exactly
// the video's size on the raw device (one level, X8R8G8B8, managed) and copies every picture it is given
// into it with one lock, rows in the order they come: the decoder's pictures are bottom-up, so the texture
// holds the picture upside down and is drawn mirrored back (DrawMovieFrame).
//
// Threads: DoRenderSample runs on the movie's streaming thread while the main thread draws the texture;
// the texture's lock keeps the device from copying texels while they are written (IDirect3DTexture9).
// CheckMediaType and SetMediaType run before streaming starts.
//
// Failures show the box "DirectShow CaptureTex9 Sample" (the error log and standard error) and return the
// status.
#include "D3D9Types.h"
#include "ZMediaType.h"

#include <cstdint>

class IDirect3DDevice9;
class IDirect3DTexture9;

class TextureRenderer
{
public:
    // Holds a reference on the device.
    explicit TextureRenderer(IDirect3DDevice9* device);
    ~TextureRenderer();
    TextureRenderer(const TextureRenderer&) = delete;
    TextureRenderer& operator=(const TextureRenderer&) = delete;

    // 0 for 24-bit RGB video; E_POINTER for null, E_INVALIDARG without a video-info format, E_FAIL otherwise.
    long CheckMediaType(const ZMediaType* type) const;
    // Takes the video size and makes the texture; the device's status on failure, VFW_E_TYPE_NOT_ACCEPTED
    // for a texture of a format it cannot fill.
    long SetMediaType(const ZMediaType* type);
    // Copies one picture into the texture. E_POINTER for null, E_UNEXPECTED before SetMediaType, E_FAIL when
    // the texture cannot be locked or the sample is shorter than a picture.
    long DoRenderSample(const ZMediaSample* sample);

    // Borrowed; null before SetMediaType.
    IDirect3DTexture9* GetTexture() const { return m_Texture; }
    D3DFORMAT GetTextureFormat() const { return m_TextureFormat; }
    int32_t GetVideoWidth() const { return m_VideoWidth; }
    int32_t GetVideoHeight() const { return m_VideoHeight; }
    int32_t GetPitch() const { return m_Pitch; }

    // Bytes of one source row of a 24-bit picture of that width.
    static int32_t PitchOf(int32_t width) { return (width * 3 + 3) & ~3; }

private:
    IDirect3DDevice9* m_Device;             // one reference
    IDirect3DTexture9* m_Texture = nullptr; // one reference
    D3DFORMAT m_TextureFormat = D3DFMT_UNKNOWN;
    int32_t m_VideoWidth = 0;
    int32_t m_VideoHeight = 0;
    int32_t m_Pitch = 0;
};
