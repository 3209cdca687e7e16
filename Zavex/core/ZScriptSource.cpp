// Loading a chunk: text only, after a token-level pass that makes the Lua 4.0 table constructor with an
// explicit list/record separator acceptable to Lua 5.1.
//
// Lua 4.0 wrote a constructor as "{ list ; record }", and the engine's table writer produces
// "{ 10, 20, ; x = 5, }". Lua 5.1 accepts "," and ";" only as single separators between fields, so the
// pass blanks a "," that directly precedes a ";" and a ";" that directly follows "{". Outside a
// constructor neither sequence is valid in either version, so nothing else changes meaning. Blanked
// characters become spaces: lines and columns of error messages stay those of the file.
#include "core/ZScriptCompat.h"

extern "C" {
#include <lauxlib.h>
}

#include <vector>

namespace ZScriptCompat
{
namespace
{
// At an opening long bracket "[", "[=", "[==" ... followed by "[": its level (number of '='), else -1.
int LongBracketLevel(const char* text, size_t size, size_t at)
{
    if (at >= size || text[at] != '[')
        return -1;
    size_t i = at + 1;
    int level = 0;
    while (i < size && text[i] == '=') {
        ++i;
        ++level;
    }
    return (i < size && text[i] == '[') ? level : -1;
}

// Position after the long string or comment opened at `at` with the given level (end of text when it is
// not closed).
size_t SkipLongBracket(const char* text, size_t size, size_t at, int level)
{
    size_t i = at + static_cast<size_t>(level) + 2;
    while (i < size) {
        if (text[i] == ']') {
            size_t j = i + 1;
            int closing = 0;
            while (j < size && text[j] == '=') {
                ++j;
                ++closing;
            }
            if (closing == level && j < size && text[j] == ']')
                return j + 1;
            i = j;
        } else {
            ++i;
        }
    }
    return size;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
} // namespace

bool PassSource(const char* text, size_t size, std::string& out)
{
    enum class Token { None, Comma, Brace, Other };
    Token previous = Token::None;
    size_t previousAt = 0;
    std::vector<size_t> blanks;

    size_t i = 0;
    while (i < size) {
        const char c = text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < size && text[i + 1] == '-') {
            const int level = LongBracketLevel(text, size, i + 2);
            if (level >= 0) {
                i = SkipLongBracket(text, size, i + 2, level);
            } else {
                while (i < size && text[i] != '\n')
                    ++i;
            }
            continue;
        }
        if (c == '[') {
            const int level = LongBracketLevel(text, size, i);
            if (level >= 0) {
                i = SkipLongBracket(text, size, i, level);
                previous = Token::Other;
                continue;
            }
        }
        if (c == '"' || c == '\'') {
            ++i;
            while (i < size && text[i] != c && text[i] != '\n')
                i += (text[i] == '\\' && i + 1 < size) ? 2 : 1;
            if (i < size && text[i] == c)
                ++i;
            previous = Token::Other;
            continue;
        }
        if (c == ';') {
            if (previous == Token::Comma) {
                blanks.push_back(previousAt);
            } else if (previous == Token::Brace) {
                blanks.push_back(i);
                ++i;
                continue; // "{" stays the previous token
            }
            previous = Token::Other;
            ++i;
            continue;
        }
        if (c == ',') {
            previous = Token::Comma;
            previousAt = i;
        } else if (c == '{') {
            previous = Token::Brace;
        } else {
            previous = Token::Other;
        }
        ++i;
    }

    if (blanks.empty())
        return false;
    out.assign(text, size);
    for (const size_t at : blanks)
        out[at] = ' ';
    return true;
}

int LoadChunk(lua_State* L, const char* buffer, size_t size, const char* chunkName)
{
    if (!buffer)
        size = 0;
    if (size > 0 && buffer[0] == '\033') {
        lua_pushstring(L, "precompiled chunks are not accepted");
        return LUA_ERRSYNTAX;
    }
    std::string passed;
    const bool changed = PassSource(buffer, size, passed);
    const char* source = changed ? passed.data() : (buffer ? buffer : "");
    const size_t length = changed ? passed.size() : size;
    return luaL_loadbuffer(L, source, length, chunkName ? chunkName : "=?");
}
} // namespace ZScriptCompat
