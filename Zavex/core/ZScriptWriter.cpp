// The engine's table writer: the global variables as Lua text that runs again (SaveText).
//
// The layout is the engine's own: "name = value" per global followed by a line break; numbers with
// "%.16g"; tables over several lines, indented by four spaces a level, the list part (when elements 1 and
// 2 are present) before the record part and separated from it by ", ;" (Lua 4.0's constructor syntax,
// accepted again by the source pass of LoadChunk); lines end in "\r\n". So that every file it writes loads
// again and means what was saved:
// - strings are escaped (backslash, quote, control characters) instead of written as they stand;
// - a key that is not a name (or is a reserved word) is written as ["key"]; keys that are neither strings
//   nor numbers, values that are functions, user data or false (nil in Lua 4.0), library tables, tables
//   already being written (cycles) and tables nested deeper than MaxSaveDepth are left out; a left-out
//   element of the list part is written as nil so that the elements after it keep their place;
// - true is written as 1; infinities as 1e999 and -1e999, NaN as (0/0).
#include "core/ZScriptCompat.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ZScriptCompat
{
namespace
{
bool IsReservedWord(const char* text, size_t length)
{
    static const char* const words[] = {"and", "break", "do", "else", "elseif", "end", "false", "for",
                                        "function", "if", "in", "local", "nil", "not", "or", "repeat",
                                        "return", "then", "true", "until", "while"};
    for (const char* word : words)
        if (std::strlen(word) == length && std::memcmp(word, text, length) == 0)
            return true;
    return false;
}

bool IsName(const char* text, size_t length)
{
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return !IsReservedWord(text, length);
}

void AppendEscaped(std::string& out, const char* text, size_t length)
{
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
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

void AppendNumber(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "(0/0)";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-1e999" : "1e999";
    } else {
        char text[NumberTextSize];
        out.append(text, FormatNumber(value, text));
    }
}

class TableWriter
{
public:
    TableWriter(lua_State* L, std::string& out) : m_State(L), m_Out(out) {}

    // Writes the globals of the table at index.
    void WriteGlobals(int globals)
    {
        lua_State* L = m_State;
        m_Path.push_back(lua_topointer(L, globals));
        lua_pushnil(L);
        while (lua_next(L, globals)) {
            const int key = lua_gettop(L) - 1;
            const int value = key + 1;
            size_t length = 0;
            if (lua_type(L, key) == LUA_TSTRING) {
                const char* name = lua_tolstring(L, key, &length);
                if (IsName(name, length) && std::strcmp(name, "_VERSION") != 0 && IsWritable(value, 0)) {
                    const std::string keyText(name, length);
                    Write(value, &keyText, 0);
                }
            }
            lua_pop(L, 1);
        }
        m_Path.pop_back();
    }

private:
    bool IsWritable(int index, int level)
    {
        lua_State* L = m_State;
        if (level > MaxSaveDepth)
            return false;
        switch (lua_type(L, index)) {
        case LUA_TNUMBER:
        case LUA_TSTRING: return true;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TTABLE: {
            const void* table = lua_topointer(L, index);
            for (const void* open : m_Path)
                if (open == table)
                    return false;
            return !IsUnsaved(L, index) && lua_checkstack(L, 8);
        }
        default: return false;
        }
    }

    void Indent(int level) { m_Out.append(static_cast<size_t>(4 * level), ' '); }

    // The text of a key of the record part; false when the key is left out.
    bool KeyText(int key, std::string& text)
    {
        lua_State* L = m_State;
        if (lua_type(L, key) == LUA_TNUMBER) {
            text = "[";
            AppendNumber(text, lua_tonumber(L, key));
            text += ']';
            return true;
        }
        if (lua_type(L, key) == LUA_TSTRING) {
            size_t length = 0;
            const char* name = lua_tolstring(L, key, &length);
            if (IsName(name, length)) {
                text.assign(name, length);
            } else {
                text = "[";
                AppendEscaped(text, name, length);
                text += ']';
            }
            return true;
        }
        return false;
    }

    void Write(int value, const std::string* key, int level)
    {
        lua_State* L = m_State;
        Indent(level);
        if (key) {
            m_Out += *key;
            m_Out += " = ";
        }
        switch (lua_type(L, value)) {
        case LUA_TNUMBER: AppendNumber(m_Out, lua_tonumber(L, value)); break;
        case LUA_TBOOLEAN: m_Out += '1'; break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, value, &length);
            AppendEscaped(m_Out, text, length);
            break;
        }
        case LUA_TTABLE: WriteTable(value, level); break;
        default: break;
        }
        if (level == 0)
            m_Out += "\r\n";
    }

    void WriteTable(int table, int level)
    {
        lua_State* L = m_State;
        m_Out += "\r\n";
        Indent(level);
        m_Out += "{\r\n";
        m_Path.push_back(lua_topointer(L, table));

        lua_rawgeti(L, table, 1);
        lua_rawgeti(L, table, 2);
        const bool hasList = !lua_isnil(L, -2) && !lua_isnil(L, -1);
        lua_pop(L, 2);
        int listLength = 0;
        if (hasList) {
            for (int i = 1;; ++i) {
                lua_rawgeti(L, table, i);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 1);
                    break;
                }
                if (i > 1)
                    m_Out += ",\r\n";
                if (IsWritable(lua_gettop(L), level + 1)) {
                    Write(lua_gettop(L), nullptr, level + 1);
                } else {
                    Indent(level + 1);
                    m_Out += "nil";
                }
                lua_pop(L, 1);
                listLength = i;
            }
        }

        int fields = 0;
        std::string keyText;
        lua_pushnil(L);
        while (lua_next(L, table)) {
            const int key = lua_gettop(L) - 1;
            const int value = key + 1;
            bool inList = false;
            if (hasList && lua_type(L, key) == LUA_TNUMBER) {
                const double k = lua_tonumber(L, key);
                inList = k >= 1 && k <= listLength && k == std::floor(k);
            }
            if (!inList && KeyText(key, keyText) && IsWritable(value, level + 1)) {
                if (hasList && fields == 0)
                    m_Out += ", ;\r\n";
                Write(value, &keyText, level + 1);
                m_Out += ",\r\n";
                ++fields;
            }
            lua_pop(L, 1);
        }
        if (hasList && fields == 0)
            m_Out += ",\r\n";

        m_Path.pop_back();
        Indent(level);
        m_Out += (level == 0) ? "}\r\n\r\n" : "}";
    }

    lua_State* m_State;
    std::string& m_Out;
    std::vector<const void*> m_Path; // tables being written, outermost first
};
} // namespace

void WriteGlobals(lua_State* L, std::string& out)
{
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 8))
        return;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    TableWriter(L, out).WriteGlobals(lua_gettop(L));
    lua_settop(L, top);
}
} // namespace ZScriptCompat
