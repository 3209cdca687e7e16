/*
 * Vector and row-vector matrix arithmetic, plus a ray and triangle test built from the cross and
 * dot products here. No state is kept between calls, and results go through caller-supplied
 * pointers that are not checked for null, apart from the optional outputs of the intersection
 * test.
 */
#include "D3DX9Math.h"

#include <cmath>

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = D3DXVec3Length(v);
    // Without this exit a zero vector would divide by zero and yield NaN components.
    if (length == 0.0f) {
        *out = D3DXVECTOR3();
        return out;
    }
    const float inv = 1.0f / length;
    *out = D3DXVECTOR3(v->x * inv, v->y * inv, v->z * inv);
    return out;
}

float D3DXVec3Length(const D3DXVECTOR3* v)
{
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX();
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // The product is gathered in a local because out may be a or b, whose elements are still being
    // read.
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a->m[r][k] * b->m[k][c];
            result.m[r][c] = sum;
        }
    }
    *out = result;
    return out;
}

BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* rayPos,
                      const D3DXVECTOR3* rayDir, float* u, float* v, float* dist)
{
    // Moller-Trumbore: solve origin + t dir = p0 + u e1 + v e2 by Cramer's rule.
    const D3DXVECTOR3 e1 = *p1 - *p0;
    const D3DXVECTOR3 e2 = *p2 - *p0;
    D3DXVECTOR3 p;
    D3DXVec3Cross(&p, rayDir, &e2);
    // The sign of det depends on which face the ray meets; only zero and non-finite values are
    // refused, so both faces count. Example: triangle (0,0,0), (1,0,0), (0,1,0) and a ray from
    // (0.25,0.25,-1) along (0,0,1) give det -1, u 0.25, v 0.25 and dist 1.
    const float det = D3DXVec3Dot(&e1, &p);
    if (det == 0.0f || !std::isfinite(det))
        return 0;
    const float invDet = 1.0f / det;
    const D3DXVECTOR3 t = *rayPos - *p0;
    const float bu = D3DXVec3Dot(&t, &p) * invDet;
    if (bu < 0.0f || bu > 1.0f)
        return 0;
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &t, &e1);
    const float bv = D3DXVec3Dot(rayDir, &q) * invDet;
    // Points exactly on an edge or corner pass, since only values outside the bounds are refused.
    if (bv < 0.0f || bu + bv > 1.0f)
        return 0;
    const float d = D3DXVec3Dot(&e2, &q) * invDet;
    if (d < 0.0f)
        return 0;
    if (u)
        *u = bu;
    if (v)
        *v = bv;
    if (dist)
        *dist = d;
    return 1;
}
