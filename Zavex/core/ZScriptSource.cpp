// Loading a chunk: text only, after a token-level pass that makes four Lua 4.0 forms acceptable to Lua 5.1:
// the table constructor with an explicit list/record separator, "%name" upvalues, the generic "for" over
// a table and the value of "not".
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
//
// "not x" gave the number 1 or nil in 4.0, which had no booleans; 5.1 gives true or false. The pass
// finds the operand of each "not" (unary operators, then a literal, a table constructor or a name or
// parenthesised expression with its fields, indexes and calls, then "^" and its operand, which binds
// tighter) and writes "(not x and 1 or nil)". An operand it cannot delimit (a function body) is left as
// it stands. Insertions add no line break, so the lines of error messages stay those of the file.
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

// A token of the chunk: a name (keywords included), a number, a string, or one punctuation character.
struct SourceToken
{
    size_t start;
    size_t end;
    char kind; // 'n' name, '0' number, 's' string, else the character itself
};

bool IsWord(const char* text, const SourceToken& token, const char* word)
{
    const size_t length = std::strlen(word);
    return token.kind == 'n' && token.end - token.start == length && std::memcmp(text + token.start, word, length) == 0;
}

// Delimits the operand of "not" over the token list; every function returns the index of the token after
// what it read, or npos when it cannot tell.
class NotOperand
{
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    NotOperand(const char* text, const std::vector<SourceToken>& tokens)
        : m_Text(text)
        , m_Tokens(tokens)
        , m_Closing(tokens.size(), npos)
    {
        std::vector<size_t> open;
        for (size_t k = 0; k < tokens.size(); ++k) {
            const char kind = tokens[k].kind;
            if (kind == '(' || kind == '[' || kind == '{') {
                open.push_back(k);
            } else if ((kind == ')' || kind == ']' || kind == '}') && !open.empty()) {
                m_Closing[open.back()] = k;
                open.pop_back();
            }
        }
    }

    // Unary operators, a simple expression, then "^" and the operand it takes.
    size_t Unary(size_t k, int depth = 0) const
    {
        if (depth > MaxDepth)
            return npos;
        while (k < m_Tokens.size() && (IsWord(m_Text, m_Tokens[k], "not") || Is(k, '-') || Is(k, '#')))
            ++k;
        k = Simple(k);
        if (k != npos && Is(k, '^'))
            return Unary(k + 1, depth + 1);
        return k;
    }

private:
    static constexpr int MaxDepth = 200;

    bool Is(size_t k, char kind) const { return k < m_Tokens.size() && m_Tokens[k].kind == kind; }
    // Two punctuation tokens side by side ("..", "...").
    bool Joined(size_t k) const { return k + 1 < m_Tokens.size() && m_Tokens[k + 1].start == m_Tokens[k].end; }

    size_t Simple(size_t k) const
    {
        if (k >= m_Tokens.size())
            return npos;
        const SourceToken& token = m_Tokens[k];
        if (token.kind == '0' || token.kind == 's')
            return k + 1;
        if (token.kind == '{')
            return Balanced(k);
        if (token.kind == '(')
            return Suffixes(Balanced(k));
        if (token.kind == '.' && Joined(k) && Is(k + 1, '.') && Joined(k + 1) && Is(k + 2, '.'))
            return k + 3;
        if (token.kind != 'n')
            return npos;
        for (const char* literal : {"nil", "true", "false"})
            if (IsWord(m_Text, token, literal))
                return k + 1;
        for (const char* keyword : {"and", "break", "do", "else", "elseif", "end", "for", "function", "if", "in",
                                    "local", "not", "or", "repeat", "return", "then", "until", "while"})
            if (IsWord(m_Text, token, keyword))
                return npos;
        return Suffixes(k + 1);
    }

    // Fields, indexes, method names and call arguments after a name or a parenthesised expression.
    size_t Suffixes(size_t k) const
    {
        while (k != npos && k < m_Tokens.size()) {
            const SourceToken& token = m_Tokens[k];
            if (token.kind == '.' && !(Joined(k) && Is(k + 1, '.')) && Is(k + 1, 'n'))
                k += 2;
            else if (token.kind == ':' && Is(k + 1, 'n'))
                k += 2;
            else if (token.kind == '[' || token.kind == '(' || token.kind == '{')
                k = Balanced(k);
            else if (token.kind == 's')
                k += 1;
            else
                break;
        }
        return k;
    }

    // Past the bracket that closes the one at k.
    size_t Balanced(size_t k) const { return m_Closing[k] == npos ? npos : m_Closing[k] + 1; }

    const char* m_Text;
    const std::vector<SourceToken>& m_Tokens;
    std::vector<size_t> m_Closing; // per opening bracket, the index of the one that closes it (npos: none)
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
    std::vector<SourceToken> tokens;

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
            tokens.push_back({i, end, 'n'});
            previous = Token::Name;
            i = end;
            continue;
        }
        tokenStarts(i, nullptr, 0);
        if (c == '[') {
            const int level = LongBracketLevel(text, size, i);
            if (level >= 0) {
                const size_t start = i;
                i = SkipLongBracket(text, size, i, level);
                tokens.push_back({start, i, 's'});
                previous = Token::Other;
                advanceFor(previous, nullptr, 0);
                continue;
            }
        }
        if (c == '"' || c == '\'') {
            const size_t start = i;
            ++i;
            while (i < size && text[i] != c && text[i] != '\n')
                i += (text[i] == '\\' && i + 1 < size) ? 2 : 1;
            if (i < size && text[i] == c)
                ++i;
            tokens.push_back({start, i, 's'});
            previous = Token::Other;
            advanceFor(previous, nullptr, 0);
            continue;
        }
        if (c >= '0' && c <= '9') {
            // A number, exponent sign included ("1e-5"); names cannot start inside it.
            const size_t start = i;
            while (i < size && (IsNameChar(text[i]) || text[i] == '.' ||
                                ((text[i] == '-' || text[i] == '+') && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
            tokens.push_back({start, i, '0'});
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
        tokens.push_back({i, i + 1, c});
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

    // "not x" becomes "(not x and 1 or nil)". From the last "not" back, so that an inner operator's closing
    // text, which ends at the same place as its outer one's, comes first.
    const NotOperand operand(text, tokens);
    for (size_t k = tokens.size(); k-- > 0;) {
        if (!IsWord(text, tokens[k], "not"))
            continue;
        const size_t end = operand.Unary(k + 1);
        if (end == NotOperand::npos || end <= k + 1)
            continue;
        edits.push_back({tokens[k].start, "("});
        edits.push_back({tokens[end - 1].end, " and 1 or nil)"});
    }

    if (edits.empty())
        return false;
    // Edits come in text order; at one place insertions come before a blank, in the order they were made.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.at < b.at || (a.at == b.at && a.text && !b.text); });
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
