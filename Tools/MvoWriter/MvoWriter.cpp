// MvoWriter: writes ".mvo" mesh files.
//
//     MvoWriter obj <input.obj> <output.mvo> [material]
//     MvoWriter demo <data folder>
//
// "obj" converts a Wavefront OBJ model: "v", "vt", "vn" and "f" lines are read (polygons are split into
// fans, negative indices count back from the last element, other lines are ignored). Every face corner
// becomes a vertex and the file asks the reader to weld equal ones. Faces are turned to the engine's
// winding (clockwise seen from the front, where OBJ is counter-clockwise) and texture rows are turned over
// (v becomes 1 - v, since OBJ counts them from the bottom). Without a normal on every corner the file
// carries none and the reader computes them.
//
// "demo" writes the demo meshes into <data folder>/Meshes. Output is byte for byte reproducible.
#include "Tools/MvoWriter/MvoEncoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Vec3
{
    float x, y, z;
};

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool WriteFile(const fs::path& file, const std::string& bytes)
{
    std::error_code error;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "MvoWriter: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

bool Write(const fs::path& file, const mvo::MeshData& mesh)
{
    if (mesh.VertexCount() == 0 || mesh.VertexCount() > mvo::MaxVertices || mesh.TriangleCount() == 0) {
        std::fprintf(stderr, "MvoWriter: %s: %u vertices and %u triangles cannot be written\n", file.string().c_str(),
                     mesh.VertexCount(), mesh.TriangleCount());
        return false;
    }
    if (!WriteFile(file, mvo::Encode(mesh)))
        return false;
    std::printf("%s (%u vertices, %u triangles)\n", file.string().c_str(), mesh.VertexCount(), mesh.TriangleCount());
    return true;
}

// ---- Wavefront OBJ ---------------------------------------------------------------------------------------

struct Corner
{
    long Position;
    long UV;     // 0: none
    long Normal; // 0: none
};

// An OBJ index (1-based, or negative counting back from the end) as a 0-based index; -1 when out of range.
long Resolve(long index, size_t count)
{
    if (index > 0 && static_cast<size_t>(index) <= count)
        return index - 1;
    if (index < 0 && static_cast<size_t>(-index) <= count)
        return static_cast<long>(count) + index;
    return -1;
}

bool ReadObj(const fs::path& input, mvo::MeshData& mesh, std::string& error)
{
    std::ifstream in(input);
    if (!in) {
        error = "cannot read " + input.string();
        return false;
    }
    std::vector<Vec3> positions, normals;
    std::vector<std::pair<float, float>> uvs;
    std::vector<Corner> corners; // three per triangle, in OBJ order
    std::string line;
    for (long lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        const std::string where = input.string() + ":" + std::to_string(lineNumber) + ": ";
        if (tag == "v" || tag == "vn") {
            Vec3 v{};
            if (!(words >> v.x >> v.y >> v.z)) {
                error = where + "three numbers expected";
                return false;
            }
            (tag == "v" ? positions : normals).push_back(v);
        } else if (tag == "vt") {
            float u = 0, v = 0;
            if (!(words >> u >> v)) {
                error = where + "two numbers expected";
                return false;
            }
            uvs.emplace_back(u, v);
        } else if (tag == "f") {
            std::vector<Corner> face;
            std::string item;
            while (words >> item) {
                Corner corner{0, 0, 0};
                long* fields[3] = {&corner.Position, &corner.UV, &corner.Normal};
                size_t start = 0;
                for (int k = 0; k < 3 && start <= item.size(); ++k) {
                    const size_t slash = item.find('/', start);
                    const std::string part =
                        item.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                    if (!part.empty())
                        *fields[k] = std::strtol(part.c_str(), nullptr, 10);
                    if (slash == std::string::npos)
                        break;
                    start = slash + 1;
                }
                corner.Position = Resolve(corner.Position, positions.size());
                corner.UV = corner.UV ? Resolve(corner.UV, uvs.size()) : -2;
                corner.Normal = corner.Normal ? Resolve(corner.Normal, normals.size()) : -2;
                if (corner.Position < 0 || corner.UV == -1 || corner.Normal == -1) {
                    error = where + "face corner " + item + " names no element";
                    return false;
                }
                face.push_back(corner);
            }
            if (face.size() < 3) {
                error = where + "a face needs three corners";
                return false;
            }
            for (size_t i = 1; i + 1 < face.size(); ++i) {
                corners.push_back(face[0]);
                corners.push_back(face[i]);
                corners.push_back(face[i + 1]);
            }
        }
    }
    if (corners.empty()) {
        error = input.string() + ": no faces";
        return false;
    }
    if (corners.size() > mvo::MaxVertices) {
        error = input.string() + ": more than 65536 face corners";
        return false;
    }
    bool allNormals = true;
    bool anyUV = false;
    for (const Corner& c : corners) {
        allNormals = allNormals && c.Normal >= 0;
        anyUV = anyUV || c.UV >= 0;
    }
    mesh = mvo::MeshData();
    mesh.Flags = mvo::FlagWeld;
    for (size_t t = 0; t < corners.size(); t += 3) {
        // OBJ fronts are counter-clockwise: the engine's corner order is the reverse.
        for (size_t k : {t + 2, t + 1, t}) {
            const Corner& c = corners[k];
            const Vec3& p = positions[static_cast<size_t>(c.Position)];
            mesh.Positions.insert(mesh.Positions.end(), {p.x, p.y, p.z});
            if (allNormals) {
                const Vec3& n = normals[static_cast<size_t>(c.Normal)];
                mesh.Normals.insert(mesh.Normals.end(), {n.x, n.y, n.z});
            }
            if (anyUV) {
                const auto uv = c.UV >= 0 ? uvs[static_cast<size_t>(c.UV)] : std::make_pair(0.0f, 1.0f);
                mesh.UVs.insert(mesh.UVs.end(), {uv.first, 1.0f - uv.second});
            }
            mesh.Indices.push_back(static_cast<uint16_t>(mesh.Indices.size()));
        }
    }
    return true;
}

// ---- Demo meshes -----------------------------------------------------------------------------------------

// Builds a mesh vertex by vertex; triangles are stored in the engine's winding, the one whose computed
// normal, (p1 - p2) x (p0 - p1), points to the given outside.
class Builder
{
public:
    explicit Builder(bool withNormals)
        : m_WithNormals(withNormals)
    {}

    uint16_t Vertex(const Vec3& p, const Vec3& n, float u, float v)
    {
        m_Mesh.Positions.insert(m_Mesh.Positions.end(), {p.x, p.y, p.z});
        if (m_WithNormals)
            m_Mesh.Normals.insert(m_Mesh.Normals.end(), {n.x, n.y, n.z});
        m_Mesh.UVs.insert(m_Mesh.UVs.end(), {u, v});
        return static_cast<uint16_t>(m_Mesh.Positions.size() / 3 - 1);
    }

    void Triangle(uint16_t a, uint16_t b, uint16_t c, const Vec3& outside)
    {
        const Vec3 p0 = At(a), p1 = At(b), p2 = At(c);
        const Vec3 n = Cross(Sub(p1, p2), Sub(p0, p1));
        if (Dot(n, outside) < 0.0f)
            std::swap(a, c);
        m_Mesh.Indices.insert(m_Mesh.Indices.end(), {a, b, c});
    }

    // Quad a b c d (in order around its edge) as two triangles.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d, const Vec3& outside)
    {
        Triangle(a, b, c, outside);
        Triangle(a, c, d, outside);
    }

    mvo::MeshData Take(const std::string& material, uint32_t flags)
    {
        m_Mesh.Material = material;
        m_Mesh.Flags = flags;
        return std::move(m_Mesh);
    }

private:
    Vec3 At(uint16_t i) const
    {
        return {m_Mesh.Positions[3 * i], m_Mesh.Positions[3 * i + 1], m_Mesh.Positions[3 * i + 2]};
    }

    bool m_WithNormals;
    mvo::MeshData m_Mesh;
};

// A crate standing on the ground: 2 x 2 x 2 units, its base centred on the origin; each face has its own
// four vertices, normal and full texture.
mvo::MeshData Crate()
{
    Builder b(true);
    struct Face
    {
        Vec3 Normal, U, V; // outward normal, directions of u and v across the face
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
    };
    for (const Face& f : faces) {
        const Vec3 centre{f.Normal.x, 1.0f + f.Normal.y, f.Normal.z};
        uint16_t corner[4];
        const float su[4] = {-1, 1, 1, -1};
        const float sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            const Vec3 p{centre.x + su[k] * f.U.x + sv[k] * f.V.x, centre.y + su[k] * f.U.y + sv[k] * f.V.y,
                         centre.z + su[k] * f.U.z + sv[k] * f.V.z};
            corner[k] = b.Vertex(p, f.Normal, (su[k] + 1) / 2, (sv[k] + 1) / 2);
        }
        b.Quad(corner[0], corner[1], corner[2], corner[3], f.Normal);
    }
    return b.Take("crate", 0);
}

// A square pad of ground, 8 x 8 units in 4 x 4 cells, its texture repeated twice. Stored as separate
// corners per triangle and without normals: the reader welds it to 25 vertices and computes the normals.
mvo::MeshData Pad()
{
    Builder b(false);
    constexpr int Cells = 4;
    constexpr float Size = 8.0f;
    auto corner = [&b](int i, int j) {
        const float x = -Size / 2 + Size * static_cast<float>(i) / Cells;
        const float z = -Size / 2 + Size * static_cast<float>(j) / Cells;
        return b.Vertex({x, 0.0f, z}, {0, 0, 0}, 2.0f * static_cast<float>(i) / Cells,
                        2.0f * static_cast<float>(j) / Cells);
    };
    for (int i = 0; i < Cells; ++i) {
        for (int j = 0; j < Cells; ++j) {
            b.Triangle(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), {0, 1, 0});
            b.Triangle(corner(i, j), corner(i + 1, j + 1), corner(i, j + 1), {0, 1, 0});
        }
    }
    return b.Take("ground", mvo::FlagWeld);
}

// A barrel: a cylinder of radius 0.6 and height 1.4 on the ground, 16 sides with smooth normals and a lid.
mvo::MeshData Barrel()
{
    Builder b(true);
    constexpr int Sides = 16;
    constexpr float Radius = 0.6f;
    constexpr float Height = 1.4f;
    constexpr float TwoPi = 6.28318530718f;
    std::vector<uint16_t> bottom, top, lid;
    for (int i = 0; i <= Sides; ++i) {
        const float angle = TwoPi * static_cast<float>(i % Sides) / Sides;
        const Vec3 n{std::cos(angle), 0.0f, std::sin(angle)};
        const float u = static_cast<float>(i) / Sides;
        bottom.push_back(b.Vertex({Radius * n.x, 0.0f, Radius * n.z}, n, u, 1.0f));
        top.push_back(b.Vertex({Radius * n.x, Height, Radius * n.z}, n, u, 0.0f));
    }
    for (int i = 0; i < Sides; ++i) {
        const float angle = TwoPi * (static_cast<float>(i) + 0.5f) / Sides;
        b.Quad(bottom[i], bottom[i + 1], top[i + 1], top[i], {std::cos(angle), 0.0f, std::sin(angle)});
    }
    const uint16_t centre = b.Vertex({0, Height, 0}, {0, 1, 0}, 0.5f, 0.5f);
    for (int i = 0; i < Sides; ++i) {
        const float angle = TwoPi * static_cast<float>(i) / Sides;
        lid.push_back(b.Vertex({Radius * std::cos(angle), Height, Radius * std::sin(angle)}, {0, 1, 0},
                               0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)));
    }
    for (int i = 0; i < Sides; ++i)
        b.Triangle(centre, lid[i], lid[(i + 1) % Sides], {0, 1, 0});
    return b.Take("crate", 0);
}

// A marker: two crossed upright panels, 1 unit wide and 2 high, seen from both sides, drawn with the
// translucent "marker" material.
mvo::MeshData Marker()
{
    Builder b(true);
    const Vec3 normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    for (const Vec3& n : normals) {
        // The panel lies across the normal: along x for the z-facing pair, along z for the x-facing pair.
        const Vec3 across = n.z != 0.0f ? Vec3{0.5f, 0, 0} : Vec3{0, 0, 0.5f};
        const uint16_t a = b.Vertex({-across.x, 0, -across.z}, n, 0, 1);
        const uint16_t c = b.Vertex({across.x, 0, across.z}, n, 1, 1);
        const uint16_t d = b.Vertex({across.x, 2, across.z}, n, 1, 0);
        const uint16_t e = b.Vertex({-across.x, 2, -across.z}, n, 0, 0);
        b.Quad(a, c, d, e, n);
    }
    return b.Take("marker", 0);
}

int Demo(const fs::path& dataFolder)
{
    const fs::path folder = dataFolder / "Meshes";
    bool ok = Write(folder / "crate.mvo", Crate());
    ok = Write(folder / "pad.mvo", Pad()) && ok;
    ok = Write(folder / "barrel.mvo", Barrel()) && ok;
    ok = Write(folder / "marker.mvo", Marker()) && ok;
    return ok ? 0 : 1;
}

// The usage text: asked for (on standard output, status 0) or after a bad command line (standard error, 2).
int Usage(bool asked)
{
    std::fprintf(asked ? stdout : stderr, "usage: MvoWriter obj <input.obj> <output.mvo> [material]\n"
                                          "       MvoWriter demo <data folder>\n");
    return asked ? 0 : 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage(false);
    const std::string command = argv[1];
    if (argc == 2 && (command == "--help" || command == "-h"))
        return Usage(true);
    if (command == "demo" && argc == 3)
        return Demo(argv[2]);
    if (command == "obj" && (argc == 4 || argc == 5)) {
        mvo::MeshData mesh;
        std::string error;
        if (!ReadObj(argv[2], mesh, error)) {
            std::fprintf(stderr, "MvoWriter: %s\n", error.c_str());
            return 1;
        }
        if (argc == 5) {
            mesh.Material = argv[4];
            if (mesh.Material.size() > mvo::MaxMaterialName) {
                std::fprintf(stderr, "MvoWriter: material name longer than 63 characters\n");
                return 1;
            }
        }
        return Write(argv[3], mesh) ? 0 : 1;
    }
    return Usage(false);
}
