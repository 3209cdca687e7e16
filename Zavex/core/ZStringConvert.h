#pragma once
// Text forms of the math value types, as object properties and map scripts carry them: numbers written
// with "%f" (six decimals, no exponent) separated by single spaces, and read back with the C scanner's
// "%f" (any run of white space between numbers). A parser overwrites each component for which the text
// holds a number, in order, and stops at the first that it cannot read: the rest keep their values.
// Matrices carry twelve values, elements 0 to 11 in memory order; elements 12 to 15 are not in the text.
// A null text changes nothing.
#include "ZExport.h"

#include <string>

class ZColorRGB;
class ZColorRGBA;
class ZMatrix4;
class ZVector3;
class ZVector4;

ZAVEX_API void ZString2Vector3(ZVector3& v, const char* text);
ZAVEX_API void ZString2Vector4(ZVector4& v, const char* text);
ZAVEX_API void ZString2Matrix4(ZMatrix4& m, const char* text);
ZAVEX_API void ZString2ColorRGB(ZColorRGB& c, const char* text);
ZAVEX_API void ZString2ColorRGBA(ZColorRGBA& c, const char* text);

ZAVEX_API std::string ZVector32String(const ZVector3& v);
ZAVEX_API std::string ZVector42String(const ZVector4& v);
ZAVEX_API std::string ZMatrix42String(const ZMatrix4& m);
ZAVEX_API std::string ZColorRGB2String(const ZColorRGB& c);
ZAVEX_API std::string ZColorRGBA2String(const ZColorRGBA& c);
