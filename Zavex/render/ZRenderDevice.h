#pragma once
// ZRenderDevice: the render plug-in's device. The engine creates textures, buffers and effects through it and
// draws with it; engine code also draws on the raw device (IDirect3DDevice9) the plug-in publishes in Device.
// Declaration order is the slot order, binding for plug-ins; unnamed slots are placeholders that do nothing.
// Status results are 0 on success.
//
// Buffer and effect handles are the plug-in's opaque values: the engine stores them and hands them back.
// A vertex buffer handle is the plug-in's IDirect3DVertexBuffer9 and an index buffer handle its
// IDirect3DIndexBuffer9 (some drawers bind them on the raw device and count references on them); an effect
// is an ID3DXEffect and a technique handle its D3DXHANDLE. Vertex-format codes are the engine's own bits
// (ZVertexUtil::SizeFromFVF gives the vertex size); primitive type 4 is a triangle list, 3 a line strip.
//
// The device keeps one field, the sprite shader: borrowed (no reference held), fetched by name on first use
// and forgotten when the shader manager removes its shaders.
#include "ZExport.h"
#include "core/ZMatrix4.h"

#include <cstdint>

class ZCamera;
class ZFile;
class ZLine3;
class ZRect;
class ZShader;
class ZTexture;
class ZViewport;

class ZAVEX_API ZRenderDevice
{
public:
    ZRenderDevice() = default;
    ZRenderDevice(const ZRenderDevice&) = default;
    ZRenderDevice& operator=(const ZRenderDevice&) = default;

    // A sprite shader still recorded is handed to the base ReleaseEffect (which does nothing with it): the
    // shader belongs to the shader manager.
    /* 0 */ virtual ~ZRenderDevice();
    // Deletes the device through its destructor.
    /* 1 */ virtual void Release();
    // Reads the image of an unopened file (search-path kind, path and name set) and makes a texture with its
    // size, native texture (custom data) and alpha flag 2; *texture stays null when none could be made.
    /* 2 */ virtual long LoadTexture(ZFile* file, ZTexture** texture) = 0;
    // A memory-filled texture of width x height (flag 1).
    /* 3 */ virtual long CreateTexture(long width, long height, ZTexture** texture, long flag) = 0;
    // Copies the pixel memory (width x height texels of the texture's format) into the texture (flag 1).
    /* 4 */ virtual long UpdateTexture(const void* pixels, ZTexture* texture, long flag) = 0;
    /* 5 */ virtual long CreateRenderTarget(long width, long height, ZTexture** texture) = 0;
    // Gives the native texture of a texture back (the texture's destructor calls this).
    /* 6 */ virtual long ReleaseTexture(ZTexture* texture) = 0;
    /* 7 */ virtual void Reserved7();
    /* 8 */ virtual long FreeTextureMemory() = 0;
    /* 9 */ virtual long RenderToTextureBegin(ZTexture* texture, long flag) = 0;
    /* 10 */ virtual long RenderToTextureEnd(ZTexture* texture) = 0;
    /* 11 */ virtual long GetViewport(long& x, long& y, long& width, long& height) = 0;
    /* 12 */ virtual long SetViewport(long x, long y, long width, long height) = 0;
    // kind 1: the world transform of following engine-drawn lines.
    /* 13 */ virtual long SetTransform(long kind, ZMatrix4* matrix) = 0;
    /* 14 */ virtual void Reserved14();
    /* 15 */ virtual long SetActiveViewport(ZViewport* viewport) = 0;
    // Sets up the view of the camera (the shadow camera when shadowPass) and keeps the driver's matrix
    // statics current for it.
    /* 16 */ virtual long SetCamera(ZCamera* camera, bool shadowPass) = 0;
    /* 17 */ virtual void Reserved17();
    /* 18 */ virtual void Reserved18();
    /* 19 */ virtual void Reserved19();
    /* 20 */ virtual void Reserved20();
    // A buffer of vertexCount vertices of the engine format code; 0 on success with the handle in *buffer.
    /* 21 */ virtual long CreateVertexBuffer(unsigned long vertexFormat, long vertexCount, long dynamic,
                                             void** buffer) = 0;
    // Writable memory of the whole buffer, or null. flag 1: the contents are replaced (per-frame refill).
    /* 22 */ virtual void* LockVertexBuffer(void* buffer, long flag) = 0;
    /* 23 */ virtual long UnlockVertexBuffer(void* buffer) = 0;
    /* 24 */ virtual long ReleaseVertexBuffer(void* buffer) = 0;
    // A buffer of indexCount 16-bit indices (format 1); 0 on success with the handle in *buffer.
    /* 25 */ virtual long CreateIndexBuffer(long indexCount, long format, long dynamic, void** buffer) = 0;
    /* 26 */ virtual void* LockIndexBuffer(void* buffer, long flag) = 0;
    /* 27 */ virtual long UnlockIndexBuffer(void* buffer) = 0;
    /* 28 */ virtual long ReleaseIndexBuffer(void* buffer) = 0;
    // Creates an effect from its text; *effect stays null on failure.
    /* 29 */ virtual long CreateEffect(const void* source, long length, void** effect) = 0;
    // Gives an effect back. This base body does nothing and returns E_FAIL; the plug-in overrides it.
    /* 30 */ virtual long ReleaseEffect(void* effect);
    /* 31 */ virtual long SetTechnique(void* effect, void* technique) = 0;
    // Begins the effect; returns its number of passes.
    /* 32 */ virtual long BeginEffect(void* effect) = 0;
    // Starts pass index, ending the previous pass of the effect if one is open.
    /* 33 */ virtual long BeginPass(void* effect, long pass) = 0;
    /* 34 */ virtual long EndEffect(void* effect) = 0;
    // The technique handle of that name, null when the effect has none.
    /* 35 */ virtual void* GetTechniqueByName(void* effect, const char* name) = 0;
    // Makes the effect current before its constants are set.
    /* 36 */ virtual long SetEffect(void* effect) = 0;
    /* 37 */ virtual void Reserved37();
    /* 38 */ virtual void Reserved38();
    /* 39 */ virtual void Reserved39();
    // count lines in colour (ARGB); world is the transform to use, or null for the one set with SetTransform.
    /* 40 */ virtual long DrawLines(const ZLine3* lines, const ZMatrix4* world, uint32_t colour, long count) = 0;
    // Draws the texture (its source rectangle, or all of it for null) into the screen rectangle; a top
    // below its bottom mirrors the picture vertically.
    /* 41 */ virtual long DrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source,
                                     bool filter, float opacity) = 0;
    /* 42 */ virtual void Reserved42();
    // Four screen-space vertices of six floats each: x, y, z, reciprocal w, u, v.
    /* 43 */ virtual long DrawQuad(ZTexture* texture, const float* vertices) = 0;
    /* 44 */ virtual long DrawPrimitive(long primitiveType, void* vertexBuffer, long stride, long startVertex,
                                        long primitiveCount, unsigned long vertexFormat) = 0;
    /* 45 */ virtual long DrawIndexedPrimitive(long primitiveType, void* vertexBuffer, long stride, void* indexBuffer,
                                               long baseVertex, long minIndex, long startIndex, long vertexCount,
                                               long primitiveCount, unsigned long vertexFormat) = 0;
    // Pre-transformed vertices from memory (x, y, z, reciprocal w, colour for stride 20).
    /* 46 */ virtual long DrawUserPrimitive(long primitiveType, long primitiveCount, const void* vertices, long stride,
                                            unsigned long vertexFormat) = 0;
    // indexSize: bytes per index (2).
    /* 47 */ virtual long DrawIndexedPrimitiveUP(long primitiveType, long vertexCount, long primitiveCount,
                                                 const void* vertices, long stride, const void* indices, long indexSize,
                                                 unsigned long vertexFormat) = 0;

    // Release for a pointer that may be null: a null device is ignored.
    static void Release(ZRenderDevice* device);

    // The shader named "Sprite", fetched from the class farm the first time (the fetch's reference is given
    // back at once) and then kept; borrowed. Null when there is none.
    ZShader* GetSpriteShader();
    // Forgets the sprite shader; the next GetSpriteShader fetches it again.
    void ResetSpriteShader() { m_SpriteShader = nullptr; }

    // Render statics.
    static void* Device;                    // plug-in: the raw Direct3D 9 device (IDirect3DDevice9*)
    static ZMatrix4 TextureMatrix;          // plug-in
    static ZTexture* ShadowMap;             // plug-in: borrowed
    static ZTexture* Clouds;                // plug-in: borrowed
    static int32_t ShadowMappingInProgress; // engine: 1 while the shadow pass draws

protected:
    ZShader* m_SpriteShader = nullptr;
};
