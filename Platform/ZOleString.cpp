/*
 * Keeps BSTR blocks on malloc and free and converts between UTF-16 and UTF-8. Strings are laid out
 * in one place, SysAllocStringLen; BlockOf steps back from the characters to the byte count for
 * SysFreeString and SysStringLen. ZAnsiToBstr runs its text through DecodeUtf8 and AppendUtf16
 * into a temporary vector, then copies that into a block, while ZWideToAnsi joins surrogate pairs
 * itself and appends through AppendUtf8.
 */
#include "ZOleString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {
constexpr size_t Header = sizeof(uint32_t);
constexpr char32_t Replacement = 0xFFFD;

// Valid only for a pointer that SysAllocStringLen returned: any other gives an address that malloc
// never handed out.
uint32_t* BlockOf(BSTR text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(text) - Header);
}

// Above U+FFFF the 20 bits left after the subtraction are split into two halves: U+1F600 gives
// 0xF600, then 0xD83D and 0xDE00.
void AppendUtf16(std::vector<OLECHAR>& out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<OLECHAR>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<OLECHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<OLECHAR>(cp));
    }
}

// Each byte after the first carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i past it. Malformed input (stray continuation, truncated or
// overlong sequence, surrogate, value above U+10FFFF) yields U+FFFD and consumes one byte.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i)
{
    const unsigned char lead = text[i];
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t extra = 0;
    char32_t cp = 0;
    // Smallest value that needs this many bytes; it exposes overlong forms such as C0 80, which
    // decodes to 0.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return Replacement;
    }
    // length - i counts the lead byte too, so equality already means that one byte is lacking.
    if (extra >= length - i) {
        ++i;
        return Replacement;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char next = text[i + k];
        if ((next & 0xC0) != 0x80) {
            // One byte is consumed, so the next is decoded afresh: E2 41 42 gives U+FFFD, A, B.
            ++i;
            return Replacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return Replacement;
    }
    i += extra + 1;
    return cp;
}
} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // Leaves room for the count, the characters and the terminator in a 32-bit size: at most
    // 2147483644 characters.
    const size_t maxChars = (std::numeric_limits<uint32_t>::max() - Header) / sizeof(OLECHAR) - 1;
    if (length > maxChars)
        return nullptr;
    const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(Header + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t byteCount = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteCount, Header);
    auto* chars = reinterpret_cast<OLECHAR*>(block + Header);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    const size_t length = ZWideLength(text);
    // Keeps the cast below from cutting the length short.
    if (length > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(length));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(BlockOf(text));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t byteCount = 0;
    std::memcpy(&byteCount, BlockOf(text), Header);
    return byteCount / sizeof(OLECHAR);
}

size_t ZWideLength(const OLECHAR* text)
{
    if (!text)
        return 0;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

std::string ZWideToAnsi(const OLECHAR* text)
{
    std::string out;
    if (!text)
        return out;
    for (size_t i = 0; text[i] != 0; ++i) {
        const char32_t unit = text[i];
        // Reading text[i + 1] stays in bounds: text[i] is not zero, so the next unit is at worst
        // the terminator, which fails the range test.
        if (unit >= 0xD800 && unit <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, Replacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

BSTR ZAnsiToBstr(const char* text)
{
    if (!text)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    std::vector<OLECHAR> wide;
    // Enough without regrowth: no UTF-8 sequence has fewer bytes than UTF-16 units, four bytes
    // giving two.
    wide.reserve(length);
    // DecodeUtf8 advances i by at least one, so the loop ends.
    for (size_t i = 0; i < length;)
        AppendUtf16(wide, DecodeUtf8(bytes, length, i));
    if (wide.size() > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}
