/*
 * Checks the D3DX maths functions against small cases worked out by hand: ray and triangle
 * intersection, vector normalising and matrix multiplication. The intersection cases run from one
 * table, and each hit is also rebuilt from both the barycentric weights and the ray, so that the
 * outputs must agree with each other. The matrix checks fix the order of multiplication and the
 * use of one matrix as both input and output.
 */
#include "D3DX9Math.h"

#include <gtest/gtest.h>

namespace {
TEST(D3DXIntersectTriTest, TableOfRays)
{
    // Triangle in the plane y = 0: p0 at the origin, p1 along x, p2 along z.
    const D3DXVECTOR3 p0(0, 0, 0), p1(4, 0, 0), p2(0, 0, 4);
    struct Case
    {
        const char* name;
        D3DXVECTOR3 origin, direction;
        bool hit;
        float u, v, dist;
    };
    // With sides of length 4, u is x / 4 and v is z / 4 at the hit point. "straight down" meets
    // the plane at (1, 0, 2), giving 0.25 and 0.5. "outside the hypotenuse" gives 0.75 + 0.75,
    // more than 1, so it misses, while "slanted" lands on (2, 0, 2), where the sum is exactly 1
    // and still counts as a hit.
    const Case cases[] = {
        {"straight down", {1, 5, 2}, {0, -1, 0}, true, 0.25f, 0.5f, 5.0f},
        {"from below (both faces)", {1, -2, 1}, {0, 1, 0}, true, 0.25f, 0.25f, 2.0f},
        {"long direction scales the distance", {1, 5, 2}, {0, -10, 0}, true, 0.25f, 0.5f, 0.5f},
        {"on the corner p1", {4, 1, 0}, {0, -1, 0}, true, 1.0f, 0.0f, 1.0f},
        {"outside the hypotenuse", {3, 1, 3}, {0, -1, 0}, false, 0, 0, 0},
        {"negative u", {-1, 1, 1}, {0, -1, 0}, false, 0, 0, 0},
        {"behind the origin", {1, -1, 1}, {0, -1, 0}, false, 0, 0, 0},
        {"parallel to the plane", {1, 1, 1}, {1, 0, 0}, false, 0, 0, 0},
        {"slanted", {0, 2, 0}, {1, -1, 1}, true, 0.5f, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a value written on a miss shows up.
        float u = -7, v = -7, dist = -7;
        const BOOL hit = D3DXIntersectTri(&p0, &p1, &p2, &c.origin, &c.direction, &u, &v, &dist);
        EXPECT_EQ(c.hit, hit != 0) << c.name;
        if (c.hit) {
            EXPECT_NEAR(c.u, u, 1e-6f) << c.name;
            EXPECT_NEAR(c.v, v, 1e-6f) << c.name;
            EXPECT_NEAR(c.dist, dist, 1e-6f) << c.name;
            // The documented reconstruction of the hit point holds.
            const D3DXVECTOR3 fromBary = p0 + (p1 - p0) * u + (p2 - p0) * v;
            const D3DXVECTOR3 fromRay = c.origin + c.direction * dist;
            EXPECT_NEAR(fromBary.x, fromRay.x, 1e-5f) << c.name;
            EXPECT_NEAR(fromBary.z, fromRay.z, 1e-5f) << c.name;
        } else {
            EXPECT_EQ(-7.0f, u) << c.name; // outputs untouched on a miss
        }
    }
    // Null outputs are allowed, and a degenerate triangle never hits.
    const D3DXVECTOR3 down(0, -1, 0), above(1, 1, 1);
    EXPECT_TRUE(D3DXIntersectTri(&p0, &p1, &p2, &above, &down, nullptr, nullptr, nullptr));
    EXPECT_FALSE(D3DXIntersectTri(&p0, &p0, &p2, &above, &down, nullptr, nullptr, nullptr));
}

TEST(D3DXMathTest, NormalizeAndMultiply)
{
    // Filled with 9 so that a call which leaves the output alone fails; a vector of length zero
    // has to give zero, not a division by zero.
    D3DXVECTOR3 out(9, 9, 9);
    const D3DXVECTOR3 zero;
    D3DXVec3Normalize(&out, &zero);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), out);
    const D3DXVECTOR3 v(3, 0, 4);
    // The length is 5, hence 3 / 5 and 4 / 5. The function returns its output pointer, which lets
    // calls be nested.
    EXPECT_EQ(&out, D3DXVec3Normalize(&out, &v));
    EXPECT_FLOAT_EQ(0.6f, out.x);
    EXPECT_FLOAT_EQ(0.8f, out.z);

    // Row-vector order: scale first, then translate.
    D3DXMATRIX scale, translate;
    // One element is set in each matrix; the expected products rely on a default D3DXMATRIX being
    // the identity.
    scale.m[0][0] = 2;
    translate.m[3][0] = 5;
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &scale, &translate);
    EXPECT_EQ(2.0f, product.m[0][0]);
    EXPECT_EQ(5.0f, product.m[3][0]);
    D3DXMatrixMultiply(&product, &translate, &scale); // aliasing-safe, and the other order scales the offset
    EXPECT_EQ(10.0f, product.m[3][0]);
    // The output is also the left operand, so the old elements must be read before they are
    // overwritten: 10 * 2 = 20.
    D3DXMatrixMultiply(&product, &product, &scale);
    EXPECT_EQ(20.0f, product.m[3][0]);
}
} // namespace
