#pragma once
// ZMap: the level's terrain, a grid of square tiles one world unit each, with a height, a texture and a
// blocked flag per tile (class id 23, which has no object manager). A level reader constructs it and calls
// Create with the terrain file; the engine then finds it through the scene manager.
//
// Coordinates: tile (x, y) is world (x, z); its vertex sits at (x, height byte * 0.2, y). Tiles and vertices
// are stored row by row, index y * width + x. A map is at most 512 x 512 tiles; smaller maps index, clamp
// and answer inside their own size, so a 512 x 512 map behaves exactly as the full-size rules say.
//
// Terrain file (a chunk file; each chunk is found from the start of the file, so their order is free):
//   "ZR23"  any length, content not read; marks a terrain file
//   "FETE"  8 bytes: unsigned 32-bit width and height in tiles, little-endian (1 to 512 each)
//   "TILE"  width * height ZMAPTILE records, row by row
//   "NORM"  width * height normals, three little-endian floats each; the vertex normal is the negated vector
// Create refuses (E_FAIL, error log) a file without "ZR23", without an 8-byte "FETE", with a size outside
// 1..512, without a whole "TILE", with a "NORM" shorter than the map, or with a chunk length that runs past
// the end of the file. A file without "NORM" loads with zero normals. Longer "TILE" and "NORM" chunks are
// read for the map's records only.
//
// Companion file: the terrain file's name with "b" appended (level.map -> level.mapb). When it opens, its
// "TILE" chunk, read with the terrain file's width and height, replaces the tile array and the vertex
// positions and texture coordinates: the queries and the path manager see the companion's tiles, while the
// drawn surface and the static obstacles of the ground dynamic map come from the terrain file. A companion
// that cannot be used (short or missing "TILE", a "FETE" of another size, a corrupt chunk) is ignored with
// a logged error. The map script is the terrain file's name with "ent" appended (level.mapent).
//
// The texture tables and the map-script state are class-wide, so one map is loaded at a time. Main thread
// only, except that the path thread reads the tile array (GetTile, GetTileHeight) after Create has returned.
#include "ZExport.h"
#include "core/ZGeometryObject.h"
#include "core/ZVector3.h"
#include "world/ZMAPTILE.h"
#include "world/ZVERTEXMAP.h"
#include "core/ZClassIds.h"

#include <cstdint>

class ZDynamicMap;
class ZFile;
class ZMaterial;
class ZMatrix4;
class ZMiniMap;
class ZPlane;
class ZRenderDevice;
class ZSceneManager;
class ZTexture;

class ZAVEX_API ZMap : public ZGeometryObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_MAP;
    static constexpr uint32_t MaxSide = 512;
    static constexpr int MaxTextures = 128; // texture index 0..127 = terrain type (index >> 3), texture (& 7)
    static constexpr int MaxTerrainTypes = 16;
    static constexpr int TexturesPerType = 8;
    static constexpr float HeightScale = 0.2f; // world height of one height step

    // An empty map (no tiles, no buffers, no dynamic maps). Clears the class-wide texture tables, sets
    // CurrentType to -1 and CurrentTexture to 0, looks up the "Terrain" material, gives the node an empty
    // box, and registers the map-script functions once per process.
    ZMap();
    // A map owns arrays, obstacle maps and device buffers that a copy could only share; nothing copies one.
    ZMap(const ZMap&) = delete;
    ZMap& operator=(const ZMap&) = delete;
    using ZGeometryObject::operator=;

    /* 0 */ ~ZMap() override;
    // Drifts the sun's clouds: adds elapsed / 50 to each component of its "CloudsUVShift". Returns 0.
    /* 3 */ uint32_t Update(float elapsed, ZMatrix4* parent) override;
    // Draws the terrain blocks inside the view and the blend layer; refreshes the minimap every 4th call.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    /* 29 */ bool IsMap() const override;
    // Loads the map from the terrain file (given named and closed; Create opens and closes it and never
    // deletes it, the caller keeps it), runs the map script and builds the dynamic maps and render buffers.
    // 0 on success; E_FAIL, with the reason in the error log, for a refused terrain file.
    /* 35 */ virtual long Create(ZSceneManager* scene, ZFile* file, ZRenderDevice* device);
    // How Create files the map with the scene it is given (the scene stands above this folder; the facade
    // installs the filer at start-up). Without one the map is filed nowhere.
    using SceneFiler = void (*)(ZSceneManager* scene, ZMap* map);
    static void SetSceneFiler(SceneFiler filer);

    // ---- Size, owned parts -----------------------------------------------------------------------------
    uint32_t GetMapWidth() const { return m_Width; }                  // tiles along world x; 0 before Create
    uint32_t GetMapHeight() const { return m_Height; }                // tiles along world z; 0 before Create
    ZDynamicMap* GetDynamicMap() const { return m_DynamicMap; }       // ground obstacle map; borrowed
    ZDynamicMap* GetAirDynamicMap() const { return m_AirDynamicMap; } // air obstacle map; borrowed
    ZMiniMap* GetMiniMap() const { return m_MiniMap; }                // borrowed
    ZMaterial* GetMaterial() const { return m_Material; }             // borrowed
    // The horizontal plane at the average height (null before Create); borrowed.
    ZPlane* GetMediumHeightPlane() const { return m_MediumHeightPlane; }
    float GetAverageHeight() const { return m_AverageHeight; }
    const ZMAPTILE* GetTileArray() const { return m_Tiles; }        // width * height records; borrowed
    const ZVERTEXMAP* GetVertexArray() const { return m_Vertices; } // width * height vertices; borrowed
    uint32_t GetFrameCounter() const { return m_FrameCounter; }

    // ---- Queries ---------------------------------------------------------------------------------------
    // Terrain height at world (x, z), interpolated over the tile split along its diagonal from (ix, iz) to
    // (ix + 1, iz + 1); heights beyond the map count as 255 (51.0).
    float GetHeight(float x, float z) const;
    // False outside the map; otherwise blocked = the tile's blocked flag and true.
    bool GetTile(long x, long y, bool& blocked) const;
    // The tile's height byte; 255 outside the map.
    unsigned char GetTileHeight(long x, long y) const;
    // The vertex of tile (x, y); null outside the map. Borrowed.
    ZVERTEXMAP* GetTileVertex(long x, long y);
    const ZVERTEXMAP* GetTileVertex(long x, long y) const;
    // True when 0 <= x <= width and 0 <= z <= height (dx = dz = 0); otherwise dx and dz are the corrections
    // that bring the point back to the map's edge (x = -3 gives dx = 3, x = width + 2 gives dx = -2).
    bool IsOnTheMap(float x, float z, float& dx, float& dz) const;
    // The tile where the ray meets the terrain and the meeting point. order 1 searches nearest squares first;
    // any other value searches the four top-level quarters farthest first. A miss gives false, tile (0, 0)
    // and point (0, 0, 0); when only squares of 64 tiles or less were hit, the centre of the smallest one.
    bool IntersectRayTile(const ZVector3& origin, const ZVector3& direction, long& tileX, long& tileY, ZVector3& point,
                          int order);

    // ---- Class-wide data -------------------------------------------------------------------------------
    static ZTexture* Textures[MaxTextures];          // terrain textures by texture index; owned references
    static ZTexture* AlphaTextures[MaxTerrainTypes]; // blend-mask atlas per terrain type; owned references
    static int CurrentType;                          // last declared terrain type, -1 before the first
    static int CurrentTexture;                       // textures declared for the current type
    static bool RegisteredMethods;                   // the map-script functions are registered
    static ZVector3& FrustumMin;                     // ground bounds of the last view cull (x, 0, z): the
    static ZVector3& FrustumMax;                     // render folder's ZViewFrustum::LastMin and LastMax

private:
    struct TerrainData;

    // Reads and checks the terrain file's chunks; false (logged) for a refused file.
    bool ReadTerrainFile(ZFile& file, TerrainData& data) const;
    // Copies the companion's tiles over the tile array and recomputes the vertices; false when it is absent
    // or unusable (logged when unusable).
    bool ReadCompanionFile(const char* terrainName);
    // Positions and texture coordinates of every vertex from the tile heights; returns the height sum.
    double FillVertexPositions();
    void FreeTerrain();

    // Height byte * 0.2 of the tile under (x, z); the average height outside the map.
    float GetMapHeightScaled(float x, float z) const;
    // Vertex index of vertex (x, y) with each coordinate clamped to the map.
    long ClampedTileIndex(long x, long y) const;
    bool IntersectRayTileRecursive(long x, long y, long size, const ZVector3& origin, const ZVector3& direction,
                                   long& tileX, long& tileY, ZVector3& point, int order);

    // Steps served by the terrain drawing, the minimap, the map script, the loading screen and the sun
    // (ZMapServices.cpp); each is called where it belongs in the map's life.
    void RegisterScriptFunctions();
    void CreateMiniMap(ZRenderDevice* device);
    void DestroyMiniMap();
    void BeginLoadingScreen();
    void ShowLoadingProgress(long first, long second);
    void EndLoadingScreen();
    void RunMapScript(const char* scriptName);
    void BuildRenderBuffers(ZRenderDevice* device);
    void BuildBlendLayer(ZRenderDevice* device);
    long RenderTerrain(ZRenderDevice* device);
    void ReleaseRenderBuffers();
    void ShiftClouds(float amount);

    uint32_t m_Width;
    uint32_t m_Height;
    ZDynamicMap* m_DynamicMap;
    ZDynamicMap* m_AirDynamicMap;
    ZVERTEXMAP* m_Vertices;
    ZMaterial* m_Material;
    uint32_t m_FrameCounter;
    // The render tables of the terrain drawing (block vertex buffers, index lists and buffers per texture
    // and block, the blend layer) are kept by the drawing code.
    ZMAPTILE* m_Tiles;
    float m_AverageHeight;
    ZPlane* m_MediumHeightPlane;
    ZMiniMap* m_MiniMap;
    int32_t m_RayBudget;
    ZVector3 m_RayFallbackPoint;
    int32_t m_RayFallbackX;
    int32_t m_RayFallbackY;
};
