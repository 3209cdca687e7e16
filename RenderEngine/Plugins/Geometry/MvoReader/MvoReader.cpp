// MvoReader: a geometry plug-in (type 0) whose importer accepts mesh files named "*.mvo" (any case) and
// builds each into a new ZMesh through the mesh's building operations: vertices, normals, texture
// coordinates, triangles, weld (when the file asks), normals computed from the triangles (when the file has
// none), upload to the render device, and the material the file names, found through the class farm.
//
// The file handed to Load is the caller's: unopened, named and with its path filter set; Load opens it and
// closes it again whatever the outcome. A file that is missing, truncated or malformed is refused with
// E_FAIL and a message in the error log; nothing from the file is used before it has been checked. A
// material that cannot be found is reported and the mesh is kept without one (it is not drawn).
#include "MvoParser.h"

#include "ZCaseCompare.h"
#include "ZWinTypes.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZFileReadScope.h"
#include "core/ZGeometryIO.h"
#include "core/ZLog.h"
#include "core/ZPlugin.h"
#include "core/ZSingleClassPlugin.h"
#include "render/ZMaterial.h"
#include "render/ZMesh.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {
constexpr uint32_t MvoReaderClassID = 0x4F564D52; // "RMVO"
constexpr uint32_t MvoReaderVersion = 0x10000;    // 1.0

// The name ends in ".mvo" (any case) after at least one other character.
bool EndsWithMvo(const char* name)
{
    const size_t length = std::strlen(name);
    return length > 4 && ZPlatformCaseCompare(name + length - 4, ".mvo") == 0;
}

// count floats copied out of the file's bytes (which need not be aligned for floats).
std::vector<float> Floats(const uint8_t* bytes, size_t count)
{
    std::vector<float> values(count);
    if (count)
        std::memcpy(values.data(), bytes, count * sizeof(float));
    return values;
}

// Builds a mesh from a checked file. Null when a building step fails.
ZMesh* Build(const mvo::MeshView& view, const char* fileName)
{
    ZMesh* mesh = new (std::nothrow) ZMesh();
    if (!mesh)
        return nullptr;
    const std::vector<float> positions = Floats(view.Positions, size_t{view.VertexCount} * 3);
    const std::vector<uint16_t> indices = [&view] {
        std::vector<uint16_t> values(size_t{view.TriangleCount} * 3);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<uint16_t>(view.Triangles[2 * i] | view.Triangles[2 * i + 1] << 8);
        return values;
    }();
    bool built = mesh->AddVertices(positions.data(), view.VertexCount, 12, ZVECTORSWIZZLE_XYZ) == 0;
    if (built && view.Normals) {
        const std::vector<float> normals = Floats(view.Normals, size_t{view.VertexCount} * 3);
        built = mesh->SetNormals(normals.data(), view.VertexCount, 12, ZVECTORSWIZZLE_XYZ) == 0;
    }
    if (built && view.UVs) {
        const std::vector<float> uvs = Floats(view.UVs, size_t{view.VertexCount} * 2);
        built = mesh->SetUV(uvs.data(), 0, view.VertexCount) == 0;
    }
    built = built && mesh->AddTriangles(indices.data(), view.TriangleCount, ZIDXSIZE_16, 6,
                                        (view.Flags & mvo::FlagFlip) != 0) == 0;
    if (built && (view.Flags & mvo::FlagWeld))
        built = mesh->Weld() == 0;
    if (built && !view.Normals)
        built = mesh->CalculateNormals(0, 0.0f) == 0;
    if (!built) {
        ZLog::ReportError("Can't build mesh %s", fileName);
        mesh->Release();
        return nullptr;
    }
    // Without a device (or when the device refuses the buffers) the mesh is drawn from memory.
    mesh->Upload();
    if (!view.Material.empty()) {
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZMaterial::ClassID, view.Material.c_str());
        if (auto* material = dynamic_cast<ZMaterial*>(object)) {
            mesh->SetMaterial(material); // adopts the class farm's reference
        } else {
            if (object)
                object->Release();
            ZLog::ReportError("Mesh %s: no material %s", fileName, view.Material.c_str());
        }
    }
    return mesh;
}

class MvoImporter : public ZGeometryIO
{
public:
    int Detect(const char* fileName) override { return fileName && EndsWithMvo(fileName) ? 1 : 0; }

    long Load(ZSceneManager*, ZFile* file, ZRenderDevice*, ZObject** object) override
    {
        if (!file || !object)
            return E_FAIL;
        *object = nullptr;
        ZFileReadScope open(file);
        if (!open.IsOpen()) {
            ZLog::ReportError("Can't open mesh file %s", file->GetName());
            return E_FAIL;
        }
        const size_t length = open.Length();
        const auto* bytes = static_cast<const uint8_t*>(file->GetDataPtr());
        mvo::MeshView view;
        std::string error;
        if (!mvo::Parse(bytes, length, view, error)) {
            ZLog::ReportError("Bad mesh file %s: %s", file->GetName(), error.c_str());
            return E_FAIL;
        }
        ZMesh* mesh = Build(view, file->GetName());
        if (!mesh)
            return E_FAIL;
        *object = mesh;
        return 0;
    }

    // Meshes are written by the mesh writer tool, not by the engine.
    long Save(ZSceneManager*, ZFile*) override { return E_FAIL; }
};
} // namespace

long ZavexPluginFunction(ZPlugin** plugin)
{
    return ZSingleClassPlugin<MvoImporter>::Create(plugin, MvoReaderClassID, MvoReaderVersion, "Mesh reader");
}
