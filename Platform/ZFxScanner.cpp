/*
 * Reads the text of an effect source and collects its parameters, techniques, samplers and
 * embedded GLSL blocks. Scan first has Tokenize fill m_Tokens, with KeepGlsl taking blocks out of
 * comments on the way; FindSamplers then searches the whole token list, and a last pass over the
 * top-level tokens calls ParseTechnique, ParseDeclaration or SkipBalanced. Those three take an
 * index by reference, set on a construct's first token, and leave it just past the construct on
 * success. Errors go through Fail, which empties the result lists, so a failed scan leaves no
 * partial results.
 */
#include "ZFxScanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsTechniqueKeyword(const std::string& text)
{
    return text == "technique" || text == "technique10" || text == "technique11";
}

char ClosingOf(const std::string& open)
{
    if (open == "(")
        return ')';
    if (open == "[")
        return ']';
    if (open == "{")
        return '}';
    return 0;
}
} // namespace

bool ZFxScanner::Fail(const std::string& reason, int line)
{
    m_Parameters.clear();
    m_Techniques.clear();
    m_Samplers.clear();
    m_Glsl.clear();
    m_Error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

bool ZFxScanner::Tokenize(const char* text, size_t length)
{
    m_Tokens.clear();
    int line = 1;
    // True until the line's first token; blanks and comments do not clear it, so an indented '#'
    // still starts a preprocessor line.
    bool lineStart = true;
    size_t i = 0;
    while (i < length && text[i] != '\0') {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < length && text[i + 1] == '/') {
            while (i < length && text[i] != '\0' && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < length && text[i + 1] == '*') {
            const int startLine = line;
            const size_t start = i;
            i += 2;
            bool closed = false;
            while (i < length && text[i] != '\0') {
                if (text[i] == '*' && i + 1 < length && text[i + 1] == '/') {
                    i += 2;
                    closed = true;
                    break;
                }
                if (text[i] == '\n')
                    ++line;
                ++i;
            }
            if (!closed)
                return Fail("unterminated comment", startLine);
            KeepGlsl(std::string(text + start + 2, i - start - 4));
            continue;
        }
        // Directives are dropped, not followed: the tokens of both branches of an #if are kept and
        // macros stay unexpanded.
        if (c == '#' && lineStart) {
            // A preprocessor line, continued by a backslash at its end.
            while (i < length && text[i] != '\0' && text[i] != '\n') {
                // The line break joined by the backslash is counted and skipped here; the one that
                // ends the directive is left for the main loop, which counts it and sets
                // lineStart.
                if (text[i] == '\\' && i + 1 < length && text[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        const size_t start = i;
        if (c == '"') {
            ++i;
            while (i < length && text[i] != '\0' && text[i] != '"' && text[i] != '\n') {
                if (text[i] == '\\' && i + 1 < length)
                    ++i;
                ++i;
            }
            if (i >= length || text[i] != '"')
                return Fail("unterminated string", line);
            ++i;
            // The quotes stay in the text, so a string holding "{" or "technique" cannot be
            // mistaken for that token.
            m_Tokens.push_back(Token{std::string(text + start, i - start), false, line});
            continue;
        }
        if (IsIdentifierStart(c)) {
            while (i < length && IsIdentifierChar(text[i]))
                ++i;
            m_Tokens.push_back(Token{std::string(text + start, i - start), true, line});
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < length && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // A sign belongs to the number only right after e or E: "1.5e-3" is one token, "2-1"
            // is three.
            while (i < length && (IsIdentifierChar(text[i]) || text[i] == '.' ||
                                  ((text[i] == '+' || text[i] == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
            m_Tokens.push_back(Token{std::string(text + start, i - start), false, line});
            continue;
        }
        // Anything else is one character per token, so "==" comes out as two "=" tokens and the
        // parsers compare against single characters.
        m_Tokens.push_back(Token{std::string(1, c), false, line});
        ++i;
    }
    return true;
}

// m_Tokens[i] must be an opening bracket: the first round then fills expected, and the loop goes
// on only while it holds something, so back() has an element to look at. For "( a [ 1 ] )"
// starting at 0, i ends at 6, one past the last bracket.
bool ZFxScanner::SkipBalanced(size_t& i)
{
    std::vector<char> expected;
    const int startLine = m_Tokens[i].Line;
    do {
        const std::string& text = m_Tokens[i].Text;
        if (const char closing = ClosingOf(text)) {
            expected.push_back(closing);
        } else if (text == ")" || text == "]" || text == "}") {
            if (text[0] != expected.back())
                return Fail("mismatched '" + text + "'", m_Tokens[i].Line);
            expected.pop_back();
        }
        ++i;
    } while (!expected.empty() && i < m_Tokens.size());
    if (!expected.empty())
        return Fail(std::string("missing '") + expected.back() + "'", startLine);
    return true;
}

// Walks the body by brace depth: 1 is the technique, where "pass" opens an entry, 2 is a pass, and
// deeper braces belong to its states. The name and an annotation in angle brackets are optional. i
// is moved only on success.
bool ZFxScanner::ParseTechnique(size_t& i)
{
    const int line = m_Tokens[i].Line;
    size_t j = i + 1;
    std::string name;
    if (j < m_Tokens.size() && m_Tokens[j].Identifier) {
        name = m_Tokens[j].Text;
        ++j;
    }
    if (j < m_Tokens.size() && m_Tokens[j].Text == "<") {
        while (j < m_Tokens.size() && m_Tokens[j].Text != ">")
            ++j;
        if (j == m_Tokens.size())
            return Fail("unterminated annotation", line);
        ++j;
    }
    if (j >= m_Tokens.size() || m_Tokens[j].Text != "{")
        return Fail("technique without a body", line);

    unsigned int passes = 0;
    std::vector<ZFxPass> passList;
    int depth = 0;
    // Index of the current pass's opening brace; 0 means none, which no real brace can have
    // because the technique keyword comes before it.
    size_t passOpen = 0;
    do {
        const std::string& text = m_Tokens[j].Text;
        if (text == "{") {
            ++depth;
            if (depth == 2 && !passList.empty())
                passOpen = j;
        } else if (text == "}") {
            if (depth == 2 && !passList.empty() && passOpen) {
                for (ZFxState& state : ReadAssignments(passOpen, j)) {
                    const bool vertex = state.Name == "VertexShader";
                    if (vertex || state.Name == "PixelShader") {
                        // "compile vs_2_0 Name ( )": the identifier before "(".
                        const size_t paren = state.Value.find(" (");
                        const std::string head = state.Value.substr(0, paren);
                        // For "compile vs_2_0 MainVS ( )" head is "compile vs_2_0 MainVS" and the
                        // text after its last space is MainVS. A value of one word, such as NULL,
                        // is kept whole: both searches then return npos, and npos + 1 is 0.
                        const std::string function = head.substr(head.rfind(' ') + 1);
                        (vertex ? passList.back().VertexProgram : passList.back().PixelProgram) = function;
                    } else {
                        passList.back().States.push_back(std::move(state));
                    }
                }
                passOpen = 0;
            }
            --depth;
        } else if (depth == 1 && text == "pass") {
            ++passes;
            ZFxPass pass;
            if (j + 1 < m_Tokens.size() && m_Tokens[j + 1].Identifier)
                pass.Name = m_Tokens[j + 1].Text;
            passList.push_back(std::move(pass));
        }
        ++j;
    } while (depth > 0 && j < m_Tokens.size());
    if (depth > 0)
        return Fail("technique not closed", line);

    m_Techniques.push_back(ZFxTechnique{name, passes, std::move(passList)});
    i = j;
    return true;
}

// Splits the tokens strictly between open and close at semicolons outside braces and parentheses;
// a last statement without a semicolon counts too. Anything not shaped like an assignment is
// passed over. Value tokens are joined by single spaces, so "-1" becomes "- 1" and "<Base>"
// becomes "< Base >".
std::vector<ZFxState> ZFxScanner::ReadAssignments(size_t open, size_t close) const
{
    std::vector<ZFxState> states;
    size_t k = open + 1;
    while (k < close) {
        size_t end = k;
        int nesting = 0;
        while (end < close && !(nesting == 0 && m_Tokens[end].Text == ";")) {
            const std::string& text = m_Tokens[end].Text;
            if (text == "{" || text == "(")
                ++nesting;
            else if (text == "}" || text == ")")
                --nesting;
            ++end;
        }
        // "Name = value" or, for a texture stage's or sampler's state, "Name [ n ] = value" (named "Name[n]").
        const bool indexed =
            end - k >= 6 && m_Tokens[k + 1].Text == "[" && m_Tokens[k + 3].Text == "]" && m_Tokens[k + 4].Text == "=";
        if (m_Tokens[k].Identifier && (indexed || (end - k >= 3 && m_Tokens[k + 1].Text == "="))) {
            // For "ColorOp[0] = Modulate" the value starts at the sixth token, k + 5; for "ZEnable
            // = TRUE" at the third, k + 2.
            ZFxState state{indexed ? m_Tokens[k].Text + "[" + m_Tokens[k + 2].Text + "]" : m_Tokens[k].Text, {}};
            for (size_t t = k + (indexed ? 5 : 2); t < end; ++t) {
                if (!state.Value.empty())
                    state.Value += ' ';
                state.Value += m_Tokens[t].Text;
            }
            states.push_back(std::move(state));
        }
        k = end + 1;
    }
    return states;
}

// Looks for the token run name, =, sampler_state, { at any depth, because the top-level pass skips
// over initialisers. "sampler Base = sampler_state { Texture = <tBase>; MinFilter = Linear; }"
// gives the sampler Base with texture tBase and one state, MinFilter.
void ZFxScanner::FindSamplers()
{
    for (size_t k = 0; k + 3 < m_Tokens.size(); ++k) {
        if (m_Tokens[k + 1].Text != "=" || m_Tokens[k + 2].Text != "sampler_state" || m_Tokens[k + 3].Text != "{" ||
            !m_Tokens[k].Identifier)
            continue;
        size_t close = k + 3;
        int nesting = 0;
        do {
            if (m_Tokens[close].Text == "{")
                ++nesting;
            else if (m_Tokens[close].Text == "}")
                --nesting;
            ++close;
        } while (nesting > 0 && close < m_Tokens.size());
        ZFxSampler sampler{m_Tokens[k].Text, {}, {}};
        for (ZFxState& state : ReadAssignments(k + 3, close - 1)) {
            if (state.Name == "Texture") {
                // "< Name >" or "Name"
                std::string value = state.Value;
                value.erase(
                    std::remove_if(value.begin(), value.end(),
                                   [](char c) { return c == '<' || c == '>' || c == ' ' || c == '(' || c == ')'; }),
                    value.end());
                sampler.Texture = value;
            } else {
                sampler.States.push_back(std::move(state));
            }
        }
        m_Samplers.push_back(std::move(sampler));
    }
}

// The comment must begin with "GLSL " directly after its opener; the rest of its first line says
// what it is and the following lines are the body. "GLSL vertex MainVS" keeps a Vertex block named
// MainVS; a first line of another form is ignored without an error.
void ZFxScanner::KeepGlsl(const std::string& comment)
{
    if (comment.compare(0, 5, "GLSL ") != 0)
        return;
    const size_t lineEnd = comment.find('\n');
    const std::string head = comment.substr(5, lineEnd == std::string::npos ? std::string::npos : lineEnd - 5);
    const std::string body = lineEnd == std::string::npos ? std::string() : comment.substr(lineEnd + 1);
    std::vector<std::string> words;
    size_t at = 0;
    while (at < head.size()) {
        // Any whitespace separates words, so a carriage return before the line break does not end
        // up in the name.
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at])))
            ++at;
        size_t end = at;
        while (end < head.size() && !std::isspace(static_cast<unsigned char>(head[end])))
            ++end;
        if (end > at)
            words.push_back(head.substr(at, end - at));
        at = end;
    }
    if (words.size() == 1 && words[0] == "common")
        m_Glsl.push_back(ZFxGlsl{ZFxGlslKind::Common, {}, body});
    else if (words.size() == 2 && words[0] == "vertex")
        m_Glsl.push_back(ZFxGlsl{ZFxGlslKind::Vertex, words[1], body});
    else if (words.size() == 2 && words[0] == "fragment")
        m_Glsl.push_back(ZFxGlsl{ZFxGlslKind::Fragment, words[1], body});
}

// Collects the declaration's tokens outside brackets in statement, then takes parameter names from
// it. A function, prototype, static variable or typedef is consumed but adds no name.
bool ZFxScanner::ParseDeclaration(size_t& i)
{
    const int line = m_Tokens[i].Line;
    std::vector<size_t> statement; // depth-0 tokens of the declaration, brackets skipped
    bool function = false;
    bool initialiser = false; // inside "= ..." of the current declarator
    bool semantic = false;    // after ":" of the current declarator
    size_t j = i;
    for (;;) {
        if (j >= m_Tokens.size())
            return Fail("declaration without ';'", line);
        const Token& token = m_Tokens[j];
        const std::string& text = token.Text;
        if (text == ";") {
            ++j;
            break;
        }
        if (text == "{") {
            if (!initialiser) {
                // A function or other body: no parameter, and no ';' follows.
                function = true;
                if (!SkipBalanced(j))
                    return false;
                break;
            }
            if (!SkipBalanced(j))
                return false;
            continue;
        }
        if (text == "(") {
            // An identifier followed by "(" marks a function, unless it stands in an initialiser,
            // as in "= float4(1, 1, 1, 1)", or after a colon, as in ": register(c0)".
            if (!initialiser && !semantic && !statement.empty() && m_Tokens[statement.back()].Identifier)
                function = true;
            if (!SkipBalanced(j))
                return false;
            continue;
        }
        if (text == "[") {
            // Only the opening bracket is kept, as the mark where the name ends; the size is
            // skipped.
            statement.push_back(j);
            if (!SkipBalanced(j))
                return false;
            continue;
        }
        // A "<" after an identifier opens an annotation; type arguments, as in "vector<float, 4>
        // v", are skipped the same way. In an initialiser it can be a comparison.
        if (text == "<" && !initialiser && !statement.empty() && m_Tokens[statement.back()].Identifier) {
            while (j < m_Tokens.size() && m_Tokens[j].Text != ">")
                ++j;
            if (j == m_Tokens.size())
                return Fail("unterminated annotation", token.Line);
            ++j;
            continue;
        }
        if (text == ")" || text == "]" || text == "}")
            return Fail("unbalanced '" + text + "'", token.Line);
        if (text == "=")
            initialiser = true;
        else if (text == ":")
            semantic = true;
        else if (text == ",")
            initialiser = semantic = false;
        statement.push_back(j);
        ++j;
    }
    i = j;
    if (function || statement.empty())
        return true;
    for (size_t index : statement) {
        if (m_Tokens[index].Text == "static" || m_Tokens[index].Text == "typedef")
            return true;
    }

    // Declarators are separated by depth-0 commas; each one's name is the last identifier before its
    // semantic, initialiser or array size.
    bool first = true;
    size_t segmentStart = 0;
    // The extra round at k == size closes the last segment. For "float4 a : COLOR0, b[2], c = 1"
    // the segments start at 0, 5 and 8, their names end before ":", "[" and "=", and a, b and c
    // are added.
    for (size_t k = 0; k <= statement.size(); ++k) {
        if (k < statement.size() && m_Tokens[statement[k]].Text != ",")
            continue;
        size_t end = segmentStart;
        while (end < k) {
            const std::string& text = m_Tokens[statement[end]].Text;
            if (text == ":" || text == "=" || text == "[")
                break;
            ++end;
        }
        const size_t minimum = first ? 2 : 1; // the first declarator comes after its type
        if (end >= segmentStart + minimum && m_Tokens[statement[end - 1]].Identifier) {
            const std::string& name = m_Tokens[statement[end - 1]].Text;
            // A repeated name is kept once, at its first place.
            if (std::find(m_Parameters.begin(), m_Parameters.end(), name) == m_Parameters.end())
                m_Parameters.push_back(name);
        }
        first = false;
        segmentStart = k + 1;
    }
    return true;
}

bool ZFxScanner::Scan(const char* text, size_t length)
{
    m_Parameters.clear();
    m_Techniques.clear();
    m_Samplers.clear();
    m_Glsl.clear();
    m_Error.clear();
    if (!text)
        return Fail("no text", 0);
    if (!Tokenize(text, length))
        return false;
    FindSamplers();

    size_t i = 0;
    while (i < m_Tokens.size()) {
        const Token& token = m_Tokens[i];
        // Tested before the declaration branch, which would take a technique for a function body
        // and skip it.
        if (IsTechniqueKeyword(token.Text)) {
            if (!ParseTechnique(i))
                return false;
        } else if (token.Text == ";") {
            ++i;
        } else if (token.Text == "struct") {
            // A type, not a parameter: skip its body and whatever follows up to ';'.
            while (i < m_Tokens.size() && m_Tokens[i].Text != ";") {
                if (m_Tokens[i].Text == "{" || m_Tokens[i].Text == "(" || m_Tokens[i].Text == "[") {
                    if (!SkipBalanced(i))
                        return false;
                } else {
                    ++i;
                }
            }
        } else if (token.Text == "{" || token.Text == "(" || token.Text == "[") {
            if (!SkipBalanced(i))
                return false;
        } else if (token.Text == "}" || token.Text == ")" || token.Text == "]") {
            return Fail("unbalanced '" + token.Text + "'", token.Line);
        } else if (!ParseDeclaration(i)) {
            return false;
        }
    }
    m_Tokens.clear();
    return true;
}
