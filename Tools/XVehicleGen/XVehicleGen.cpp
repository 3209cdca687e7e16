// XVehicleGen: writes the parts of the demo vehicles as DirectX ".x" text models, one file per part, each a
// frame holding one mesh of convex pieces (boxes and prisms) with one material per colour. Every part is
// built around the point it turns about, in the engine's own axes (forward +z, up +y), so that the vehicle
// part entities can roll, steer, aim and spin them in place:
//   tank_hull.x   hull and tracks (the tank's chassis)       tank_dome.x   turret with its barrel along +z
//   car_body.x    body and cabin (the car's chassis)         car_wheel.x   a wheel rolling about x
//   heli_body.x   cabin, tail boom and skids                 heli_rotor.x  main rotor turning about y
//   heli_tail.x   tail rotor turning about x
//
// Usage: XVehicleGen <output folder>. The output is the same on every run.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr double Pi = 3.14159265358979323846;

struct Vec
{
    double x, y, z;
};

Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Colour
{
    double r, g, b;
};

// The triangles of one model: vertices, faces (three indices each) and the material of each face.
struct Model
{
    std::vector<Colour> Materials;
    std::vector<Vec> Vertices;
    std::vector<int> Faces;
    std::vector<int> FaceMaterial;

    int Material(Colour c)
    {
        Materials.push_back(c);
        return static_cast<int>(Materials.size()) - 1;
    }
    // A convex piece from its corners and faces (polygons as index lists), each face wound outwards.
    void Convex(const std::vector<Vec>& corners, const std::vector<std::vector<int>>& polygons, int material)
    {
        const int base = static_cast<int>(Vertices.size());
        Vec centre{0, 0, 0};
        for (const Vec& c : corners) {
            centre.x += c.x / static_cast<double>(corners.size());
            centre.y += c.y / static_cast<double>(corners.size());
            centre.z += c.z / static_cast<double>(corners.size());
        }
        Vertices.insert(Vertices.end(), corners.begin(), corners.end());
        for (const std::vector<int>& polygon : polygons) {
            for (size_t i = 1; i + 1 < polygon.size(); ++i) {
                int a = polygon[0], b = polygon[i], c = polygon[i + 1];
                const Vec normal = Cross(corners[b] - corners[a], corners[c] - corners[a]);
                if (Dot(normal, corners[a] - centre) < 0.0)
                    std::swap(b, c);
                Faces.insert(Faces.end(), {base + a, base + b, base + c});
                FaceMaterial.push_back(material);
            }
        }
    }
    void Box(Vec low, Vec high, int material)
    {
        std::vector<Vec> c;
        for (int i = 0; i < 8; ++i)
            c.push_back({i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z});
        Convex(c, {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}}, material);
    }
    // A prism of n sides around the x axis (a wheel), from x0 to x1, centred on (y, z).
    void Drum(double x0, double x1, double y, double z, double radius, int sides, int material)
    {
        std::vector<Vec> c;
        std::vector<int> left, right;
        for (int i = 0; i < sides; ++i) {
            const double a = 2.0 * Pi * i / sides;
            c.push_back({x0, y + radius * std::cos(a), z + radius * std::sin(a)});
            c.push_back({x1, y + radius * std::cos(a), z + radius * std::sin(a)});
            left.push_back(2 * i);
            right.push_back(2 * i + 1);
        }
        std::vector<std::vector<int>> polygons{left, right};
        for (int i = 0; i < sides; ++i) {
            const int j = (i + 1) % sides;
            polygons.push_back({2 * i, 2 * j, 2 * j + 1, 2 * i + 1});
        }
        Convex(c, polygons, material);
    }
};

std::string Write(const char* frame, const Model& m)
{
    std::string out = "xof 0303txt 0032\n\nFrame " + std::string(frame) +
                      " {\n FrameTransformMatrix {\n"
                      "  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
                      "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n }\n";
    char line[256];
    out += " Mesh " + std::string(frame) + "Mesh {\n";
    std::snprintf(line, sizeof line, "  %zu;\n", m.Vertices.size());
    out += line;
    for (size_t i = 0; i < m.Vertices.size(); ++i) {
        const Vec& v = m.Vertices[i];
        std::snprintf(line, sizeof line, "  %.6f;%.6f;%.6f;%s\n", v.x, v.y, v.z, i + 1 < m.Vertices.size() ? "," : ";");
        out += line;
    }
    const size_t faces = m.Faces.size() / 3;
    std::snprintf(line, sizeof line, "  %zu;\n", faces);
    out += line;
    for (size_t f = 0; f < faces; ++f) {
        std::snprintf(line, sizeof line, "  3;%d,%d,%d;%s\n", m.Faces[3 * f], m.Faces[3 * f + 1], m.Faces[3 * f + 2],
                      f + 1 < faces ? "," : ";");
        out += line;
    }
    std::snprintf(line, sizeof line, "  MeshMaterialList {\n   %zu;\n   %zu;\n", m.Materials.size(), faces);
    out += line;
    for (size_t f = 0; f < faces; ++f) {
        std::snprintf(line, sizeof line, "   %d%s\n", m.FaceMaterial[f], f + 1 < faces ? "," : ";;");
        out += line;
    }
    for (const Colour& c : m.Materials) {
        std::snprintf(line, sizeof line,
                      "   Material {\n    %.6f;%.6f;%.6f;1.000000;;\n    8.000000;\n"
                      "    0.100000;0.100000;0.100000;;\n    0.000000;0.000000;0.000000;;\n   }\n",
                      c.r, c.g, c.b);
        out += line;
    }
    out += "  }\n }\n}\n";
    return out;
}

const Colour Olive{0.36, 0.42, 0.22};
const Colour Track{0.16, 0.16, 0.14};
const Colour Steel{0.30, 0.32, 0.30};
const Colour Sand{0.78, 0.66, 0.40};
const Colour Glass{0.25, 0.35, 0.45};
const Colour Rubber{0.08, 0.08, 0.08};
const Colour Navy{0.20, 0.26, 0.34};
const Colour Blade{0.12, 0.12, 0.12};

Model TankHull()
{
    Model m;
    const int body = m.Material(Olive);
    const int track = m.Material(Track);
    m.Box({-1.1, 0.25, -2.0}, {1.1, 1.0, 2.0}, body);
    m.Box({-1.0, 1.0, -1.6}, {1.0, 1.1, 1.5}, body); // the deck under the turret
    m.Box({-1.5, 0.0, -2.1}, {-1.1, 0.7, 2.1}, track);
    m.Box({1.1, 0.0, -2.1}, {1.5, 0.7, 2.1}, track);
    return m;
}

Model TankDome()
{
    Model m;
    const int body = m.Material(Olive);
    const int barrel = m.Material(Steel);
    m.Box({-0.75, 0.0, -0.9}, {0.75, 0.55, 0.8}, body);
    m.Box({-0.1, 0.18, 0.8}, {0.1, 0.36, 3.0}, barrel);
    return m;
}

Model CarBody()
{
    Model m;
    const int body = m.Material(Sand);
    const int glass = m.Material(Glass);
    m.Box({-0.9, 0.3, -1.9}, {0.9, 0.95, 1.9}, body);
    m.Box({-0.85, 0.95, -1.3}, {0.85, 1.55, 0.3}, glass); // cabin behind the bonnet
    return m;
}

Model CarWheel()
{
    Model m;
    m.Drum(-0.15, 0.15, 0.0, 0.0, 0.38, 12, m.Material(Rubber));
    return m;
}

Model HeliBody()
{
    Model m;
    const int body = m.Material(Navy);
    const int glass = m.Material(Glass);
    const int skid = m.Material(Blade);
    m.Box({-0.75, -0.55, -1.0}, {0.75, 0.75, 1.3}, body);
    m.Box({-0.6, -0.3, 1.3}, {0.6, 0.6, 2.0}, glass);   // the canopy in front
    m.Box({-0.15, 0.1, -4.2}, {0.15, 0.4, -1.0}, body); // tail boom
    m.Box({-0.05, 0.4, -4.2}, {0.05, 1.1, -3.7}, body); // fin
    m.Box({-0.9, -1.0, -1.2}, {-0.8, -0.9, 1.6}, skid);
    m.Box({0.8, -1.0, -1.2}, {0.9, -0.9, 1.6}, skid);
    m.Box({-0.2, 0.75, -0.2}, {0.2, 1.0, 0.2}, body); // the mast under the rotor
    return m;
}

Model HeliRotor()
{
    Model m;
    const int blade = m.Material(Blade);
    m.Box({-4.0, 0.0, -0.15}, {4.0, 0.06, 0.15}, blade);
    m.Box({-0.15, 0.0, -4.0}, {0.15, 0.06, 4.0}, blade);
    m.Box({-0.25, -0.1, -0.25}, {0.25, 0.12, 0.25}, blade);
    return m;
}

Model HeliTail()
{
    Model m;
    const int blade = m.Material(Blade);
    m.Box({0.0, -0.7, -0.08}, {0.04, 0.7, 0.08}, blade);
    m.Box({0.0, -0.08, -0.7}, {0.04, 0.08, 0.7}, blade);
    return m;
}

bool Save(const std::string& folder, const char* name, const char* frame, const Model& model)
{
    const std::string path = folder + "/" + name;
    const std::string text = Write(frame, model);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "XVehicleGen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (asked || argc != 2) {
        std::fprintf(asked ? stdout : stderr, "usage: XVehicleGen <output folder>\n");
        return asked ? 0 : 2;
    }
    const std::string folder = argv[1];
    const bool ok =
        Save(folder, "tank_hull.x", "TankHull", TankHull()) && Save(folder, "tank_dome.x", "TankDome", TankDome()) &&
        Save(folder, "car_body.x", "CarBody", CarBody()) && Save(folder, "car_wheel.x", "CarWheel", CarWheel()) &&
        Save(folder, "heli_body.x", "HeliBody", HeliBody()) && Save(folder, "heli_rotor.x", "HeliRotor", HeliRotor()) &&
        Save(folder, "heli_tail.x", "HeliTail", HeliTail());
    return ok ? 0 : 1;
}
