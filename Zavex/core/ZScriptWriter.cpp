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
// - true is written as 1; infinities as 1e999 and -1e999, NaN as (0/0);
// - one Lua function holds at most 2^18 constants, so globals whose keys and values number more than
//   GroupConstants are written in the long form instead: statements grouped into functions called at
//   once, "(function() ... end)();", each group holding at most GroupConstants keys and values; a table
//   too large for one group is written as "path = {}" followed by one "path[key] = value" per element,
//   spread over as many groups as it needs.
#include "core/ZLuaQuote.h"
#include "core/ZScriptCompat.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ZScriptCompat {
namespace {
bool IsReservedWord(const char* text, size_t length)
{
    static const char* const words[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                        "for", "function", "if",     "in",   "local",  "nil",   "not",
                                        "or",  "repeat",   "return", "then", "true",   "until", "while"};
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

// Keys and values one group of the long form holds, well below Lua's 2^18 constants per function.
constexpr size_t GroupConstants = 100000;

class TableWriter
{
public:
    TableWriter(lua_State* L, std::string& out)
        : m_State(L)
        , m_Out(&out)
    {}

    // Writes the globals of the table at index.
    void WriteGlobals(int globals)
    {
        std::string& out = *m_Out;
        const size_t start = out.size();
        m_Constants = 0;
        ForEachGlobal(globals, [this](int value, const std::string& name) { Write(value, &name, 0); });
        if (m_Constants <= GroupConstants)
            return;
        out.resize(start);
        ForEachGlobal(globals, [this](int value, const std::string& name) { WriteLong(value, name); });
        CloseGroup();
    }

private:
    template <typename Fn> void ForEachGlobal(int globals, Fn&& write)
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
                    write(value, keyText);
                }
            }
            lua_pop(L, 1);
        }
        m_Path.pop_back();
    }

    bool IsWritable(int index, int level)
    {
        lua_State* L = m_State;
        if (level > MaxSaveDepth)
            return false;
        switch (lua_type(L, index)) {
        case LUA_TNUMBER:
        case LUA_TSTRING:
            return true;
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) != 0;
        case LUA_TTABLE: {
            const void* table = lua_topointer(L, index);
            for (const void* open : m_Path)
                if (open == table)
                    return false;
            return !IsUnsaved(L, index) && lua_checkstack(L, 8);
        }
        default:
            return false;
        }
    }

    void Indent(int level) { m_Out->append(static_cast<size_t>(4 * level), ' '); }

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
                ZAppendLuaQuoted(text, name, length);
                text += ']';
            }
            return true;
        }
        return false;
    }

    void Write(int value, const std::string* key, int level)
    {
        Indent(level);
        if (key) {
            *m_Out += *key;
            *m_Out += " = ";
            ++m_Constants;
        }
        WriteValue(value, level);
        if (level == 0)
            *m_Out += "\r\n";
    }

    void WriteValue(int value, int level)
    {
        lua_State* L = m_State;
        switch (lua_type(L, value)) {
        case LUA_TNUMBER:
            AppendNumber(*m_Out, lua_tonumber(L, value));
            ++m_Constants;
            break;
        case LUA_TBOOLEAN:
            *m_Out += '1';
            ++m_Constants;
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, value, &length);
            ZAppendLuaQuoted(*m_Out, text, length);
            ++m_Constants;
            break;
        }
        case LUA_TTABLE:
            WriteTable(value, level);
            break;
        default:
            break;
        }
    }

    void WriteTable(int table, int level)
    {
        lua_State* L = m_State;
        std::string& out = *m_Out;
        out += "\r\n";
        Indent(level);
        out += "{\r\n";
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
                    out += ",\r\n";
                if (IsWritable(lua_gettop(L), level + 1)) {
                    Write(lua_gettop(L), nullptr, level + 1);
                } else {
                    Indent(level + 1);
                    out += "nil";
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
                    out += ", ;\r\n";
                Write(value, &keyText, level + 1);
                out += ",\r\n";
                ++fields;
            }
            lua_pop(L, 1);
        }
        if (hasList && fields == 0)
            out += ",\r\n";

        m_Path.pop_back();
        Indent(level);
        out += (level == 0) ? "}\r\n\r\n" : "}";
    }

    // --- the long form ---------------------------------------------------------------------------------

    // The value's text as WriteValue gives it, and the keys and values it holds.
    std::string ValueText(int value, int level, size_t& constants)
    {
        std::string text;
        std::string* out = m_Out;
        const size_t counted = m_Constants;
        m_Out = &text;
        m_Constants = 0;
        WriteValue(value, level);
        constants = m_Constants;
        m_Out = out;
        m_Constants = counted;
        return text;
    }

    // Adds one statement to the open group, opening a new group when it would hold too much.
    void Statement(const std::string& text, size_t constants)
    {
        if (m_GroupOpen && m_GroupConstants + constants > GroupConstants)
            CloseGroup();
        if (!m_GroupOpen) {
            *m_Out += "(function()\r\n";
            m_GroupOpen = true;
            m_GroupConstants = 0;
        }
        *m_Out += text;
        *m_Out += "\r\n";
        m_GroupConstants += constants;
    }

    void CloseGroup()
    {
        if (m_GroupOpen)
            *m_Out += "end)();\r\n";
        m_GroupOpen = false;
    }

    void WriteLong(int value, const std::string& name)
    {
        size_t constants = 0;
        const std::string text = ValueText(value, 0, constants);
        if (constants + 1 <= GroupConstants || lua_type(m_State, value) != LUA_TTABLE)
            Statement(name + " = " + text, constants + 1);
        else
            Spread(value, name, 1, 0);
    }

    // Writes a table as "path = {}" and one assignment per element; pathConstants counts the keys of path.
    void Spread(int table, const std::string& path, size_t pathConstants, int level)
    {
        lua_State* L = m_State;
        Statement(path + " = {}", pathConstants);
        m_Path.push_back(lua_topointer(L, table));
        std::string keyText;
        lua_pushnil(L);
        while (lua_next(L, table)) {
            const int key = lua_gettop(L) - 1;
            const int value = key + 1;
            if (KeyText(key, keyText) && IsWritable(value, level + 1)) {
                const std::string element = path + (keyText[0] == '[' ? keyText : "." + keyText);
                size_t constants = 0;
                const std::string text = ValueText(value, level + 1, constants);
                if (pathConstants + 1 + constants <= GroupConstants || lua_type(L, value) != LUA_TTABLE)
                    Statement(element + " = " + text, pathConstants + 1 + constants);
                else
                    Spread(value, element, pathConstants + 1, level + 1);
            }
            lua_pop(L, 1);
        }
        m_Path.pop_back();
    }

    lua_State* m_State;
    std::string* m_Out;
    std::vector<const void*> m_Path; // tables being written, outermost first
    size_t m_Constants = 0;          // keys and values written
    bool m_GroupOpen = false;
    size_t m_GroupConstants = 0;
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
