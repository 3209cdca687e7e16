/*
 * Pose arithmetic of a model: each frame's local matrix is set, then combined down the hierarchy.
 * Whoever changes Transformation, ResetPose included, must call UpdateCombined afterwards, because
 * Combined is not refreshed by itself. Decompose and Compose are static inverses, apart from
 * rounding, for matrices without shear.
 */
#include "XFileModel.h"

#include <cmath>

// Linear scan; when several frames share a name, the one with the lowest index wins.
int32_t XFileModel::FindFrame(const std::string& name) const
{
    for (size_t i = 0; i < Frames.size(); ++i)
        if (Frames[i].Name == name)
            return static_cast<int32_t>(i);
    return -1;
}

void XFileModel::UpdateCombined()
{
    // A single forward pass is enough because a parent's index is lower than its children's, so
    // its Combined is already new when they read it. Reordering Frames would mix in stale
    // matrices.
    for (XFrame& frame : Frames)
        frame.Combined = frame.Parent < 0 ? frame.Transformation
                                          : Frames[static_cast<size_t>(frame.Parent)].Combined * frame.Transformation;
}

void XFileModel::ResetPose()
{
    for (XFrame& frame : Frames)
        frame.Transformation = frame.Bind;
}

uint32_t XFileModel::BoneCount() const
{
    uint32_t bones = 0;
    for (const XMeshContainer& container : Containers)
        bones += static_cast<uint32_t>(container.BoneNames.size());
    return bones;
}

void XFileModel::Decompose(const ZMatrix4& m, ZVector3& scale, XQuaternion& rotation, ZVector3& position)
{
    position = ZVector3(m.m[12], m.m[13], m.m[14]);
    const ZVector3 axes[3] = {ZVector3(m.m[0], m.m[1], m.m[2]), ZVector3(m.m[4], m.m[5], m.m[6]),
                              ZVector3(m.m[8], m.m[9], m.m[10])};
    float s[3];
    float r[3][3]; // r[row][column]
    for (int k = 0; k < 3; ++k) {
        s[k] = axes[k].Length();
        // An axis of length zero would divide by zero, so the matching unit axis stands in for it
        // while its scale stays 0.
        const ZVector3 unit = s[k] > 0.0f ? axes[k] * (1.0f / s[k]) : ZVector3(k == 0, k == 1, k == 2);
        r[0][k] = unit.x;
        r[1][k] = unit.y;
        r[2][k] = unit.z;
    }
    // A mirroring matrix keeps a proper rotation with a negative scale.
    const float det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                      r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                      r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    // For diag(-1, 1, 1) the determinant is -1, so the x axis is flipped back, giving scale (-1,
    // 1, 1) and no rotation.
    if (det < 0.0f) {
        s[0] = -s[0];
        r[0][0] = -r[0][0];
        r[1][0] = -r[1][0];
        r[2][0] = -r[2][0];
    }
    scale = ZVector3(s[0], s[1], s[2]);
    const float trace = r[0][0] + r[1][1] + r[2][2];
    XQuaternion q;
    // Each branch divides by a component that is well away from zero. A half turn about x, diag(1,
    // -1, -1), has trace -1 and takes the second branch: t = 4 and x = 1.
    if (trace > 0.0f) {
        const float t = std::sqrt(trace + 1.0f) * 2.0f;
        q = {0.25f * t, (r[2][1] - r[1][2]) / t, (r[0][2] - r[2][0]) / t, (r[1][0] - r[0][1]) / t};
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float t = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
        q = {(r[2][1] - r[1][2]) / t, 0.25f * t, (r[0][1] + r[1][0]) / t, (r[0][2] + r[2][0]) / t};
    } else if (r[1][1] > r[2][2]) {
        const float t = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
        q = {(r[0][2] - r[2][0]) / t, (r[0][1] + r[1][0]) / t, 0.25f * t, (r[1][2] + r[2][1]) / t};
    } else {
        const float t = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
        q = {(r[1][0] - r[0][1]) / t, (r[0][2] + r[2][0]) / t, (r[1][2] + r[2][1]) / t, 0.25f * t};
    }
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    rotation = length > 0.0f && std::isfinite(length)
                   ? XQuaternion{q.w / length, q.x / length, q.y / length, q.z / length}
                   : XQuaternion{};
}

// Expects a unit quaternion, since the 1 - 2(...) terms hold only for length 1. Elements 3, 7, 11
// and 15 stay as ZMatrix4's constructor leaves them.
ZMatrix4 XFileModel::Compose(const ZVector3& scale, const XQuaternion& q, const ZVector3& position)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    ZMatrix4 m;
    // Column k is the rotated axis k times its scale; element 4k + r is row r.
    m.m[0] = (1.0f - 2.0f * (yy + zz)) * scale.x;
    m.m[1] = 2.0f * (xy + wz) * scale.x;
    m.m[2] = 2.0f * (xz - wy) * scale.x;
    m.m[4] = 2.0f * (xy - wz) * scale.y;
    m.m[5] = (1.0f - 2.0f * (xx + zz)) * scale.y;
    m.m[6] = 2.0f * (yz + wx) * scale.y;
    m.m[8] = 2.0f * (xz + wy) * scale.z;
    m.m[9] = 2.0f * (yz - wx) * scale.z;
    m.m[10] = (1.0f - 2.0f * (xx + yy)) * scale.z;
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = position.z;
    return m;
}
