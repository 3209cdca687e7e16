#pragma once
// Lua string literals for text the engine writes as Lua source (object files, saved globals): the text
// in double quotes, so that it reads back byte for byte. Backslash and quote are escaped, line feed,
// carriage return and tab become \n, \r and \t, every other control byte (and DEL) a three-digit decimal
// escape; all other bytes, UTF-8 included, are written as they stand.
#include "ZExport.h"

#include <cstddef>
#include <string>

// Appends the literal of length bytes of text (which may hold zero bytes) to out.
ZAVEX_API void ZAppendLuaQuoted(std::string& out, const char* text, size_t length);
// The literal of a zero-terminated text; a null text gives "".
ZAVEX_API std::string ZLuaQuoted(const char* text);
