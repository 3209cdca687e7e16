#pragma once
// OLE strings (BSTR): UTF-16 text in a heap block of its own, handed out by SysAllocString* and given back with
// SysFreeString. The block holds a 32-bit byte count, then the characters, then a zero character; a BSTR
// points at the first character, so it reads as a zero-terminated wide text. A null BSTR is the empty text.
//
// Single-byte ("ANSI") text of this build is UTF-8, the platform's default: converting to wide text decodes
// UTF-8 (every malformed byte becomes U+FFFD), converting back encodes UTF-8 (an unpaired surrogate becomes
// U+FFFD). Pure ASCII text is the same in both directions.
#include "ZExport.h"
#include "ZWinTypes.h"

#include <string>

using OLECHAR = unsigned short;
using BSTR = OLECHAR*;

// A new OLE string copied from the zero-terminated text; null for a null text or a failed allocation. Owned by
// the caller, who frees it with SysFreeString.
ZAVEX_API BSTR SysAllocString(const OLECHAR* text);
// A new OLE string of length characters copied from text (zeros when text is null); null when the size is
// out of range or the allocation failed. Owned by the caller.
ZAVEX_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees an OLE string made by SysAllocString*; a null string is ignored.
ZAVEX_API void SysFreeString(BSTR text);
// Number of characters of the OLE string (its stored length, not a scan for zero); 0 for null.
ZAVEX_API UINT SysStringLen(BSTR text);

// Number of characters before the zero terminator of a wide text; 0 for null.
ZAVEX_API size_t ZWideLength(const OLECHAR* text);
// The wide text converted to single-byte text; empty for null.
ZAVEX_API std::string ZWideToAnsi(const OLECHAR* text);
// The single-byte text converted to a new OLE string; null for a null text. Owned by the caller.
ZAVEX_API BSTR ZAnsiToBstr(const char* text);
