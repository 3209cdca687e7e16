/*
 * Loads a level's terrain from a chunk file and keeps it as matching tile and vertex arrays.
 * Create drives the load: the file is read and checked into a temporary TerrainData, and only
 * after it passes is the old terrain freed and the map's own arrays filled. Later steps depend on
 * that order, because the render buffers and ground obstacles are built from the terrain file's
 * tiles before ReadCompanionFile may replace them. The chunk helpers check the layout of the
 * entire file first and then look up each chunk from the start. The texture tables and current
 * type are static, so they are shared by all maps.
 */
#include "world/ZMap.h"
#include "core/ZClassFarm.h"

#include "ZWinTypes.h"
#include "core/ZBoundAABB.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZPlane.h"
#include "render/ZMaterial.h"
#include "render/ZTexture.h"
#include "render/ZViewFrustum.h"
#include "world/ZDynamicMap.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

ZTexture* ZMap::Textures[ZMap::MaxTextures] = {};
ZTexture* ZMap::AlphaTextures[ZMap::MaxTerrainTypes] = {};
int ZMap::CurrentType = -1;
int ZMap::CurrentTexture = 0;
bool ZMap::RegisteredMethods = false;
// These two are bound to the view frustum's own statics and hold nothing themselves, so a write
// through either name changes both.
ZVector3& ZMap::FrustumMin = ZViewFrustum::LastMin;
ZVector3& ZMap::FrustumMax = ZViewFrustum::LastMax;

namespace {
constexpr long NameBufferSize = ZTPath::MaxPath + 8;
// How far a stored normal's length may be from 1: the writers store unit vectors as floats, so more than
// this is damage (a byte written over a float's exponent or upper mantissa), not rounding.
constexpr double NormalLengthTolerance = 0.01;

// Builds the value byte by byte, so neither the host's byte order nor the buffer's alignment
// matters: bytes 00 02 00 00 give 512. Each byte is widened to unsigned before its shift, since
// shifting a promoted int left by 24 could reach the sign bit.
uint32_t GetLE32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void ClearTextureTables()
{
    for (ZTexture*& texture : ZMap::Textures)
        texture = nullptr;
    for (ZTexture*& texture : ZMap::AlphaTextures)
        texture = nullptr;
}

// Gives back one reference for each filled slot and nulls it, so a second call finds nothing left
// to release.
void ReleaseTextureTables()
{
    for (ZTexture*& texture : ZMap::Textures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    for (ZTexture*& texture : ZMap::AlphaTextures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
}

// Bytes held by an open file: seeking clamps to its length.
long FileLength(ZFile& file)
{
    file.Seek(ZFile::MaxLength, ZFS_SET);
    const long length = file.Tell();
    file.Seek(0, ZFS_SET);
    return length;
}

// Every chunk header from the start must announce a length that fits the bytes after it, and the chunks must
// end exactly at the end of the file. Only then is a chunk search from the start certain to land on headers.
bool CheckChunkLayout(ZFile& file)
{
    const long length = FileLength(file);
    long position = 0;
    // A header is a four-byte tag and a four-byte length. An empty file skips the loop and passes
    // here; the terrain reader then refuses it for its missing "ZR23".
    while (length - position >= 8) {
        unsigned char header[8];
        file.Seek(position, ZFS_SET);
        if (file.Read(header, 8) != 8)
            return false;
        const uint32_t chunkLength = GetLE32(header + 4);
        // The remainder cannot be negative because the loop guarantees 8 bytes. Comparing before
        // adding keeps position from running past the end: in a 100-byte file with a header at 20,
        // a claim of 72 fits and 73 is refused.
        if (chunkLength > static_cast<uint64_t>(length - position - 8)) {
            ZLog::ReportError("Terrain file %s: chunk \"%.4s\" at %ld claims %u bytes, %ld remain", file.GetName(),
                              reinterpret_cast<const char*>(header), position, chunkLength, length - position - 8);
            return false;
        }
        position += 8 + static_cast<long>(chunkLength);
    }
    // Between 1 and 7 bytes can be left over here, too few for another header.
    if (position != length) {
        ZLog::ReportError("Terrain file %s: %ld stray bytes after the last chunk", file.GetName(), length - position);
        return false;
    }
    return true;
}

// Finds the chunk from the start of the file; its data length, or -1 when there is none. The file's position
// is left at the chunk's first data byte.
long FindChunkFromStart(ZFile& file, const char* tag)
{
    file.Seek(0, ZFS_SET);
    if (!file.FindChunk(tag, 0))
        return -1;
    return file.ChunkLength();
}

bool FormName(char (&buffer)[NameBufferSize], const char* name, const char* suffix)
{
    const int written = std::snprintf(buffer, sizeof buffer, "%s%s", name, suffix);
    // snprintf returns the length the full text would need, so a name that was cut short is
    // refused rather than used to open some other file.
    return written > 0 && written < ZTPath::MaxPath;
}
} // namespace

// Holding area for a file being read. A refused file leaves the map's present tiles and vertices
// as they were.
struct ZMap::TerrainData
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<ZMAPTILE> tiles;
    std::vector<ZVector3> normals; // as stored (the vertex normal is the negated vector); zero when absent
};

ZMap::ZMap()
    : m_Width(0)
    , m_Height(0)
    , m_DynamicMap(nullptr)
    , m_AirDynamicMap(nullptr)
    , m_Vertices(nullptr)
    , m_Material(nullptr)
    , m_FrameCounter(0)
    , m_Tiles(nullptr)
    , m_AverageHeight(0.0f)
    , m_MediumHeightPlane(nullptr)
    , m_MiniMap(nullptr)
    , m_RayBudget(0)
    , m_RayFallbackX(0)
    , m_RayFallbackY(0)
{
    SetClassID(ClassID);
    ClearTextureTables();
    CurrentType = -1;
    CurrentTexture = 0;
    {
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZMaterial::ClassID, "Terrain");
        m_Material = dynamic_cast<ZMaterial*>(object);
        // The farm may know "Terrain" as an object of another class; the cast then gives null and
        // the reference just obtained is given back.
        if (object && !m_Material)
            object->Release();
    }
    SetBoundVolume(new ZBoundAABB());
    // Registered into the current script state each time: an engine started again in the same process has
    // a new state without them, and registering again is harmless.
    RegisterScriptFunctions();
    RegisteredMethods = true;
}

ZMap::~ZMap()
{
    FreeTerrain();
    DestroyMiniMap();
    if (m_Material)
        m_Material->Release();
    m_Material = nullptr;
    ReleaseTextureTables();
    ReleaseRenderBuffers();
    CurrentType = 0;
    CurrentTexture = 0;
}

// Both Create and the destructor come through here. Pointers are nulled as they are deleted, so it
// may run on an empty map or twice in a row, and the size drops to 0 together with the arrays it
// describes.
void ZMap::FreeTerrain()
{
    delete m_DynamicMap;
    m_DynamicMap = nullptr;
    delete m_AirDynamicMap;
    m_AirDynamicMap = nullptr;
    delete m_MediumHeightPlane;
    m_MediumHeightPlane = nullptr;
    delete[] m_Tiles;
    m_Tiles = nullptr;
    delete[] m_Vertices;
    m_Vertices = nullptr;
    m_Width = 0;
    m_Height = 0;
}

uint32_t ZMap::Update(float elapsed, ZMatrix4*)
{
    ShiftClouds(elapsed / 50.0f);
    return 0;
}

long ZMap::Render(ZRenderDevice* device, ZMatrix4*)
{
    return RenderTerrain(device);
}

bool ZMap::IsMap() const
{
    return true;
}

// Fills only data and leaves the map alone. The layout check has to come first, because the
// lookups below rely on the chunk lengths being sound.
bool ZMap::ReadTerrainFile(ZFile& file, TerrainData& data) const
{
    const char* name = file.GetName();
    if (!CheckChunkLayout(file))
        return false;
    if (FindChunkFromStart(file, "ZR23") < 0) {
        ZLog::ReportError("Terrain file %s: no \"ZR23\" chunk", name);
        return false;
    }

    const long sizeLength = FindChunkFromStart(file, "FETE");
    if (sizeLength != 8) {
        ZLog::ReportError("Terrain file %s: \"FETE\" chunk %s", name, sizeLength < 0 ? "missing" : "not 8 bytes long");
        return false;
    }
    unsigned char size[8];
    file.LoadChunk(size, 8);
    data.width = GetLE32(size);
    data.height = GetLE32(size + 4);
    // Bounding the sides before multiplying keeps the later sizes small: at most 262144 tiles,
    // 524288 tile bytes and 3145728 normal bytes, which fit a 32-bit long.
    if (data.width == 0 || data.height == 0 || data.width > MaxSide || data.height > MaxSide) {
        ZLog::ReportError("Terrain file %s: size %u x %u outside 1..%u", name, data.width, data.height, MaxSide);
        return false;
    }
    const long count = static_cast<long>(data.width) * static_cast<long>(data.height);

    const long tileLength = FindChunkFromStart(file, "TILE");
    // A missing chunk gives -1, which is below any needed size, so this one test catches both
    // cases; the message tells them apart.
    if (tileLength < count * static_cast<long>(sizeof(ZMAPTILE))) {
        ZLog::ReportError("Terrain file %s: \"TILE\" chunk %s (%ld tiles needed)", name,
                          tileLength < 0 ? "missing" : "too short", count);
        return false;
    }
    data.tiles.resize(static_cast<size_t>(count));
    file.LoadChunk(data.tiles.data(), count * static_cast<long>(sizeof(ZMAPTILE)));

    // Sized even when the file has no "NORM", because Create reads one normal per tile without
    // asking whether they were present.
    data.normals.assign(static_cast<size_t>(count), ZVector3());
    const long normalLength = FindChunkFromStart(file, "NORM");
    if (normalLength >= 0) {
        if (normalLength < count * 12) {
            ZLog::ReportError("Terrain file %s: \"NORM\" chunk too short (%ld normals needed)", name, count);
            return false;
        }
        static_assert(sizeof(ZVector3) == 12);
        file.LoadChunk(data.normals.data(), count * 12);
        // The normals are most of the file: a damaged file nearly always shows here.
        for (size_t i = 0; i < data.normals.size(); ++i) {
            const ZVector3& n = data.normals[i];
            const double length = std::sqrt(static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y +
                                            static_cast<double>(n.z) * n.z);
            // The finite test is needed because a NaN length would compare false against the
            // tolerance and slip through. A length of 1.005 passes, 1.02 does not.
            if (!std::isfinite(length) || std::fabs(length - 1.0) > NormalLengthTolerance) {
                ZLog::ReportError("Terrain file %s is damaged: the normal of tile (%zu, %zu) is not a unit vector "
                                  "(length %g)",
                                  name, i % data.width, i / data.width, length);
                return false;
            }
        }
    }
    return true;
}

// Needs m_Tiles, m_Vertices and the size to be set. It leaves the vertex normals untouched, so it
// can run again after the tiles change without losing them.
double ZMap::FillVertexPositions()
{
    double sum = 0.0;
    for (uint32_t y = 0; y < m_Height; ++y) {
        for (uint32_t x = 0; x < m_Width; ++x) {
            const size_t index = static_cast<size_t>(y) * m_Width + x;
            const float height = m_Tiles[index].height * HeightScale;
            ZVERTEXMAP& vertex = m_Vertices[index];
            vertex.position = ZVector3(static_cast<float>(x), height, static_cast<float>(y));
            // 0.0625 is 1/16, so the texture coordinates advance by 1 every 16 tiles: x = 24 gives
            // u = 1.5.
            vertex.uv = ZVector2(x * 0.0625f, y * 0.0625f);
            sum += height;
        }
    }
    return sum;
}

namespace {
ZMap::SceneFiler s_sceneFiler = nullptr;
} // namespace

void ZMap::SetSceneFiler(SceneFiler filer)
{
    s_sceneFiler = filer;
}

long ZMap::Create(ZSceneManager* scene, ZFile* file, ZRenderDevice* device)
{
    if (!file) {
        ZLog::ReportError("Terrain map: no terrain file given");
        return E_FAIL;
    }
    BeginLoadingScreen();
    ClearTextureTables();
    CreateMiniMap(device);

    file->Open(ZFM_READ);
    TerrainData data;
    // The open test comes first, so a file that did not open is never read. Both failures close
    // the file and end the loading screen before returning.
    if (!file->IsOpen() || !ReadTerrainFile(*file, data)) {
        if (!file->IsOpen())
            ZLog::ReportError("Terrain file %s does not open", file->GetName());
        file->Close();
        EndLoadingScreen();
        return E_FAIL;
    }

    FreeTerrain();
    const size_t count = data.tiles.size();
    m_Width = data.width;
    m_Height = data.height;
    m_Tiles = new ZMAPTILE[count];
    std::memcpy(m_Tiles, data.tiles.data(), count * sizeof(ZMAPTILE));
    m_Vertices = new ZVERTEXMAP[count];
    const double sum = FillVertexPositions();

    m_AverageHeight = static_cast<float>(sum / static_cast<double>(count));
    m_MediumHeightPlane = new ZPlane(ZVector3(), 0.0f);
    // The three points share one height but do not lie on one line, so they define a horizontal
    // plane. Their order decides which way its normal points.
    m_MediumHeightPlane->FromPoints(ZVector3(1.0f, m_AverageHeight, 1.0f), ZVector3(-1.0f, m_AverageHeight, -1.0f),
                                    ZVector3(1.0f, m_AverageHeight, 0.0f));

    // At this point the tiles and vertex positions exist, but both dynamic maps are still null and
    // the normals are not set; a filer must not rely on them.
    if (scene && s_sceneFiler)
        s_sceneFiler(scene, this);

    m_DynamicMap = new ZDynamicMap(static_cast<long>(m_Width), static_cast<long>(m_Height));
    m_AirDynamicMap = new ZDynamicMap(static_cast<long>(m_Width), static_cast<long>(m_Height));

    CurrentType = -1;
    CurrentTexture = 0;
    char scriptName[NameBufferSize];
    // A name that is too long is only logged: the load goes on without running a map script.
    if (FormName(scriptName, file->GetName(), "ent"))
        RunMapScript(scriptName);
    else
        ZLog::ReportError("Terrain file %s: map script name too long", file->GetName());
    ShowLoadingProgress(100, 0);

    for (size_t i = 0; i < count; ++i)
        m_Vertices[i].normal = -data.normals[i];
    // Assigning an empty vector gives the memory back now, up to 3 MB on a full-size map, whereas
    // clear() would keep the capacity.
    data.normals = std::vector<ZVector3>();

    BuildRenderBuffers(device);

    // Static obstacles follow the terrain file's blocked bits, before any companion replaces the tiles.
    m_DynamicMap->Clear();
    for (uint32_t x = 0; x < m_Width; ++x) {
        for (uint32_t y = 0; y < m_Height; ++y) {
            if (m_Tiles[static_cast<size_t>(y) * m_Width + x].IsBlocked())
                m_DynamicMap->PutStaticObstacle(static_cast<long>(x), static_cast<long>(y));
        }
    }
    // The air map receives no static obstacles, so blocked tiles stop ground movement only.
    m_AirDynamicMap->Clear();

    BuildBlendLayer(device);

    // The result is ignored on purpose: a map without a usable companion is still a successful
    // load.
    ReadCompanionFile(file->GetName());

    ShowLoadingProgress(100, 100);
    EndLoadingScreen();
    file->Close();
    return 0;
}

bool ZMap::ReadCompanionFile(const char* terrainName)
{
    char name[NameBufferSize];
    if (!FormName(name, terrainName, "b"))
        return false;
    ZFileSystem& fileSystem = ZFileSystem::GetInstance();
    ZFile* companion = fileSystem.Create();
    if (!companion)
        return false;
    companion->SetName(name);
    bool used = false;
    if (companion->Open(ZFM_READ)) {
        const long count = static_cast<long>(m_Width) * static_cast<long>(m_Height);
        const long tileBytes = count * static_cast<long>(sizeof(ZMAPTILE));
        if (CheckChunkLayout(*companion)) {
            const long sizeLength = FindChunkFromStart(*companion, "FETE");
            unsigned char size[8] = {};
            if (sizeLength == 8)
                companion->LoadChunk(size, 8);
            // A companion without "FETE" is accepted and taken to have the map's size. If the
            // chunk is there, it must be 8 bytes long and match both sides.
            if (sizeLength >= 0 && (sizeLength != 8 || GetLE32(size) != m_Width || GetLE32(size + 4) != m_Height)) {
                ZLog::ReportError("Companion file %s: its \"FETE\" does not give the size %u x %u", name, m_Width,
                                  m_Height);
            } else if (FindChunkFromStart(*companion, "TILE") < tileBytes) {
                ZLog::ReportError("Companion file %s: \"TILE\" chunk missing or too short", name);
            } else {
                // The lookup in the condition above left the file at the first data byte. Nothing
                // is written to m_Tiles before this point, so a rejected companion leaves the
                // terrain file's tiles in place.
                companion->LoadChunk(m_Tiles, tileBytes);
                used = true;
            }
        }
        companion->Close();
    }
    fileSystem.Destroy(companion);
    // Vertex heights must follow the new tiles. The returned sum is dropped, so the average height
    // and its plane keep the terrain file's values.
    if (used)
        FillVertexPositions();
    return used;
}
