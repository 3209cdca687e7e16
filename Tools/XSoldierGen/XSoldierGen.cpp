// XSoldierGen: writes the demo soldier as a DirectX ".x" text model: a small skeleton of nine bones under a
// root frame, a body of one box per bone (each box held rigidly by its bone, the shins blended half with
// the thighs at the knee), one material with the texture "soldier.dds" (helmet and face, uniform, trousers
// in columns of the texture), and the animation sets of a rifleman at 4800 ticks per second:
//   "Idle01_Rifleman_Stand"    2.0 s  breathing (spine),                    loops
//   "Move_Rifleman_Stand"      1.0 s  walk cycle (legs and arms),           loops
//   "Shoot_Rifleman_Stand"     0.5 s  raise the rifle arms ahead and recoil, plays once
//   "Death01_Bullet_Stand"     1.5 s  fall to the ground,                   plays once
//   "Idle02_Rifleman_Stand"    3.0 s  looking around,                       loops
//   "Move_Rifleman_Crouch"     0.6 s  crouched run,                         loops
//   "Idle01_Rifleman_Crouch"   1.0 s  kneeling with the rifle ready,        loops
//   "Shoot_Rifleman_Crouch"    0.5 s  kneeling and firing,                  plays once
//   "Idle01_Rifleman_Lay"      1.0 s  lying prone,                          loops
//   "Move_Lay"                 1.0 s  crawling,                             loops
//   "Shoot_Rifleman_Lay"       0.5 s  firing prone,                         plays once
//   "Bomb_Stand"               1.0 s  throwing a grenade overarm,           plays once
//   "Death01_Explosion_Stand"  1.2 s  thrown back by a blast,               plays once
//   "Switch_Stand"             0.6 s  changing weapons,                     plays once
//   "Idle02_Rifleman_Crouch"   3.0 s  kneeling and looking around,          loops
//   "Death01_Bullet_Crouch"    1.5 s  falling to the ground from the knee,  plays once
//   "Operate"                  1.0 s  kneeling to work with both hands,     plays once
// (the loader lets sets named "Move..." and "Idle..." loop and plays every other set once).
//
// Usage: XSoldierGen <model file> [<texture file>]. The output is the same on every run.
#include "Tools/TextureGen/DDSWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr double TicksPerSecond = 4800.0;
constexpr double Pi = 3.14159265358979323846;

struct Bone
{
    const char* Name;
    int Parent;       // index, -1 for the root frame's child
    double Offset[3]; // the bone's position in its parent's frame
    double Box[2][3]; // the box around the bone, in the bone's own frame: low and high corners
};

// Hips at 1 m; the skeleton faces -z. Lengths in metres.
const Bone Bones[] = {
    {"Hips", -1, {0.0, 1.0, 0.0}, {{-0.18, -0.10, -0.10}, {0.18, 0.10, 0.10}}},
    {"Spine", 0, {0.0, 0.10, 0.0}, {{-0.20, 0.0, -0.12}, {0.20, 0.50, 0.12}}},
    {"Head", 1, {0.0, 0.55, 0.0}, {{-0.10, 0.0, -0.10}, {0.10, 0.22, 0.10}}},
    {"ArmL", 1, {-0.26, 0.45, 0.0}, {{-0.06, -0.55, -0.06}, {0.06, 0.0, 0.06}}},
    {"ArmR", 1, {0.26, 0.45, 0.0}, {{-0.06, -0.55, -0.06}, {0.06, 0.0, 0.06}}},
    {"ThighL", 0, {-0.10, -0.10, 0.0}, {{-0.07, -0.45, -0.07}, {0.07, 0.0, 0.07}}},
    {"ThighR", 0, {0.10, -0.10, 0.0}, {{-0.07, -0.45, -0.07}, {0.07, 0.0, 0.07}}},
    {"ShinL", 5, {0.0, -0.45, 0.0}, {{-0.06, -0.45, -0.06}, {0.06, 0.0, 0.06}}},
    {"ShinR", 6, {0.0, -0.45, 0.0}, {{-0.06, -0.45, -0.06}, {0.06, 0.0, 0.06}}},
};
constexpr int BoneCount = sizeof Bones / sizeof Bones[0];

// A rotation key: angle (radians) about an axis at a time in seconds.
struct Turn
{
    double Time;
    double Angle;
};

struct Track
{
    int Bone;
    double Axis[3];
    std::vector<Turn> Turns;
    std::vector<std::pair<double, double>> Heights; // (time, extra height of the bone), only for the hips
};

struct Set
{
    const char* Name;
    double Length;
    std::vector<Track> Tracks;
};

// The sign that turns a hanging limb forward (towards -z, where the soldier faces) about the x axis; the
// same turn leans an upright bone (the spine) back.
constexpr double Forward = -1.0;

// Kneeling on the left knee with the right knee up: the hips low, the right thigh level and its shin
// upright, the left thigh upright and its shin flat behind; the arms hold the rifle at the given angles.
Set Kneel(const char* name, double length, double armLeft, double armRight)
{
    const auto hold = [&](double angle) { return std::vector<Turn>{{0.0, angle}, {length, angle}}; };
    return {name,
            length,
            {{0, {1, 0, 0}, {{0.0, 0.0}}, {{0.0, -0.45}, {length, -0.45}}},
             {6, {1, 0, 0}, hold(Forward * Pi / 2), {}},
             {8, {1, 0, 0}, hold(-Forward * Pi / 2), {}},
             {5, {1, 0, 0}, hold(0.0), {}},
             {7, {1, 0, 0}, hold(-Forward * Pi / 2), {}},
             {3, {1, 0, 0}, hold(Forward * armLeft), {}},
             {4, {1, 0, 0}, hold(Forward * armRight), {}}}};
}

// Lying on the front with the arms stretched ahead (crawling moves the arms and legs in turn).
Set Prone(const char* name, double length, bool crawl)
{
    const auto hold = [&](double angle, double swing, double phase) {
        if (!crawl)
            return std::vector<Turn>{{0.0, angle}, {length, angle}};
        return std::vector<Turn>{
            {0.0, angle + swing * phase}, {length / 2, angle - swing * phase}, {length, angle + swing * phase}};
    };
    return {name,
            length,
            {{0, {1, 0, 0}, hold(-Forward * Pi / 2, 0.0, 0.0), {{0.0, -0.85}, {length, -0.85}}},
             {3, {1, 0, 0}, hold(Forward * 2.8, 0.3, 1.0), {}},
             {4, {1, 0, 0}, hold(Forward * 2.8, 0.3, -1.0), {}},
             {5, {0, 0, 1}, hold(-0.15, 0.2, 1.0), {}},
             {6, {0, 0, 1}, hold(0.15, 0.2, -1.0), {}}}};
}

// Falling to the ground, shot.
Set BulletDeath(const char* name)
{
    return {name,
            1.5,
            {{0, {1, 0, 0}, {{0.0, 0.0}, {0.6, -0.8}, {1.5, -Pi / 2}}, {{0.0, 0.0}, {0.6, -0.35}, {1.5, -0.8}}},
             {5, {1, 0, 0}, {{0.0, 0.0}, {1.5, 0.3}}, {}},
             {6, {1, 0, 0}, {{0.0, 0.0}, {1.5, 0.3}}, {}},
             {3, {0, 0, 1}, {{0.0, 0.0}, {1.5, -1.2}}, {}},
             {4, {0, 0, 1}, {{0.0, 0.0}, {1.5, 1.2}}, {}}}};
}

std::vector<Set> Sets()
{
    const double swing = 0.5;
    return {
        {"Idle01_Rifleman_Stand", 2.0, {{1, {1, 0, 0}, {{0.0, 0.0}, {1.0, 0.05}, {2.0, 0.0}}, {}}}},
        {"Move_Rifleman_Stand",
         1.0,
         {{5, {1, 0, 0}, {{0.0, swing}, {0.5, -swing}, {1.0, swing}}, {}},
          {6, {1, 0, 0}, {{0.0, -swing}, {0.5, swing}, {1.0, -swing}}, {}},
          {7, {1, 0, 0}, {{0.0, 0.0}, {0.25, -0.6}, {0.5, 0.0}, {0.75, 0.0}, {1.0, 0.0}}, {}},
          {8, {1, 0, 0}, {{0.0, 0.0}, {0.25, 0.0}, {0.5, 0.0}, {0.75, -0.6}, {1.0, 0.0}}, {}},
          {3, {1, 0, 0}, {{0.0, -swing}, {0.5, swing}, {1.0, -swing}}, {}},
          {4, {1, 0, 0}, {{0.0, swing}, {0.5, -swing}, {1.0, swing}}, {}},
          {0, {1, 0, 0}, {{0.0, 0.0}}, {{0.0, 0.0}, {0.25, 0.04}, {0.5, 0.0}, {0.75, 0.04}, {1.0, 0.0}}}}},
        {"Shoot_Rifleman_Stand",
         0.5,
         {{4,
           {1, 0, 0},
           {{0.0, 0.0}, {0.15, Forward * Pi / 2}, {0.25, Forward * (Pi / 2 + 0.2)}, {0.5, Forward * Pi / 2}},
           {}},
          {3, {1, 0, 0}, {{0.0, 0.0}, {0.15, Forward * Pi / 3}, {0.5, Forward * Pi / 3}}, {}}}},
        BulletDeath("Death01_Bullet_Stand"),
        {"Idle02_Rifleman_Stand",
         3.0,
         {{1, {0, 1, 0}, {{0.0, 0.0}, {1.0, 0.5}, {2.0, -0.5}, {3.0, 0.0}}, {}},
          {2, {0, 1, 0}, {{0.0, 0.0}, {1.0, 0.3}, {2.0, -0.3}, {3.0, 0.0}}, {}}}},
        {"Move_Rifleman_Crouch",
         0.6,
         {{0, {1, 0, 0}, {{0.0, 0.0}}, {{0.0, -0.12}, {0.15, -0.08}, {0.3, -0.12}, {0.45, -0.08}, {0.6, -0.12}}},
          {1, {1, 0, 0}, {{0.0, -Forward * 0.6}, {0.6, -Forward * 0.6}}, {}},
          {5, {1, 0, 0}, {{0.0, Forward * 0.9}, {0.3, -Forward * 0.5}, {0.6, Forward * 0.9}}, {}},
          {6, {1, 0, 0}, {{0.0, -Forward * 0.5}, {0.3, Forward * 0.9}, {0.6, -Forward * 0.5}}, {}},
          {7,
           {1, 0, 0},
           {{0.0, -Forward * 0.4}, {0.15, -Forward * 1.0}, {0.3, -Forward * 0.4}, {0.6, -Forward * 0.4}},
           {}},
          {8,
           {1, 0, 0},
           {{0.0, -Forward * 0.4}, {0.3, -Forward * 0.4}, {0.45, -Forward * 1.0}, {0.6, -Forward * 0.4}},
           {}},
          {3, {1, 0, 0}, {{0.0, Forward * 1.1}, {0.6, Forward * 1.1}}, {}},
          {4, {1, 0, 0}, {{0.0, Forward * 1.3}, {0.6, Forward * 1.3}}, {}}}},
        Kneel("Idle01_Rifleman_Crouch", 1.0, 1.2, 1.2),
        Kneel("Shoot_Rifleman_Crouch", 0.5, Pi / 3, Pi / 2),
        Prone("Idle01_Rifleman_Lay", 1.0, false),
        Prone("Move_Lay", 1.0, true),
        Prone("Shoot_Rifleman_Lay", 0.5, false),
        {"Bomb_Stand",
         1.0,
         {{4, {1, 0, 0}, {{0.0, 0.0}, {0.35, -Forward * 1.0}, {0.6, Forward * 2.8}, {1.0, Forward * 1.0}}, {}},
          {3, {1, 0, 0}, {{0.0, 0.0}, {0.35, Forward * 1.2}, {0.6, Forward * 0.4}, {1.0, 0.0}}, {}},
          {1, {1, 0, 0}, {{0.0, 0.0}, {0.35, Forward * 0.3}, {0.6, -Forward * 0.4}, {1.0, 0.0}}, {}}}},
        {"Death01_Explosion_Stand",
         1.2,
         {{0,
           {1, 0, 0},
           {{0.0, 0.0}, {0.4, Forward * 1.0}, {1.2, Forward * Pi / 2}},
           {{0.0, 0.0}, {0.4, -0.2}, {1.2, -0.85}}},
          {3, {1, 0, 0}, {{0.0, 0.0}, {0.4, Forward * 2.5}, {1.2, Forward * 2.9}}, {}},
          {4, {1, 0, 0}, {{0.0, 0.0}, {0.4, Forward * 2.2}, {1.2, Forward * 2.9}}, {}},
          {5, {1, 0, 0}, {{0.0, 0.0}, {0.4, Forward * 0.8}, {1.2, Forward * 0.2}}, {}},
          {6, {1, 0, 0}, {{0.0, 0.0}, {0.4, Forward * 0.6}, {1.2, Forward * 0.3}}, {}}}},
        {"Switch_Stand",
         0.6,
         {{4, {1, 0, 0}, {{0.0, 0.0}, {0.3, -Forward * 0.7}, {0.6, 0.0}}, {}},
          {3, {1, 0, 0}, {{0.0, 0.0}, {0.3, Forward * 0.5}, {0.6, 0.0}}, {}},
          {1, {0, 1, 0}, {{0.0, 0.0}, {0.3, 0.4}, {0.6, 0.0}}, {}}}},
        [] {
            Set look = Kneel("Idle02_Rifleman_Crouch", 3.0, 1.2, 1.2);
            look.Tracks.push_back({1, {0, 1, 0}, {{0.0, 0.0}, {1.0, 0.5}, {2.0, -0.5}, {3.0, 0.0}}, {}});
            return look;
        }(),
        BulletDeath("Death01_Bullet_Crouch"),
        [] {
            Set operate = Kneel("Operate", 1.0, 0.8, 0.8);
            operate.Tracks.push_back({1, {1, 0, 0}, {{0.0, 0.0}, {0.5, -Forward * 0.5}, {1.0, -Forward * 0.5}}, {}});
            return operate;
        }(),
    };
}

void Matrix(std::string& out, const double t[3], const char* indent)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
                  "0.000000,0.000000,1.000000,0.000000,%.6f,%.6f,%.6f,1.000000;;\n",
                  indent, t[0], t[1], t[2]);
    out += line;
}

// The bone's bind position in model space.
void ModelPosition(int bone, double p[3])
{
    p[0] = p[1] = p[2] = 0.0;
    for (int b = bone; b >= 0; b = Bones[b].Parent)
        for (int k = 0; k < 3; ++k)
            p[k] += Bones[b].Offset[k];
}

void Frames(std::string& out, int parent, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 1, ' ');
    for (int b = 0; b < BoneCount; ++b) {
        if (Bones[b].Parent != parent)
            continue;
        out += indent + "Frame " + Bones[b].Name + " {\n" + indent + " FrameTransformMatrix {\n";
        Matrix(out, Bones[b].Offset, (indent + "  ").c_str());
        out += indent + " }\n";
        Frames(out, b, depth + 1);
        out += indent + "}\n";
    }
}

void Mesh(std::string& out)
{
    char line[256];
    // Eight corners per box, twelve triangles.
    out += " Mesh Body {\n";
    std::snprintf(line, sizeof line, "  %d;\n", BoneCount * 8);
    out += line;
    for (int b = 0; b < BoneCount; ++b) {
        double origin[3];
        ModelPosition(b, origin);
        for (int c = 0; c < 8; ++c) {
            const double x = origin[0] + Bones[b].Box[c & 1][0];
            const double y = origin[1] + Bones[b].Box[(c >> 1) & 1][1];
            const double z = origin[2] + Bones[b].Box[(c >> 2) & 1][2];
            const bool last = b == BoneCount - 1 && c == 7;
            std::snprintf(line, sizeof line, "  %.6f;%.6f;%.6f;%s\n", x, y, z, last ? ";" : ",");
            out += line;
        }
    }
    static const int Faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    std::snprintf(line, sizeof line, "  %d;\n", BoneCount * 12);
    out += line;
    for (int b = 0; b < BoneCount; ++b)
        for (int f = 0; f < 12; ++f) {
            const bool last = b == BoneCount - 1 && f == 11;
            std::snprintf(line, sizeof line, "  3;%d,%d,%d;%s\n", 8 * b + Faces[f][0], 8 * b + Faces[f][1],
                          8 * b + Faces[f][2], last ? ";" : ",");
            out += line;
        }
    // Each box takes one column of the texture: the head the helmet and face, the body and arms the
    // uniform, the thighs and the shins the trousers (with the boots).
    static const int Column[BoneCount] = {1, 1, 0, 1, 1, 2, 2, 3, 3};
    std::snprintf(line, sizeof line, "  MeshTextureCoords {\n   %d;\n", BoneCount * 8);
    out += line;
    for (int b = 0; b < BoneCount; ++b)
        for (int c = 0; c < 8; ++c) {
            const double u = 0.25 * Column[b] + 0.02 + 0.21 * ((c & 1) ^ ((c >> 2) & 1));
            const double v = (c >> 1) & 1 ? 0.02 : 0.98;
            const bool last = b == BoneCount - 1 && c == 7;
            std::snprintf(line, sizeof line, "   %.6f;%.6f;%s\n", u, v, last ? ";" : ",");
            out += line;
        }
    out += "  }\n";
    out += "  MeshMaterialList {\n   1;\n";
    std::snprintf(line, sizeof line, "   %d;\n", BoneCount * 12);
    out += line;
    for (int f = 0; f < BoneCount * 12; ++f)
        out += f + 1 < BoneCount * 12 ? "   0,\n" : "   0;;\n";
    out += "   Material {\n    1.000000;1.000000;1.000000;1.000000;;\n    8.000000;\n"
           "    0.100000;0.100000;0.100000;;\n    0.000000;0.000000;0.000000;;\n"
           "    TextureFilename {\n     \"soldier.dds\";\n    }\n   }\n  }\n";
    std::snprintf(line, sizeof line, "  XSkinMeshHeader {\n   2;\n   2;\n   %d;\n  }\n", BoneCount);
    out += line;
    // Each box follows its bone; the top corners of a shin are shared half and half with its thigh.
    for (int b = 0; b < BoneCount; ++b) {
        std::vector<std::pair<int, double>> weights;
        for (int c = 0; c < 8; ++c) {
            const bool knee = (b == 7 || b == 8) && ((c >> 1) & 1);
            weights.push_back({8 * b + c, knee ? 0.5 : 1.0});
        }
        for (int shin = 7; shin <= 8; ++shin)
            if (Bones[shin].Parent == b)
                for (int c = 0; c < 8; ++c)
                    if ((c >> 1) & 1)
                        weights.push_back({8 * shin + c, 0.5});
        out += "  SkinWeights {\n   \"" + std::string(Bones[b].Name) + "\";\n";
        std::snprintf(line, sizeof line, "   %zu;\n", weights.size());
        out += line;
        for (size_t i = 0; i < weights.size(); ++i) {
            std::snprintf(line, sizeof line, "   %d%s\n", weights[i].first, i + 1 < weights.size() ? "," : ";");
            out += line;
        }
        for (size_t i = 0; i < weights.size(); ++i) {
            std::snprintf(line, sizeof line, "   %.6f%s\n", weights[i].second, i + 1 < weights.size() ? "," : ";");
            out += line;
        }
        double origin[3];
        ModelPosition(b, origin);
        const double inverse[3] = {-origin[0], -origin[1], -origin[2]};
        Matrix(out, inverse, "   ");
        out += "  }\n";
    }
    out += " }\n";
}

void Animations(std::string& out)
{
    char line[256];
    for (const Set& set : Sets()) {
        out += "AnimationSet " + std::string(set.Name) + " {\n";
        for (const Track& track : set.Tracks) {
            const Bone& bone = Bones[track.Bone];
            out += " Animation {\n  {" + std::string(bone.Name) + "}\n  AnimationKey {\n   0;\n";
            std::snprintf(line, sizeof line, "   %zu;\n", track.Turns.size());
            out += line;
            for (size_t i = 0; i < track.Turns.size(); ++i) {
                const double half = track.Turns[i].Angle * 0.5;
                std::snprintf(line, sizeof line, "   %d;4;%.6f,%.6f,%.6f,%.6f;;%s\n",
                              static_cast<int>(std::lround(track.Turns[i].Time * TicksPerSecond)), std::cos(half),
                              track.Axis[0] * std::sin(half), track.Axis[1] * std::sin(half),
                              track.Axis[2] * std::sin(half), i + 1 < track.Turns.size() ? "," : ";");
                out += line;
            }
            out += "  }\n";
            // Every animated bone keeps its place (or rises and falls: the hips).
            std::vector<std::pair<double, double>> heights = track.Heights;
            if (heights.empty())
                heights = {{0.0, 0.0}, {set.Length, 0.0}};
            out += "  AnimationKey {\n   2;\n";
            std::snprintf(line, sizeof line, "   %zu;\n", heights.size());
            out += line;
            for (size_t i = 0; i < heights.size(); ++i) {
                std::snprintf(line, sizeof line, "   %d;3;%.6f,%.6f,%.6f;;%s\n",
                              static_cast<int>(std::lround(heights[i].first * TicksPerSecond)), bone.Offset[0],
                              bone.Offset[1] + heights[i].second, bone.Offset[2], i + 1 < heights.size() ? "," : ";");
                out += line;
            }
            out += "  }\n }\n";
        }
        out += "}\n";
    }
}
// The soldier's 64 x 64 texture in four columns: helmet with the face below its rim, the uniform's
// camouflage, the trousers' darker camouflage, the trousers with the boots at both ends of the shins.
std::vector<uint32_t> Texture()
{
    const auto pack = [](int r, int g, int b) {
        return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    };
    // Blotches from a fixed hash of the texel's 8 x 8 cell and a finer one.
    const auto blotch = [](int x, int y) {
        const unsigned h = static_cast<unsigned>((x / 6) * 73856093) ^ static_cast<unsigned>((y / 5) * 19349663);
        return (h >> 7) % 3;
    };
    std::vector<uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int column = x / 16;
            uint32_t texel;
            if (column == 0) {
                texel = y >= 24 && y < 40 ? pack(196, 156, 118) : pack(72, 82, 50);
            } else {
                static const int Shades[3][3][3] = {{{96, 110, 70}, {62, 76, 46}, {128, 120, 86}},
                                                    {{78, 88, 58}, {52, 62, 40}, {104, 100, 72}},
                                                    {{78, 88, 58}, {52, 62, 40}, {104, 100, 72}}};
                const int* shade = Shades[column - 1][blotch(x, y)];
                texel = pack(shade[0], shade[1], shade[2]);
                if (column == 3 && (y < 12 || y >= 52))
                    texel = pack(36, 31, 26);
            }
            texels[static_cast<size_t>(y) * 64 + static_cast<size_t>(x)] = texel;
        }
    return texels;
}

bool WriteFile(const char* path, const std::string& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "XSoldierGen: cannot write %s\n", path);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: XSoldierGen <model file> [<texture file>]\n  writes the demo soldier as a text .x model "
                    "(and its texture as a DDS file)\n");
        return 0;
    }
    if ((argc != 2 && argc != 3) || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: XSoldierGen <model file> [<texture file>]\n");
        return 2;
    }
    std::string out = "xof 0303txt 0032\n\nAnimTicksPerSecond {\n 4800;\n}\n\nFrame Soldier {\n"
                      " FrameTransformMatrix {\n";
    const double none[3] = {0.0, 0.0, 0.0};
    Matrix(out, none, "  ");
    out += " }\n";
    Frames(out, -1, 1);
    Mesh(out);
    out += "}\n\n";
    Animations(out);
    if (!WriteFile(argv[1], out))
        return 1;
    if (argc == 3 && !WriteFile(argv[2], ddswriter::MakeDDS(64, 64, Texture(), false)))
        return 1;
    return 0;
}
