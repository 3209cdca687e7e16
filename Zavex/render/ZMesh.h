#pragma once
// ZMesh: a scene node with one indexed triangle list, one material and an axis-aligned bounding box (class
// id 15, files "*.mvo" in search-path kind 8). The engine does not read mesh files: the mesh factory
// (ZMeshManager.h) hands a file to the geometry-import plug-ins, and the one that accepts it builds the mesh
// through the building operations below (slots 35 to 44): vertices, normals, texture coordinates,
// triangles, then optionally Weld and CalculateNormals, then Upload and SetMaterial.
//
// Drawing: Render draws with the material's shader in the pass that matches the diffuse texture's alpha
// flag (a mesh without a diffuse texture is drawn in both passes), with technique 0 (opaque), 2 (alpha or
// untextured) or 4 (burned entity), one more in the shadow pass, and sets the shared effect parameters
// (ZShader.h); the per-pass ones only while the shader's first-render flag is set, which it then clears.
// It reads the engine-wide record's render driver (may the shadow map be bound?), the sun (ZSunMorpher::GetSun),
// the shared drawing state of entities (burned, blink) and the fog of war of the scene's map; without a
// sun, a map or a burned texture the values they give are not set.
//
// Ownership: the mesh owns its vertex and index arrays and its device buffers (given back to the render
// device in ZRenderDriver::RenderDevice), holds one reference on its material (SetMaterial adopts the
// caller's) and, as a node, owns its bounding box. A copy owns copies of the arrays, holds a reference of its
// own on the material and is not uploaded (it draws from memory until it is uploaded itself).
//
// Safety: counts and strides from importers are checked, so a hostile size fails with E_FAIL instead of
// overflowing; a mesh whose indices reach past its vertices is neither uploaded nor drawn.
//
// Exported with a fixed layout and virtual order (the animated-mesh plug-in derives from it): slots 0 to 34
// are ZGeometryObject's, the mesh's own continue at 35 in declaration order. Main thread only.
#include "ZExport.h"
#include "core/ZGeometryObject.h"
#include "core/ZVector3.h"
#include "render/ZVERTEXSTD.h"
#include "core/ZClassIds.h"

#include <cstdint>

class ZMaterial;
class ZRenderDriver;
class ZTexture;

// Width of the indices handed to AddTriangles.
enum ZIDXSIZE : int32_t
{
    ZIDXSIZE_16 = 1, // three 16-bit indices per triangle
    ZIDXSIZE_32 = 2, // three 32-bit indices per triangle; only their low 16 bits are kept
};

class ZAVEX_API ZMesh : public ZGeometryObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_MESH;
    // The engine's vertex-format code of mesh vertices (ZVERTEXSTD, 32 bytes).
    static constexpr unsigned long VertexFormat = 0x45;
    // Largest vertex count: indices are 16-bit, so later vertices could never be drawn.
    static constexpr uint32_t MaxVertices = 65536;
    // Largest triangle count (keeps every byte count of the arrays and buffers inside 32 bits).
    static constexpr uint32_t MaxTriangles = 0x01000000;

    // The look of the meshes drawn now, set by the entity that draws them (ZEntity::RenderBurned,
    // BurnedTexture, BurnLevel and BlinkFactor name these same values): burned, with this burn texture
    // (borrowed) and burn factor, and the selection blink strength.
    static bool RenderBurned;
    static ZTexture* BurnedTexture;
    static float BurnLevel;
    static float BlinkFactor;

    // Class id 15, no vertices, no triangles, no buffers, no material, no bounding box.
    ZMesh();
    // Copies the node part and the mesh's arrays; the copy holds its own reference on the material and has
    // no device buffers.
    ZMesh(const ZMesh& other);
    ZMesh& operator=(const ZMesh& other);
    using ZGeometryObject::operator=;

    // Frees the arrays, gives the device buffers back, releases the material.
    /* 0 */ ~ZMesh() override;
    // Draws the mesh (see the banner); children are not drawn. 0 also when the pass skips the mesh; E_FAIL
    // without a material with a shader and an effect, without a device, or with indices past the vertices.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // The triangle count (children are not counted).
    /* 28 */ uint32_t GetPolygonCount() const override;

    // Appends count vertices whose positions are three floats (x, y, z) at data + i * stride bytes (stride
    // 0 means 12; the swizzle is not applied) and grows the bounding box by each. E_FAIL, changing nothing,
    // for a stride below 12, null data, or more than MaxVertices vertices in all.
    /* 35 */ virtual long AddVertices(const float* data, unsigned long count, unsigned long stride,
                                      ZVECTORSWIZZLE swizzle);
    // Sets the normals of vertices 0 to count - 1 from three floats at data + i * stride bytes (stride as
    // AddVertices). E_FAIL, changing nothing, without vertices, for count above the vertex count, a stride
    // below 12 or null data.
    /* 36 */ virtual long SetNormals(const float* data, unsigned long count, unsigned long stride,
                                     ZVECTORSWIZZLE swizzle);
    // Sets the texture coordinates of vertices start to start + count - 1 from count consecutive pairs of
    // floats at uv. E_FAIL, changing nothing, when start + count exceeds the vertex count or uv is null.
    /* 37 */ virtual long SetUV(const float* uv, unsigned long start, unsigned long count);
    // Appends count triangles of three indices at data + t * stride bytes (stride 0 means the three indices
    // packed: 6 bytes for ZIDXSIZE_16, 12 for ZIDXSIZE_32, of which the low 16 bits are kept); flip stores
    // each triangle's indices in reverse order. E_FAIL, changing nothing, for another size, null data, or
    // more than MaxTriangles triangles in all.
    /* 38 */ virtual long AddTriangles(const void* data, unsigned long count, ZIDXSIZE size, unsigned long stride,
                                       bool flip);
    // Smooth normals from the triangles (both arguments are ignored): each triangle's unit normal is added
    // to its three vertices, then every normal is made unit length. E_FAIL without vertices or with indices
    // past the vertices; without triangles every normal becomes zero.
    /* 39 */ virtual long CalculateNormals(int, float);
    // Merges vertices equal in all 32 bytes, keeping first occurrences in their order, and renumbers the
    // indices. Device buffers are not touched: weld before Upload. Returns 0.
    /* 40 */ virtual long Weld();
    // Does nothing; returns 0.
    /* 41 */ virtual long Stripify();
    // Copies the arrays into new static buffers of the render device in ZRenderDriver::RenderDevice (buffers
    // of an earlier upload are given back first). E_FAIL, leaving the mesh drawn from memory, without a
    // device or geometry, with indices past the vertices, or when a buffer cannot be made or locked.
    /* 42 */ virtual long Upload();
    // Adopts the caller's reference on material and releases the one held before; the material already
    // held changes nothing. Returns 0.
    /* 43 */ virtual long SetMaterial(ZMaterial* material);
    // Adds (x, y, z) to every vertex position; the bounding box and the device buffers stay as they are.
    /* 44 */ virtual long TranslateAbsolute(float x, float y, float z);
    // -1: a plain mesh has no animations.
    /* 45 */ virtual int GetAnimIndex(const char* name);
    // Does nothing; returns 0.
    /* 46 */ virtual long TransAnimate(int index);

    // The first triangle in index order that the ray (in the mesh's own coordinates) hits, after the ray
    // has hit the bounding box: hit point and distance along the ray in units of the direction's length.
    // Not the nearest triangle. False without a bounding box.
    bool IntersectRay(const ZVector3& origin, const ZVector3& direction, ZVector3& hit, float& distance);

    // The engine-wide record's render driver, which drawers ask whether they may bind the shadow map
    // (answer 1); null without a record or a driver. Borrowed.
    static ZRenderDriver* GetRenderDriver();

    ZMaterial* GetMaterial() const { return m_Material; } // borrowed
    const ZVERTEXSTD* GetVertices() const { return m_Vertices; }
    unsigned long GetVertexCount() const { return m_VertexCount; }
    const uint16_t* GetIndices() const { return m_Indices; }
    unsigned long GetIndexCount() const { return m_IndexCount; }
    unsigned long GetTriangleCount() const { return m_TriangleCount; }
    bool IsUploaded() const { return m_Uploaded; }
    void* GetVertexBuffer() const { return m_VertexBuffer; } // the device's handle, borrowed
    void* GetIndexBuffer() const { return m_IndexBuffer; }   // the device's handle, borrowed

protected:
    // True when every index names an existing vertex.
    bool IndicesInRange() const { return m_IndexLimit <= m_VertexCount; }
    // Gives the device buffers back; the mesh is then drawn from memory.
    void ReleaseBuffers();

    ZVERTEXSTD* m_Vertices; // owned
    uint32_t m_VertexCount;
    void* m_VertexBuffer; // device handle, owned
    uint16_t* m_Indices;  // owned, three per triangle
    uint32_t m_IndexCount;
    void* m_IndexBuffer; // device handle, owned
    uint32_t m_TriangleCount;
    bool m_Uploaded;
    ZMaterial* m_Material; // one reference

private:
    void CopyArrays(const ZMesh& other);
    void FreeArrays();
    // Recomputes m_IndexLimit from the index array.
    void UpdateIndexLimit();

    // One more than the largest index stored (0 without indices).
    uint32_t m_IndexLimit;
};
