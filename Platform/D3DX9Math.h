#pragma once
// D3DX-shaped vector and matrix helpers of the stand-in: the few the engine calls. D3DXMATRIX has the
// memory image of the engine's matrices (row-vector layout, translation in elements 12 to 14), so either
// may be handed where the other is asked for.
#include "D3D9Types.h"
#include "ZExport.h"

struct D3DXVECTOR2
{
    float x, y;
};

struct D3DXVECTOR3 : public D3DVECTOR
{
    D3DXVECTOR3()
        : D3DVECTOR{0.0f, 0.0f, 0.0f}
    {}
    D3DXVECTOR3(float vx, float vy, float vz)
        : D3DVECTOR{vx, vy, vz}
    {}

    D3DXVECTOR3 operator+(const D3DXVECTOR3& o) const { return D3DXVECTOR3(x + o.x, y + o.y, z + o.z); }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& o) const { return D3DXVECTOR3(x - o.x, y - o.y, z - o.z); }
    D3DXVECTOR3 operator*(float s) const { return D3DXVECTOR3(x * s, y * s, z * s); }
    bool operator==(const D3DXVECTOR3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct D3DXVECTOR4
{
    float x, y, z, w;
};

struct D3DXMATRIX : public D3DMATRIX
{
    // The identity.
    D3DXMATRIX()
        : D3DMATRIX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}
    {}
    explicit D3DXMATRIX(const float* values)
    {
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = values[i];
    }
    operator float*() { return &m[0][0]; }
    operator const float*() const { return &m[0][0]; }
};

static_assert(sizeof(D3DXVECTOR3) == 12 && sizeof(D3DXVECTOR4) == 16 && sizeof(D3DXMATRIX) == 64);

// out = v / |v|; a zero vector gives the zero vector. Returns out.
ZAVEX_API D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
ZAVEX_API float D3DXVec3Length(const D3DXVECTOR3* v);
ZAVEX_API float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
ZAVEX_API D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);

ZAVEX_API D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = a then b in row-vector order (a point p goes to p * a * b); out may alias either input.
ZAVEX_API D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);

// Ray against triangle (p0, p1, p2), both faces. On a hit returns TRUE (1) with the barycentric u and v
// (hit = p0 + u (p1 - p0) + v (p2 - p0)) and the distance along the ray in units of the direction's
// length (hit = origin + dist * direction, dist >= 0). A ray parallel to the plane, a miss or a hit
// behind the origin gives FALSE (0) and leaves the outputs alone. Null outputs are skipped.
ZAVEX_API BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                                const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, float* u, float* v, float* dist);
