/*
 * Turns a list of units into ground positions. Layout copies each unit's present place into its
 * slot, sorts those taking part and hands the ground units to one shape function, which appends
 * one local point per unit in order. Those points are then turned into the world, with the
 * aircraft in a file. StartArea separately derives the rectangle, facing and front point of a
 * start region.
 */
#include "units/ZFormation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
struct Local
{
    float x;
    float z;
};

// Drops the height and scales to length 1: (3, 7, 4) gives (0.6, 0, 0.8). The negated test also
// catches NaN; zero, NaN and infinite lengths fall back to +z.
ZVector3 Flat(ZVector3 v)
{
    v.y = 0.0f;
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return ZVector3(0.0f, 0.0f, 1.0f);
    return ZVector3(v.x / length, 0.0f, v.z / length);
}

// Rows behind a single leader; order must not be empty. left and right hold the outer edges of the
// current row, and equal edges mark an empty one.
void Triangle(const std::vector<const ZFormation::Unit*>& order, float s, std::vector<Local>& out)
{
    const ZFormation::Unit& first = *order[0];
    out.push_back({0.0f, 0.0f});
    float rowZ = -first.length / 2.0f - 4.0f * s;
    float capacity = 4.0f * first.width;
    float maxL = 0.0f, maxW = 0.0f, left = 0.0f, right = 0.0f;
    for (size_t i = 1; i < order.size(); ++i) {
        const float w = order[i]->width;
        const float l = order[i]->length;
        maxL = std::max(maxL, l);
        const float z = rowZ - maxL / 2.0f;
        maxW = std::max(maxW, w);
        float x;
        if (-left < right) {
            x = left - 3.0f * s - w / 2.0f;
            left = x - w / 2.0f;
        } else if (left != right) {
            x = right + 3.0f * s + w / 2.0f;
            right = x + w / 2.0f;
        } else {
            x = 0.0f;
            left = -w / 2.0f;
            right = w / 2.0f;
        }
        out.push_back({x, z});
        // A row closes once both edges pass half the capacity. With s = 1 and widths of 2 the row
        // stands at 0, 5, -5 with edges -6 and 6, past 8 / 2, so the next capacity is 12 + 6 = 18.
        if (left < -capacity / 2.0f && right > capacity / 2.0f) {
            capacity = (right - left) + 3.0f * maxW;
            rowZ -= 4.0f * s + maxL;
            maxL = maxW = left = right = 0.0f;
        }
    }
}

// Gives each unit an arc of width + 2 x length + s. Four units of width 2 and length 4 with s = 2
// need 48, so the radius is about 7.64 and they stand at angles 0, -1.57, 1.57 and -3.14.
float Circle(const std::vector<const ZFormation::Unit*>& order, float s, std::vector<Local>& out)
{
    float perimeter = 0.0f;
    for (const ZFormation::Unit* unit : order)
        perimeter += unit->width + 2.0f * unit->length + s;
    const float radius = perimeter / ZFormation::CircleTurn;
    float lower = 0.0f, upper = 0.0f;
    for (size_t i = 0; i < order.size(); ++i) {
        const float a = perimeter > 0.0f
                            ? (2.0f * order[i]->length + order[i]->width + s) * ZFormation::CircleTurn / perimeter
                            : 0.0f;
        float t;
        if (i == 0) {
            t = 0.0f;
            lower = -a / 2.0f;
            upper = a / 2.0f;
        } else if (-lower > upper) {
            t = upper + a / 2.0f;
            upper += a;
        } else {
            t = lower - a / 2.0f;
            lower -= a;
        }
        out.push_back({radius * std::sin(t), radius * std::cos(t)});
    }
    return radius;
}

// Adds to the shorter side, a tie going to negative x, with a gap of the unit's own width plus s.
// Widths of 2 and s = 1 put the first three at x = 0, -5 and 5.
void Line(const std::vector<const ZFormation::Unit*>& order, float s, std::vector<Local>& out)
{
    float left = 0.0f, right = 0.0f;
    for (size_t i = 0; i < order.size(); ++i) {
        const float w = order[i]->width;
        if (i == 0) {
            out.push_back({0.0f, 0.0f});
            left = -w / 2.0f;
            right = w / 2.0f;
        } else if (-left > right) {
            out.push_back({right + 1.5f * w + s, 0.0f});
            right += 2.0f * w + s;
        } else {
            out.push_back({left - 1.5f * w - s, 0.0f});
            left -= 2.0f * w + s;
        }
    }
}

// For equal lengths total is the distance from the first centre to the last: three units of length
// 4 with s = 2 give 24 - 8 = 16 and stand at z = 8, 0 and -8. order must not be empty.
void Column(const std::vector<const ZFormation::Unit*>& order, float s, std::vector<Local>& out)
{
    float total = 0.0f;
    for (const ZFormation::Unit* unit : order)
        total += 1.5f * unit->length + s;
    const float firstL = order.front()->length;
    const float lastL = order.back()->length;
    total -= 0.5f * firstL;
    if (order.size() > 1)
        total -= 0.5f * lastL;
    total -= 0.5f * lastL + s;
    float back = 0.0f;
    for (size_t i = 0; i < order.size(); ++i) {
        const float l = order[i]->length;
        if (i == 0) {
            out.push_back({0.0f, total / 2.0f});
            back = total / 2.0f - l / 2.0f;
        } else {
            out.push_back({0.0f, back - l - s});
            back -= 1.5f * l + s;
        }
    }
}

// The arm ending nearer the front takes the next unit, a tie going to negative x. Lengths of 4
// with s = 1 start both ends at -2, so the second unit stands at (-5, -5) and the third at (5,
// -5).
void Vee(const std::vector<const ZFormation::Unit*>& order, float s, std::vector<Local>& out)
{
    const float start = -order.front()->length / 2.0f;
    float leftEnd = start, rightEnd = start;
    out.push_back({0.0f, 0.0f});
    for (size_t i = 1; i < order.size(); ++i) {
        const float l = order[i]->length;
        if (leftEnd >= rightEnd) {
            const float z = leftEnd - s - l / 2.0f;
            out.push_back({z, z});
            leftEnd -= s + l;
        } else {
            const float z = rightEnd - s - l / 2.0f;
            out.push_back({-z, z});
            rightEnd -= s + l;
        }
    }
}
} // namespace

int ZFormation::Layout(const std::vector<Unit>& units, E_FORMATION_TYPE type, float spacing, float originX,
                       float originZ, ZVector3 facing, bool selectedOnly, std::vector<Slot>& slots, int (*random)())
{
    const size_t n = units.size();
    size_t m = 0;
    size_t mAir = 0;
    for (const Unit& unit : units) {
        if (selectedOnly && !unit.selected)
            continue;
        ++m;
        if (unit.aircraft)
            ++mAir;
    }

    slots.assign(n, Slot());
    for (size_t i = 0; i < n; ++i)
        slots[i] = {units[i].x, units[i].z, units[i].direction};

    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Selected units first, in their former order (a stable partition is what the neighbour swaps give).
    if (selectedOnly)
        std::stable_partition(order.begin(), order.end(), [&](size_t i) { return units[i].selected; });
    // Ground units widest first, aircraft last, equal ones in their former order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < m; ++i) {
            const Unit& a = units[order[i]];
            const Unit& b = units[order[i + 1]];
            // The strict width test and never moving an aircraft forward mean no pair swaps back,
            // so the outer loop ends.
            if (!b.aircraft && (a.width < b.width || a.aircraft)) {
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
        }
    }

    const ZVector3 d = Flat(facing);
    const size_t g = m - mAir;
    std::vector<const Unit*> ground;
    std::vector<size_t> groundIndex;
    for (size_t i = 0; i < g; ++i) {
        ground.push_back(&units[order[i]]);
        groundIndex.push_back(order[i]);
    }
    // Both lists take the same swaps, because local[i] later goes to the slot named by
    // groundIndex[i]. A null random keeps the order by width.
    if (type == E_FORMATION_CIRCLE && g > 0 && random) {
        for (size_t k = 0; k < 2 * g; ++k) {
            const size_t a = static_cast<size_t>(random()) % g;
            const size_t b = static_cast<size_t>(random()) % g;
            std::swap(ground[a], ground[b]);
            std::swap(groundIndex[a], groundIndex[b]);
        }
    }

    std::vector<Local> local;
    float radius = 0.0f;
    if (g > 0) {
        switch (type) {
        case E_FORMATION_CIRCLE:
            radius = Circle(ground, spacing, local);
            break;
        case E_FORMATION_LINE:
            Line(ground, spacing, local);
            break;
        case E_FORMATION_COLUMN:
            Column(ground, spacing, local);
            break;
        case E_FORMATION_VEE:
            Vee(ground, spacing, local);
            break;
        case E_FORMATION_TRIANGLE:
        default:
            Triangle(ground, spacing, local);
            break;
        }
    }
    // d has length 1, so distances are kept. Facing (1, 0, 0), local (0, 5) lands at originX + 5.
    auto place = [&](size_t index, const Local& p) {
        slots[index].x = originX + p.x * d.z + p.z * d.x;
        slots[index].z = originZ - p.x * d.x + p.z * d.z;
    };
    for (size_t i = 0; i < g; ++i) {
        place(groundIndex[i], local[i]);
        if (type == E_FORMATION_CIRCLE)
            slots[groundIndex[i]].direction =
                ZVector3(slots[groundIndex[i]].x - originX, 0.0f, slots[groundIndex[i]].z - originZ);
        else
            slots[groundIndex[i]].direction = d;
    }
    // The gap is subtracted before placing, so the first aircraft stands on the circle's front, or
    // 20 behind the origin otherwise. Aircraft keep the direction copied from their unit.
    float fileZ = type == E_FORMATION_CIRCLE ? radius + AircraftGap : 0.0f;
    for (size_t i = g; i < m; ++i) {
        fileZ -= AircraftGap;
        place(order[i], {0.0f, fileZ});
    }
    return static_cast<int>(m);
}

bool ZFormation::StartArea(const ZVector3& min, const ZVector3& max, Area& out)
{
    const float dx = max.x - min.x;
    const float dy = max.y - min.y;
    const float dz = max.z - min.z;
    if (dx * dx + dy * dy + dz * dz == 0.0f)
        return false;
    const float cx = (min.x + max.x) / 2.0f;
    const float cz = (min.z + max.z) / 2.0f;
    out.facing = Flat(ZVector3(256.0f - cx, 0.0f, 256.0f - cz));
    const ZVector3& d = out.facing;

    // A region narrower than 12 gets low above high, so InArea refuses every point and the centre
    // stays the front point.
    out.xLow = std::min(min.x, max.x) + StartInset;
    out.xHigh = std::max(min.x, max.x) - StartInset;
    out.zLow = std::min(min.z, max.z) + StartInset;
    out.zHigh = std::max(min.z, max.z) - StartInset;

    // The front point: where the centre line along d crosses the rectangle, nearest to (256, 256).
    bool found = false;
    // 131072 is 2 x 256 x 256, the squared distance from (0, 0) to the middle; first lets the
    // first crossing count even beyond it.
    float best = 131072.0f;
    out.frontX = cx;
    out.frontZ = cz;
    auto consider = [&](float x, float z, bool first) {
        if (!InArea(out, x, z))
            return;
        const float distance = (x - 256.0f) * (x - 256.0f) + (z - 256.0f) * (z - 256.0f);
        if (first || distance < best) {
            best = distance;
            out.frontX = x;
            out.frontZ = z;
            found = true;
        }
    };
    if (d.z != 0.0f) {
        consider(cx + (out.zLow - cz) / d.z * d.x, out.zLow, true);
        consider(cx + (out.zHigh - cz) / d.z * d.x, out.zHigh, false);
    }
    if (d.x != 0.0f) {
        consider(out.xLow, cz + (out.xLow - cx) / d.x * d.z, false);
        consider(out.xHigh, cz + (out.xHigh - cx) / d.x * d.z, false);
    }
    if (!found) {
        out.frontX = cx;
        out.frontZ = cz;
    }
    return true;
}
