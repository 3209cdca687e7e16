/*
 * Turns text into a double-quoted Lua string literal, appended byte by byte to a string that the
 * caller owns.
 */
#include "core/ZLuaQuote.h"

#include <cstring>

void ZAppendLuaQuoted(std::string& out, const char* text, size_t length)
{
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass the test for
        // control bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // Three digits each time: byte 7 followed by the character 1 gives \0071, while
                // \71 would read back as G.
                const char digits[] = {'\\', static_cast<char>('0' + c / 100), static_cast<char>('0' + c / 10 % 10),
                                       static_cast<char>('0' + c % 10)};
                out.append(digits, sizeof(digits));
            } else {
                out += static_cast<char>(c);
            }
            break;
        }
    }
    out += '"';
}

std::string ZLuaQuoted(const char* text)
{
    std::string out;
    if (text)
        ZAppendLuaQuoted(out, text, std::strlen(text));
    else
        out = "\"\"";
    return out;
}
