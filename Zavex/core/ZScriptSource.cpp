// Loading a chunk: text only, after a token-level pass that makes three Lua 4.0 forms acceptable to Lua 5.1:
// the table constructor with an explicit list/record separator, "%name" upvalues and the generic "for"
// over a table.
//
// Lua 4.0 wrote a constructor as "{ list ; record }", and the engine's table writer produces
// "{ 10, 20, ; x = 5, }". Lua 5.1 accepts "," and ";" only as single separators between fields, so the
// pass blanks a "," that directly precedes a ";" and a ";" that directly follows "{". Outside a
// constructor neither sequence is valid in either version, so nothing else changes meaning. Blanked
// characters become spaces: lines and columns of error messages stay those of the file.
//
// "%name" reads the value of an enclosing function's local (4.0 copied it when the closure was made); 5.1
// reaches the same local by its name, so the '%' is blanked. "for k, v in t do" walks table t; 5.1's
// generic for wants an iterator, so "next, " is inserted before t (an explicit pairs/ipairs/next call is
// left alone).
#include "core/ZScriptCompat.h"

extern "C" {
#include <lauxlib.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZScriptCompat {
namespace {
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

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// One change the pass makes: blank the character at `at`, or insert `text` before it.
struct Edit
{
    size_t at;
    const char* text; // null: blank
};
} // namespace

bool PassSource(const char* text, size_t size, std::string& out)
{
    enum class Token
    {
        None,
        Comma,
        Brace,
        Name,
        Other
    };
    Token previous = Token::None;
    size_t previousAt = 0;
    std::vector<Edit> edits;

    // The generic "for" of Lua 4.0 walks a table: "for k, v in t do". Lua 5.1 wants an iterator, so
    // "next, " goes in front of the table expression. forStep counts the tokens matched so far of
    // "for" Name "," Name "in".
    int forStep = 0;
    auto advanceFor = [&](Token token, const char* name, size_t length) {
        auto is = [&](const char* word) {
            return token == Token::Name && std::strlen(word) == length && std::memcmp(word, name, length) == 0;
        };
        switch (forStep) {
        case 0:
            forStep = is("for") ? 1 : 0;
            break;
        case 1:
            forStep = (token == Token::Name && !is("in")) ? 2 : (is("for") ? 1 : 0);
            break;
        case 2:
            forStep = token == Token::Comma ? 3 : (is("for") ? 1 : 0);
            break;
        case 3:
            forStep = (token == Token::Name && !is("in")) ? 4 : (is("for") ? 1 : 0);
            break;
        case 4:
            forStep = is("in") ? 5 : (is("for") ? 1 : 0);
            break;
        default:
            forStep = is("for") ? 1 : 0;
            break;
        }
    };
    // Called at the start of each token: after "in" of a 4.0 "for", the table expression starts here.
    auto tokenStarts = [&](size_t at, const char* name, size_t length) {
        if (forStep != 5)
            return;
        const bool iterator = (length == 5 && std::memcmp(name, "pairs", 5) == 0) ||
                              (length == 6 && std::memcmp(name, "ipairs", 6) == 0) ||
                              (length == 4 && std::memcmp(name, "next", 4) == 0);
        if (!iterator)
            edits.push_back({at, "next, "});
    };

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
        if (IsNameStart(c)) {
            size_t end = i + 1;
            while (end < size && IsNameChar(text[end]))
                ++end;
            tokenStarts(i, text + i, end - i);
            advanceFor(Token::Name, text + i, end - i);
            previous = Token::Name;
            i = end;
            continue;
        }
        tokenStarts(i, nullptr, 0);
        if (c == '[') {
            const int level = LongBracketLevel(text, size, i);
            if (level >= 0) {
                i = SkipLongBracket(text, size, i, level);
                previous = Token::Other;
                advanceFor(previous, nullptr, 0);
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
            advanceFor(previous, nullptr, 0);
            continue;
        }
        if (c >= '0' && c <= '9') {
            // A number, exponent sign included ("1e-5"); names cannot start inside it.
            while (i < size && (IsNameChar(text[i]) || text[i] == '.' ||
                                ((text[i] == '-' || text[i] == '+') && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
            previous = Token::Other;
            advanceFor(previous, nullptr, 0);
            continue;
        }
        if (c == '%') {
            // Lua 4.0 has no remainder operator: "%name" reads the upvalue name, which Lua 5.1 reaches as
            // a plain name from the enclosing function.
            size_t next = i + 1;
            while (next < size && (text[next] == ' ' || text[next] == '\t'))
                ++next;
            if (next < size && IsNameStart(text[next])) {
                edits.push_back({i, nullptr});
                ++i;
                continue;
            }
        }
        if (c == ';') {
            if (previous == Token::Comma) {
                edits.push_back({previousAt, nullptr});
            } else if (previous == Token::Brace) {
                edits.push_back({i, nullptr});
                ++i;
                continue; // "{" stays the previous token
            }
            previous = Token::Other;
            advanceFor(previous, nullptr, 0);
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
        advanceFor(previous, nullptr, 0);
        ++i;
    }

    if (edits.empty())
        return false;
    // Edits come in text order; an insertion before a blank at the same place comes first.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    out.clear();
    out.reserve(size + 6 * edits.size());
    size_t copied = 0;
    for (const Edit& edit : edits) {
        out.append(text + copied, edit.at - copied);
        copied = edit.at;
        if (edit.text) {
            out.append(edit.text);
        } else {
            out.push_back(' ');
            ++copied;
        }
    }
    out.append(text + copied, size - copied);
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
