/*
 * Turns vectors, colours and matrices into text and back through two shared helpers. Each parser
 * hands ScanFloats a list of pointers to the components of the caller's object, so numbers land
 * there directly and unread components are never touched. Each writer passes its components to
 * FormatFloats in the same order, which lets a parser read back what its writer gave. Loading the
 * library also seeds the random generator from here.
 */
#include "core/ZStringConvert.h"

#include "core/ZColorRGB.h"
#include "core/ZColorRGBA.h"
#include "core/ZMatrix4.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

#include "ZRand.h"

#include <cstdio>
#include <ctime>
#include <initializer_list>

namespace {
// Reads up to count "%f" numbers into values; each one read overwrites its slot, the first failure stops.
void ScanFloats(const char* text, float* const* values, int count)
{
    if (!text)
        return;
    for (int i = 0; i < count; ++i) {
        float value = 0.0f;
        int used = 0;
        // %n stores how many characters were consumed and is not counted in the result, so 1 means
        // a number was read. With "1.5 2" the first pass uses 3 characters and the next starts at
        // " 2".
        if (std::sscanf(text, " %f%n", &value, &used) != 1)
            return;
        *values[i] = value;
        text += used;
    }
}

std::string FormatFloats(std::initializer_list<float> values)
{
    // The values 1 and 0.5 give "1.000000 0.500000"; a value such as 0.0000001 becomes "0.000000"
    // and reads back as zero.
    std::string text;
    char buffer[64]; // "%f" of the largest float is 46 characters
    for (const float value : values) {
        if (!text.empty())
            text += ' ';
        const int length = std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
        if (length > 0)
            text.append(buffer, static_cast<size_t>(length) < sizeof(buffer) ? static_cast<size_t>(length)
                                                                             : sizeof(buffer) - 1);
    }
    return text;
}

// The engine's generator is seeded once with the calendar time when the library is loaded.
struct LoadTimeSeed
{
    LoadTimeSeed() { ZSRand(static_cast<unsigned int>(std::time(nullptr))); }
};
const LoadTimeSeed s_loadTimeSeed;
} // namespace

void ZString2Vector3(ZVector3& v, const char* text)
{
    float* const slots[] = {&v.x, &v.y, &v.z};
    ScanFloats(text, slots, 3);
}

void ZString2Vector4(ZVector4& v, const char* text)
{
    float* const slots[] = {&v.x, &v.y, &v.z, &v.w};
    ScanFloats(text, slots, 4);
}

void ZString2Matrix4(ZMatrix4& m, const char* text)
{
    // Elements 12 to 15 get no slot, so the caller must have set them beforehand.
    float* slots[12];
    for (int i = 0; i < 12; ++i)
        slots[i] = &m.m[i];
    ScanFloats(text, slots, 12);
}

void ZString2ColorRGB(ZColorRGB& c, const char* text)
{
    float* const slots[] = {&c.r, &c.g, &c.b};
    ScanFloats(text, slots, 3);
}

void ZString2ColorRGBA(ZColorRGBA& c, const char* text)
{
    float* const slots[] = {&c.r, &c.g, &c.b, &c.a};
    ScanFloats(text, slots, 4);
}

std::string ZVector32String(const ZVector3& v)
{
    return FormatFloats({v.x, v.y, v.z});
}

std::string ZVector42String(const ZVector4& v)
{
    return FormatFloats({v.x, v.y, v.z, v.w});
}

std::string ZMatrix42String(const ZMatrix4& m)
{
    const float* e = m.m;
    return FormatFloats({e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11]});
}

std::string ZColorRGB2String(const ZColorRGB& c)
{
    return FormatFloats({c.r, c.g, c.b});
}

std::string ZColorRGBA2String(const ZColorRGBA& c)
{
    return FormatFloats({c.r, c.g, c.b, c.a});
}
