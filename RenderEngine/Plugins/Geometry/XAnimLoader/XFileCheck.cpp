/*
 * Checks the bytes of a DirectX ".x" file and rewrites its frames, meshes, materials and
 * animations as plain text in a form Assimp reads. Rewrite tests the header, inflates a compressed
 * body, turns text or binary into one kind of token list and runs Checker over it. Checker walks
 * the tokens once, with m_At as its cursor, and appends to the output as it goes; object types it
 * does not handle are skipped by their braces. A failure returns false up the call chain with the
 * first reason kept, and the text is left empty.
 */
#include "XFileCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {
// The common form of text and binary files, so that Checker needs one set of reading rules.
// Numbers from a binary file carry no text.
struct Token
{
    enum Kind : uint8_t
    {
        Name,
        String,
        Number,
        Open,
        Close,
        Guid,
        // Marks that Checker never asks for: they pass inside skipped braces and are refused
        // elsewhere.
        Other
    };
    Kind kind = Other;
    bool integral = false; // a number written without fraction or exponent (always so for binary integers)
    double number = 0.0;
    std::string text; // names and strings
};

using Tokens = std::vector<Token>;

// --- compressed files ----------------------------------------------------------------------------------
// A 32-bit size, then blocks: the block's inflated size (16 bits), its stored size (16 bits, "CK"
// included), "CK" and a deflate stream whose history goes on from the block before.
bool Inflate(const unsigned char* data, size_t length, std::string& out, std::string& error)
{
    if (length < 4) {
        error = "compressed file cut short";
        return false;
    }
    // The leading size is stepped over; the output grows with what the blocks yield, up to
    // MaxTextBytes.
    size_t at = 4;
    while (at < length) {
        // Two sizes and the mark take 6 bytes, so the reads up to at + 5 below need no further
        // test.
        if (length - at < 6) {
            error = "compressed block cut short";
            return false;
        }
        const size_t stored = data[at + 2] | (static_cast<size_t>(data[at + 3]) << 8);
        // stored counts "CK" and the deflate bytes but not the two sizes: with stored 10 there are
        // 8 deflate bytes from at + 6, and the next block begins at at + 14. A value below 2 would
        // make stored - 2 wrap around.
        if (stored < 2 || stored > length - at - 4 || data[at + 4] != 'C' || data[at + 5] != 'K') {
            error = "compressed block without its \"CK\" mark or longer than the file";
            return false;
        }
        z_stream stream{};
        // Negative window bits select raw deflate, since the blocks carry no zlib header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            error = "the inflater could not start";
            return false;
        }
        // The stream is new for each block, yet its back references may reach into earlier output.
        // Deflate looks back at most 32768 bytes, so that much is handed over as the dictionary.
        const size_t history = std::min<size_t>(out.size(), 32768);
        if (history > 0)
            inflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(out.data() + out.size() - history),
                                 static_cast<uInt>(history));
        stream.next_in = const_cast<Bytef*>(data + at + 6);
        stream.avail_in = static_cast<uInt>(stored - 2);
        int status = Z_OK;
        unsigned char chunk[16384];
        while (status == Z_OK) {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            status = inflate(&stream, Z_NO_FLUSH);
            const size_t produced = sizeof chunk - stream.avail_out;
            // Tested before the append, so out stays within the limit however far a small file
            // would expand. Z_MEM_ERROR serves as the mark for this case and picks the message
            // below.
            if (out.size() + produced > XFileCheck::MaxTextBytes) {
                status = Z_MEM_ERROR;
                break;
            }
            out.append(reinterpret_cast<const char*>(chunk), produced);
            // Z_BUF_ERROR means no progress was possible. With the input used up, the block counts
            // as finished even if its deflate stream has no end mark; otherwise it stays an error.
            if (status == Z_BUF_ERROR && stream.avail_in == 0)
                status = Z_STREAM_END; // the block's input is used up
        }
        // Ended before the status is judged, so the error return below does not leak the stream.
        inflateEnd(&stream);
        if (status != Z_STREAM_END) {
            error = status == Z_MEM_ERROR ? "compressed file inflates beyond its limit" : "damaged compressed block";
            return false;
        }
        at += 4 + stored;
    }
    return true;
}

// --- tokens ---------------------------------------------------------------------------------------------
bool IsBreak(char c)
{
    // strchr also matches the terminating zero of the list, so a zero byte counts as a break and
    // becomes an Other token.
    return std::strchr("{};,\"<>[]()", c) != nullptr;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A decimal number: sign, digits, fraction, exponent; whole of [begin, end).
bool ParseNumber(const char* begin, const char* end, Token& token)
{
    // "-1.5e3" and ".5" are numbers; "-", "1e" and "2x" are not, and the caller makes names of
    // them. The token is changed only on success.
    const char* p = begin;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    bool digits = false;
    bool integral = true;
    while (p < end && *p >= '0' && *p <= '9') {
        ++p;
        digits = true;
    }
    if (p < end && *p == '.') {
        integral = false;
        ++p;
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        if (p == end || *p < '0' || *p > '9')
            return false;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (p != end)
        return false;
    // from_chars accepts no leading plus, so it is stepped over. The conversion can still fail for
    // a value outside double's range, and such text becomes a name too.
    const char* start = *begin == '+' ? begin + 1 : begin;
    double value = 0.0;
    const auto result = std::from_chars(start, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    token.kind = Token::Number;
    token.number = value;
    token.integral = integral;
    return true;
}

bool TextTokens(const char* p, const char* end, Tokens& tokens, std::string& error)
{
    while (p < end) {
        const char c = *p;
        if (IsBlank(c)) {
            ++p;
            continue;
        }
        // Comments are looked for only where a token could begin, so "a//b" and "a#b" are each one
        // name.
        if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
            while (p < end && *p != '\n')
                ++p;
            continue;
        }
        Token token;
        if (c == '{' || c == '}') {
            token.kind = c == '{' ? Token::Open : Token::Close;
            ++p;
        } else if (c == ';' || c == ',') {
            ++p; // separators are not kept: the reader takes the values in order wherever they stand
            continue;
        } else if (c == '"') {
            // The string runs to the next quote with no escapes, so backslashes in a path come
            // through unchanged. Braces inside it stay text and do not disturb SkipBraces.
            const char* close = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1)));
            if (!close) {
                error = "a string is not closed";
                return false;
            }
            token.kind = Token::String;
            token.text.assign(p + 1, close);
            p = close + 1;
        } else if (c == '<') {
            // Checker only needs to know that a GUID stands here, so its digits are dropped.
            const char* close = static_cast<const char*>(std::memchr(p + 1, '>', static_cast<size_t>(end - p - 1)));
            if (!close) {
                error = "a GUID is not closed";
                return false;
            }
            token.kind = Token::Guid;
            p = close + 1;
        } else if (IsBreak(c)) {
            token.kind = Token::Other;
            ++p;
        } else {
            const char* start = p;
            // The first character is neither blank nor break at this point, so the word is not
            // empty and p is sure to move on.
            while (p < end && !IsBlank(*p) && !IsBreak(*p))
                ++p;
            if (!ParseNumber(start, p, token))
                token.kind = Token::Name;
            token.text.assign(start, p); // a number may also stand as a name ("Frame 01 {")
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// Little-endian on any machine and read byte by byte, so p need not be aligned. The caller must
// have checked that the bytes are there.
uint32_t Word(const unsigned char* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8);
}

// Widened before the shift: a top byte of 0x80 or more would otherwise be shifted into the sign
// bit of an int.
uint32_t DWord(const unsigned char* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool BinaryTokens(const unsigned char* p, const unsigned char* end, unsigned floatBytes, Tokens& tokens,
                  std::string& error)
{
    const auto remaining = [&] { return static_cast<size_t>(end - p); };
    while (remaining() >= 2) {
        const uint32_t code = Word(p);
        p += 2;
        Token token;
        switch (code) {
        case 1:   // name
        case 2: { // string (its terminator follows as a token of its own)
            // The 4 bytes of the length must be known to exist before DWord reads them. The length
            // is then compared with what is left rather than added to p, so a huge value cannot
            // wrap past the test.
            if (remaining() < 4 || DWord(p) > remaining() - 4) {
                error = "a binary name runs past the end of the file";
                return false;
            }
            const uint32_t length = DWord(p);
            token.kind = code == 1 ? Token::Name : Token::String;
            token.text.assign(reinterpret_cast<const char*>(p + 4), length);
            p += 4 + length;
            break;
        }
        case 3: // integer
            if (remaining() < 4) {
                error = "a binary integer runs past the end of the file";
                return false;
            }
            token.kind = Token::Number;
            token.integral = true;
            token.number = DWord(p);
            p += 4;
            break;
        case 5: // GUID
            if (remaining() < 16) {
                error = "a binary GUID runs past the end of the file";
                return false;
            }
            token.kind = Token::Guid;
            p += 16;
            break;
        case 6:   // integer list
        case 7: { // float list
            const size_t size = code == 6 ? 4 : floatBytes;
            // Dividing the bytes left avoids the overflow that count * size could have: with 20
            // bytes left and size 8, (20 - 4) / 8 admits at most 2 numbers.
            if (remaining() < 4 || DWord(p) > (remaining() - 4) / size) {
                error = "a binary list runs past the end of the file";
                return false;
            }
            const uint32_t count = DWord(p);
            p += 4;
            for (uint32_t i = 0; i < count; ++i, p += size) {
                // A list is laid out as single tokens, as a text file would give them, so Checker
                // reads both alike. Their empty text keeps IsObjectName from taking one for a
                // name.
                Token number;
                number.kind = Token::Number;
                number.integral = code == 6;
                if (code == 6) {
                    number.number = DWord(p);
                } else if (size == 4) {
                    const uint32_t bits = DWord(p);
                    float value;
                    // Copies the assembled bits into a float without breaking the aliasing rules.
                    // NaN or infinity may come out; Float refuses them where the value is used.
                    std::memcpy(&value, &bits, 4);
                    number.number = value;
                } else {
                    const uint64_t bits = DWord(p) | (static_cast<uint64_t>(DWord(p + 4)) << 32);
                    std::memcpy(&number.number, &bits, 8);
                }
                tokens.push_back(number);
            }
            // The numbers are already in tokens, so the push_back after the switch has to be
            // bypassed.
            continue;
        }
        case 0x0a:
            token.kind = Token::Open;
            break;
        case 0x0b:
            token.kind = Token::Close;
            break;
        case 0x13:
        case 0x14:
            continue; // separators are not kept
        case 0x1f:
            // Given the same name as in the text form, so Checker skips templates of both forms by
            // one path.
            token.kind = Token::Name;
            token.text = "template";
            break;
        default:
            if ((code >= 0x0c && code <= 0x12) || (code >= 0x28 && code <= 0x34)) {
                token.kind = Token::Other; // brackets, angles, dot, and the type words of templates
                break;
            }
            error = "unknown binary token " + std::to_string(code);
            return false;
        }
        tokens.push_back(std::move(token));
    }
    // A code takes 2 bytes, so the loop can leave a single byte over.
    if (remaining() != 0) {
        error = "the binary file ends inside a token";
        return false;
    }
    return true;
}

// --- the model ------------------------------------------------------------------------------------------
struct Material
{
    std::string Name;
    // The defaults also serve a material reference whose name is not found in m_Globals.
    double Values[11] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}; // diffuse RGBA, power, specular RGB, emissive RGB
    std::string Texture;
    bool HasTexture = false;
};

struct Skin
{
    std::string Frame;
    // Weights[i] belongs to Vertices[i]; both are read with the same count.
    std::vector<uint32_t> Vertices;
    std::vector<double> Weights;
    double Offset[16] = {};
};

// One mesh as read, before it is written. Indices in Faces are below the vertex count, and with
// HasNormals set NormalFaces matches Faces in number and in the size of each face; WriteMesh
// relies on this.
struct Mesh
{
    std::string Name;
    std::vector<double> Positions; // x, y, z per vertex
    std::vector<std::vector<uint32_t>> Faces;
    bool HasNormals = false;
    std::vector<double> Normals;
    std::vector<std::vector<uint32_t>> NormalFaces;
    bool HasCoords = false;
    std::vector<double> Coords; // u, v per vertex
    bool HasMaterials = false;
    // One entry per face once MaterialList has succeeded, each a position in Materials.
    std::vector<uint32_t> FaceMaterials;
    std::vector<Material> Materials;
    std::vector<Skin> Skins;
};

// Characters Assimp's text reader splits on, blanks and control bytes become '_'.
std::string CleanName(const std::string& name)
{
    // Definitions and references both pass through here, so a frame "Bip01 Head" of a binary file
    // becomes "Bip01_Head" in both places and the names still match. An empty name stays empty.
    std::string out = name;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || c == '{' || c == '}' || c == ';' || c == ',' || c == '"')
            c = '_';
    }
    // Nor may it start as a comment does.
    if (!out.empty() && (out[0] == '#' || out[0] == '/'))
        out[0] = '_';
    return out;
}

class Checker
{
public:
    Checker(const Tokens& tokens, std::string& out, std::string& error)
        : m_Tokens(tokens)
        , m_Out(out)
        , m_Error(error)
    {}

    bool File()
    {
        // The output is text with 32-bit floats whatever the input was, which is why Float limits
        // values to the range of a float.
        m_Out = "xof 0303txt 0032\n";
        while (m_At < m_Tokens.size()) {
            const Token& token = m_Tokens[m_At];
            if (token.kind == Token::Open) {
                if (!SkipBraces())
                    return false;
                continue;
            }
            if (token.kind != Token::Name)
                return Fail("a data object was expected");
            ++m_At;
            bool ok = true;
            if (token.text == "Frame") {
                ok = Frame(0);
            } else if (token.text == "Mesh") {
                Mesh mesh;
                ok = ReadMesh(mesh) && WriteMesh(mesh);
            } else if (token.text == "Material") {
                Material material;
                ok = ReadMaterial(material);
                // Global materials are not written where they stand; MaterialList copies them into
                // the meshes that name them. One without a name cannot be referenced, and a later
                // one of the same name replaces the earlier.
                if (ok && !material.Name.empty())
                    m_Globals[material.Name] = material;
            } else if (token.text == "AnimTicksPerSecond") {
                uint32_t ticks = 0;
                ok = Head(nullptr) && Count(ticks) && End();
                if (ok)
                    m_Out += "AnimTicksPerSecond {\n" + std::to_string(ticks) + ";\n}\n";
            } else if (token.text == "AnimationSet") {
                ok = AnimationSet();
            } else {
                ok = SkipObject();
            }
            if (!ok)
                return false;
        }
        return true;
    }

private:
    bool Fail(const std::string& reason)
    {
        // The innermost failure reports first and is the most exact, so a caller's reason does not
        // replace it.
        if (m_Error.empty())
            m_Error = reason;
        return false;
    }

    const Token* Peek() { return m_At < m_Tokens.size() ? &m_Tokens[m_At] : nullptr; }

    bool Is(Token::Kind kind)
    {
        const Token* token = Peek();
        return token && token->kind == kind;
    }

    // A name before '{': a name token, or a number written as one.
    bool IsObjectName()
    {
        // A number counts as a name only with '{' right behind it. The text test leaves out
        // numbers of binary files, which have no written form to use.
        return Is(Token::Name) || (Is(Token::Number) && m_At + 1 < m_Tokens.size() &&
                                   m_Tokens[m_At + 1].kind == Token::Open && !m_Tokens[m_At].text.empty());
    }

    // The head of a data object after its type name: an optional name, '{' and an optional GUID.
    bool Head(std::string* name)
    {
        // Callers pass null when the name does not matter. For an object without a name, *name
        // keeps what it held.
        if (IsObjectName()) {
            if (name)
                *name = CleanName(m_Tokens[m_At].text);
            ++m_At;
        }
        if (!Is(Token::Open))
            return Fail("'{' expected after a data object's name");
        ++m_At;
        if (Is(Token::Guid))
            ++m_At;
        return true;
    }

    bool End()
    {
        if (!Is(Token::Close))
            return Fail("'}' expected at the end of a data object");
        ++m_At;
        return true;
    }

    // From '{' past its '}'.
    bool SkipBraces()
    {
        // m_At must stand on '{': from a '}' the decrement would wrap below 0 and the matching end
        // would be missed. Counting in a loop instead of recursing means nesting costs no stack.
        size_t depth = 0;
        for (; m_At < m_Tokens.size(); ++m_At) {
            if (m_Tokens[m_At].kind == Token::Open) {
                ++depth;
            } else if (m_Tokens[m_At].kind == Token::Close && --depth == 0) {
                ++m_At;
                return true;
            }
        }
        return Fail("a '{' is never closed");
    }

    bool SkipObject()
    {
        if (IsObjectName())
            ++m_At;
        if (!Is(Token::Open))
            return Fail("'{' expected after a data object's name");
        return SkipBraces();
    }

    bool Count(uint32_t& value)
    {
        const Token* token = Peek();
        // Serves for counts, indices and key times: "3" passes, "3.0" and "-3" do not. The upper
        // bound keeps the cast defined, and a double holds whole numbers of this size exactly.
        if (!token || token->kind != Token::Number || !token->integral || token->number < 0.0 ||
            token->number > 4294967295.0)
            return Fail("a whole number was expected");
        value = static_cast<uint32_t>(token->number);
        ++m_At;
        return true;
    }

    bool Float(double& value)
    {
        const Token* token = Peek();
        if (!token || token->kind != Token::Number)
            return Fail("a number was expected");
        // Beyond FLT_MAX the cast to float in WriteNumber would have no usable result.
        if (!std::isfinite(token->number) || std::fabs(token->number) > FLT_MAX)
            return Fail("a number is not finite");
        value = token->number;
        ++m_At;
        return true;
    }

    bool Floats(double* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (!Float(values[i]))
                return false;
        return true;
    }

    // count numbers appended to values; the count is bounded by the tokens left, never by the claim.
    bool Floats(std::vector<double>& values, uint64_t count)
    {
        // m_At never passes the end, so the difference cannot wrap. Callers multiply in 64 bits: a
        // claim of 4294967295 vertices asks for 12884901885 numbers and is refused before memory
        // is taken, unless the file really has as many tokens.
        if (count > m_Tokens.size() - m_At)
            return Fail("a list is longer than the file");
        // The vector ends with exactly count entries, whatever it held before.
        values.resize(static_cast<size_t>(count));
        return Floats(values.data(), values.size());
    }

    bool Faces(std::vector<std::vector<uint32_t>>& faces, uint32_t targets, const char* what)
    {
        uint32_t count = 0;
        if (!Count(count))
            return false;
        // Each face needs at least the token of its size, so a count above the tokens left cannot
        // be met. Testing before the resize keeps memory in proportion to the file.
        if (count > m_Tokens.size() - m_At)
            return Fail(std::string("the ") + what + " list is longer than the file");
        faces.resize(count);
        for (std::vector<uint32_t>& face : faces) {
            uint32_t size = 0;
            if (!Count(size))
                return false;
            if (size == 0)
                return Fail(std::string("a face without indices in the ") + what);
            if (size > m_Tokens.size() - m_At)
                return Fail(std::string("a face longer than the file in the ") + what);
            face.resize(size);
            for (uint32_t& index : face) {
                if (!Count(index))
                    return false;
                // targets is the length of the list the indices point into; if it is 0, any index
                // fails.
                if (index >= targets)
                    return Fail(std::string("an index past the end in the ") + what);
            }
        }
        return true;
    }

    bool Frame(int depth)
    {
        // Nested frames recurse, so this limit bounds the stack that a file can use.
        if (depth > XFileCheck::MaxDepth)
            return Fail("frames nested too deeply");
        std::string name;
        if (!Head(&name))
            return false;
        // Written before the frame's content has been checked; if something in it fails, Rewrite
        // clears the whole text.
        m_Out += "Frame " + name + " {\n";
        for (;;) {
            const Token* token = Peek();
            if (!token)
                return Fail("a frame is not closed");
            if (token->kind == Token::Close) {
                ++m_At;
                break;
            }
            if (token->kind == Token::Open) {
                if (!SkipBraces())
                    return false;
                continue;
            }
            if (token->kind != Token::Name)
                return Fail("a data object was expected in a frame");
            const std::string type = token->text;
            ++m_At;
            bool ok = true;
            if (type == "Frame") {
                ok = Frame(depth + 1);
            } else if (type == "FrameTransformMatrix") {
                double m[16];
                // The chain stops at the first failure, so m is written out only with all 16
                // values set.
                ok = Head(nullptr) && Floats(m, 16) && End();
                if (ok) {
                    m_Out += "FrameTransformMatrix {\n";
                    WriteList(m, 16);
                    m_Out += ";;\n}\n";
                }
            } else if (type == "Mesh") {
                Mesh mesh;
                ok = ReadMesh(mesh) && WriteMesh(mesh);
            } else {
                ok = SkipObject();
            }
            if (!ok)
                return false;
        }
        m_Out += "}\n";
        return true;
    }

    bool ReadMesh(Mesh& mesh)
    {
        uint32_t vertices = 0;
        // Positions and faces stand first in the object, and the parts after them are checked
        // against their sizes, so this order must stay. 3ull makes the product 64 bits wide.
        if (!Head(&mesh.Name) || !Count(vertices) || !Floats(mesh.Positions, 3ull * vertices) ||
            !Faces(mesh.Faces, vertices, "mesh's faces"))
            return false;
        for (;;) {
            const Token* token = Peek();
            if (!token)
                return Fail("a mesh is not closed");
            if (token->kind == Token::Close) {
                ++m_At;
                return true;
            }
            if (token->kind != Token::Name)
                return Fail("a data object was expected in a mesh");
            const std::string type = token->text;
            ++m_At;
            bool ok = true;
            if (type == "MeshNormals") {
                uint32_t normals = 0;
                ok = Head(nullptr) && Count(normals) && Floats(mesh.Normals, 3ull * normals) &&
                     Faces(mesh.NormalFaces, normals, "normals' faces") && End();
                // WriteMesh drops faces from both lists by the same index, which needs equal
                // counts here and equal sizes below.
                if (ok && mesh.NormalFaces.size() != mesh.Faces.size())
                    return Fail("mesh " + mesh.Name + " has a normal face count unlike its face count");
                for (size_t f = 0; ok && f < mesh.Faces.size(); ++f)
                    if (mesh.NormalFaces[f].size() != mesh.Faces[f].size())
                        return Fail("mesh " + mesh.Name + " has a normal face unlike its face");
                mesh.HasNormals = ok;
            } else if (type == "MeshTextureCoords") {
                uint32_t count = 0;
                std::vector<double> coords;
                ok = Head(nullptr) && Count(count) && Floats(coords, 2ull * count) && End();
                if (ok && count != mesh.Positions.size() / 3)
                    return Fail("mesh " + mesh.Name + " has texture coordinates unlike its vertices in number");
                // The first set is kept; later ones are still read and checked, which also moves
                // the cursor past them.
                if (ok && !mesh.HasCoords) {
                    mesh.Coords = std::move(coords);
                    mesh.HasCoords = true;
                }
            } else if (type == "MeshMaterialList") {
                ok = MaterialList(mesh);
            } else if (type == "SkinWeights") {
                ok = SkinWeights(mesh);
            } else {
                ok = SkipObject();
            }
            if (!ok)
                return false;
        }
    }

    bool MaterialList(Mesh& mesh)
    {
        uint32_t materials = 0;
        uint32_t indices = 0;
        if (!Head(nullptr) || !Count(materials) || !Count(indices))
            return false;
        // A single index may stand for the whole mesh: with 12 faces and the one index 2, the
        // resize below fills FaceMaterials with twelve 2s.
        if (indices != mesh.Faces.size() && !(indices == 1 && !mesh.Faces.empty()))
            return Fail("mesh " + mesh.Name + " has a material list unlike its faces in number");
        mesh.FaceMaterials.resize(indices);
        for (uint32_t& index : mesh.FaceMaterials)
            if (!Count(index))
                return false;
        mesh.FaceMaterials.resize(mesh.Faces.size(), mesh.FaceMaterials.empty() ? 0 : mesh.FaceMaterials[0]);
        for (;;) {
            const Token* token = Peek();
            if (!token)
                return Fail("a material list is not closed");
            if (token->kind == Token::Close) {
                ++m_At;
                break;
            }
            if (token->kind == Token::Open) {
                // A reference to a global material: { name } (a GUID may stand beside it).
                ++m_At;
                std::string name;
                // The last name before '}' is the one looked up, and GUIDs are stepped over.
                while (Is(Token::Name) || Is(Token::Guid)) {
                    if (Is(Token::Name))
                        name = CleanName(m_Tokens[m_At].text);
                    ++m_At;
                }
                if (!Is(Token::Close))
                    return Fail("a material reference is not closed");
                ++m_At;
                const auto found = m_Globals.find(name);
                // An entry is added even for a name that is not found. Faces refer to materials by
                // position, so leaving one out would shift those after it.
                Material material = found != m_Globals.end() ? found->second : Material();
                material.Name = name;
                mesh.Materials.push_back(material);
                continue;
            }
            if (token->kind != Token::Name)
                return Fail("a data object was expected in a material list");
            const bool isMaterial = token->text == "Material";
            ++m_At;
            if (isMaterial) {
                mesh.Materials.emplace_back();
                if (!ReadMaterial(mesh.Materials.back()))
                    return false;
            } else if (!SkipObject()) {
                return false;
            }
        }
        // Assimp reads past the list for a face whose material is missing (an empty list with faces).
        for (uint32_t index : mesh.FaceMaterials)
            if (index >= mesh.Materials.size())
                return Fail("mesh " + mesh.Name + " has a face of material " + std::to_string(index) +
                            " in a list of " + std::to_string(mesh.Materials.size()));
        // Set only after the indices have been checked, since WriteMesh then reads FaceMaterials
        // for the faces it keeps.
        mesh.HasMaterials = true;
        return true;
    }

    bool ReadMaterial(Material& material)
    {
        if (!Head(&material.Name) || !Floats(material.Values, 11))
            return false;
        for (;;) {
            const Token* token = Peek();
            if (!token)
                return Fail("a material is not closed");
            if (token->kind == Token::Close) {
                ++m_At;
                return true;
            }
            if (token->kind != Token::Name)
                return Fail("a data object was expected in a material");
            const std::string type = token->text;
            ++m_At;
            if (type == "TextureFilename" || type == "TextureFileName") {
                if (!Head(nullptr))
                    return false;
                if (!Is(Token::String) && !Is(Token::Name))
                    return Fail("a texture file name was expected");
                std::string file = m_Tokens[m_At].text;
                ++m_At;
                if (!End())
                    return false;
                // WriteMaterial puts the name between quotes, where a quote would end the string
                // early. Spaces and backslashes may stay.
                for (char& c : file)
                    if (static_cast<unsigned char>(c) < ' ' || c == '"')
                        c = '_';
                // With several texture names the first is kept; the others only have to be well
                // formed.
                if (!material.HasTexture) {
                    material.Texture = file;
                    material.HasTexture = true;
                }
            } else if (!SkipObject()) {
                return false;
            }
        }
    }

    bool SkinWeights(Mesh& mesh)
    {
        Skin skin;
        if (!Head(nullptr))
            return false;
        if (!Is(Token::String) && !Is(Token::Name))
            return Fail("skin weights without the name of their frame");
        skin.Frame = CleanName(m_Tokens[m_At].text);
        ++m_At;
        uint32_t count = 0;
        if (!Count(count))
            return false;
        if (count > m_Tokens.size() - m_At)
            return Fail("skin weights longer than the file");
        skin.Vertices.resize(count);
        for (uint32_t& vertex : skin.Vertices) {
            if (!Count(vertex))
                return false;
            // Positions holds 3 numbers per vertex, so 24 numbers allow the vertices 0 to 7.
            if (vertex >= mesh.Positions.size() / 3)
                return Fail("skin weights of frame " + skin.Frame + " name a vertex past the end");
        }
        // As many weights as vertices, then the 16 numbers of the matrix. The skin joins the mesh
        // only after its closing brace has been seen.
        if (!Floats(skin.Weights, count) || !Floats(skin.Offset, 16) || !End())
            return false;
        mesh.Skins.push_back(std::move(skin));
        return true;
    }

    bool AnimationSet()
    {
        std::string name;
        if (!Head(&name))
            return false;
        // Gathers the animations so that the set is written in one piece at the end. A set left
        // without animations is written too, so the sets keep their number and order.
        std::string body;
        for (;;) {
            const Token* token = Peek();
            if (!token)
                return Fail("an animation set is not closed");
            if (token->kind == Token::Close) {
                ++m_At;
                break;
            }
            if (token->kind != Token::Name)
                return Fail("a data object was expected in an animation set");
            const bool isAnimation = token->text == "Animation";
            ++m_At;
            if (isAnimation ? !Animation(body) : !SkipObject())
                return false;
        }
        m_Out += "AnimationSet " + name + " {\n" + body + "}\n";
        return true;
    }

    bool Animation(std::string& body)
    {
        if (!Head(nullptr))
            return false;
        // The frame reference may stand before or after the keys; holding both back lets the
        // output put the reference first. Of several references the last one that has a name
        // counts.
        std::string frame;
        std::string keys;
        for (;;) {
            const Token* token = Peek();
            if (!token)
                return Fail("an animation is not closed");
            if (token->kind == Token::Close) {
                ++m_At;
                break;
            }
            if (token->kind == Token::Open) {
                ++m_At;
                while (Is(Token::Name) || Is(Token::Guid)) {
                    if (Is(Token::Name))
                        frame = CleanName(m_Tokens[m_At].text);
                    ++m_At;
                }
                if (!Is(Token::Close))
                    return Fail("an animation's frame reference is not closed");
                ++m_At;
                continue;
            }
            if (token->kind != Token::Name)
                return Fail("a data object was expected in an animation");
            const bool isKey = token->text == "AnimationKey";
            ++m_At;
            if (isKey ? !AnimationKey(keys) : !SkipObject())
                return false;
        }
        // An animation that names no frame or has no key moves nothing.
        if (!frame.empty() && !keys.empty())
            body += "Animation {\n{ " + frame + " }\n" + keys + "}\n";
        return true;
    }

    bool AnimationKey(std::string& keys)
    {
        uint32_t type = 0;
        uint32_t count = 0;
        if (!Head(nullptr) || !Count(type) || !Count(count))
            return false;
        if (type > 4)
            return Fail("an animation key of unknown type " + std::to_string(type));
        // Numbers per key: 4 for type 0, 3 for types 1 and 2, 16 for types 3 and 4, which is also
        // the room in value below.
        const uint32_t values = type == 0 ? 4 : (type <= 2 ? 3 : 16);
        if (count > m_Tokens.size() - m_At)
            return Fail("animation keys longer than the file");
        std::string text = "AnimationKey {\n" + std::to_string(type) + ";\n" + std::to_string(count) + ";\n";
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t time = 0;
            uint32_t size = 0;
            double value[16];
            if (!Count(time) || !Count(size))
                return false;
            // Floats reads as many numbers as the type calls for, so with another size the cursor
            // would end up in the middle of a key.
            if (size != values)
                return Fail("an animation key with " + std::to_string(size) + " values where " +
                            std::to_string(values) + " belong");
            if (!Floats(value, values))
                return false;
            // A key at time 5 with the values 1, 2 and 3 becomes "5;3;1.0,2.0,3.0;;,", and the
            // last key ends in ";;;" instead.
            text += std::to_string(time) + ";" + std::to_string(values) + ";";
            WriteList(text, value, values);
            text += k + 1 < count ? ";;,\n" : ";;;\n";
        }
        if (!End())
            return false;
        // A list without keys adds nothing, so Animation can tell from an empty string that there
        // is nothing to write.
        if (count > 0)
            keys += text + "}\n";
        return true;
    }

    void WriteNumber(double value) { WriteNumber(m_Out, value); }
    // The shortest text that reads back as the same float, always with a decimal point: Assimp's number
    // reader takes "1,0" for one number, 1.0.
    static void WriteNumber(std::string& out, double value)
    {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(value));
        // The point has to go in before an exponent: 1 is written "1.0", and 1e20 comes as "1e+20"
        // and is written "1.0e+20". Without an 'e', find returns the end and the last append adds
        // nothing.
        char* exponent = std::find(text, result.ptr, 'e');
        out.append(text, static_cast<size_t>(exponent - text));
        if (std::find(text, exponent, '.') == exponent)
            out += ".0";
        out.append(exponent, static_cast<size_t>(result.ptr - exponent));
    }

    // "a,b,c" (no closing mark).
    void WriteList(const double* values, size_t count) { WriteList(m_Out, values, count); }
    static void WriteList(std::string& out, const double* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                out += ',';
            WriteNumber(out, values[i]);
        }
    }

    // Items of width numbers each: "a;b;c;," per item, the last closed by ";;".
    void WriteItems(const std::vector<double>& values, size_t width)
    {
        // The points (1,2,3) and (4,5,6) give "1.0;2.0;3.0;," and "4.0;5.0;6.0;;". An empty list
        // writes nothing.
        const size_t items = values.size() / width;
        for (size_t i = 0; i < items; ++i) {
            for (size_t k = 0; k < width; ++k) {
                WriteNumber(values[i * width + k]);
                m_Out += ';';
            }
            m_Out += i + 1 < items ? ",\n" : ";\n";
        }
    }

    // count must be the number of true entries in kept, for it is written ahead of the faces and
    // decides which of them is the last. A triangle gives "3;0,1,2;,", or "3;0,1,2;;" at the end.
    void WriteFaces(const std::vector<std::vector<uint32_t>>& faces, const std::vector<bool>& kept, size_t count)
    {
        m_Out += std::to_string(count) + ";\n";
        size_t written = 0;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (!kept[f])
                continue;
            m_Out += std::to_string(faces[f].size()) + ";";
            for (size_t i = 0; i < faces[f].size(); ++i)
                m_Out += std::to_string(faces[f][i]) + (i + 1 < faces[f].size() ? "," : ";");
            m_Out += ++written < count ? ",\n" : ";\n";
        }
    }

    void WriteMaterial(const Material& material)
    {
        m_Out += "Material " + material.Name + " {\n";
        // The values go out in the order they were read, in groups of 4, 1, 3 and 3.
        const double* v = material.Values;
        WriteList(v, 4);
        m_Out += ";;\n";
        WriteNumber(v[4]);
        m_Out += ";\n";
        WriteList(v + 5, 3);
        m_Out += ";;\n";
        WriteList(v + 8, 3);
        m_Out += ";;\n";
        if (material.HasTexture)
            m_Out += "TextureFilename {\n\"" + material.Texture + "\";\n}\n";
        m_Out += "}\n";
    }

    bool WriteMesh(const Mesh& mesh)
    {
        // Points and lines are not drawn: only faces of three or more indices are kept.
        std::vector<bool> kept(mesh.Faces.size());
        // Faces of 3, 2 and 4 indices give kept true, false, true and a count of 2. Normal faces
        // and face materials go through the same flags, so they stay in step with the faces. All
        // vertices are kept, so the indices need no renumbering.
        size_t count = 0;
        for (size_t f = 0; f < mesh.Faces.size(); ++f) {
            kept[f] = mesh.Faces[f].size() >= 3;
            count += kept[f] ? 1 : 0;
        }
        m_Out += "Mesh " + mesh.Name + " {\n" + std::to_string(mesh.Positions.size() / 3) + ";\n";
        WriteItems(mesh.Positions, 3);
        WriteFaces(mesh.Faces, kept, count);
        if (mesh.HasNormals) {
            m_Out += "MeshNormals {\n" + std::to_string(mesh.Normals.size() / 3) + ";\n";
            WriteItems(mesh.Normals, 3);
            WriteFaces(mesh.NormalFaces, kept, count);
            m_Out += "}\n";
        }
        if (mesh.HasCoords) {
            m_Out += "MeshTextureCoords {\n" + std::to_string(mesh.Coords.size() / 2) + ";\n";
            WriteItems(mesh.Coords, 2);
            m_Out += "}\n";
        }
        if (mesh.HasMaterials) {
            m_Out +=
                "MeshMaterialList {\n" + std::to_string(mesh.Materials.size()) + ";\n" + std::to_string(count) + ";\n";
            // Counts kept faces only, so that the comma is left out after the last one written and
            // not after the last in the list.
            size_t written = 0;
            for (size_t f = 0; f < mesh.Faces.size(); ++f)
                if (kept[f])
                    m_Out += std::to_string(mesh.FaceMaterials[f]) + (++written < count ? "," : "");
            m_Out += ";;\n";
            for (const Material& material : mesh.Materials)
                WriteMaterial(material);
            m_Out += "}\n";
        }
        for (const Skin& skin : mesh.Skins) {
            m_Out += "SkinWeights {\n\"" + skin.Frame + "\";\n" + std::to_string(skin.Vertices.size()) + ";\n";
            for (size_t i = 0; i < skin.Vertices.size(); ++i)
                m_Out += std::to_string(skin.Vertices[i]) + (i + 1 < skin.Vertices.size() ? "," : ";\n");
            for (size_t i = 0; i < skin.Weights.size(); ++i) {
                WriteNumber(skin.Weights[i]);
                m_Out += i + 1 < skin.Weights.size() ? "," : ";\n";
            }
            WriteList(skin.Offset, 16);
            m_Out += ";;\n}\n";
        }
        m_Out += "}\n";
        // Always true, which lets callers chain it behind ReadMesh with &&.
        return true;
    }

    const Tokens& m_Tokens;
    std::string& m_Out;
    std::string& m_Error;
    // Index of the next token to read, at most m_Tokens.size().
    size_t m_At = 0;
    // Keyed by the cleaned name. File fills it while reading, so a reference finds the materials
    // that stand before it.
    std::map<std::string, Material> m_Globals;
};
} // namespace

bool XFileCheck::Rewrite(const void* data, size_t length, std::string& text, std::string& error)
{
    text.clear();
    error.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The header takes 16 bytes, with the format at 8 to 11 and the float size at 12 to 15, so
    // this length test covers the reads below.
    if (!bytes || length < 16 || std::memcmp(bytes, "xof ", 4) != 0) {
        error = "not a DirectX file (no \"xof\" header with a known format)";
        return false;
    }
    const std::string format(reinterpret_cast<const char*>(bytes) + 8, 4);
    const std::string floatSize(reinterpret_cast<const char*>(bytes) + 12, 4);
    const bool binary = format == "bin " || format == "bzip";
    const bool compressed = format == "tzip" || format == "bzip";
    if (!binary && !compressed && format != "txt ") {
        error = "not a DirectX file (no \"xof\" header with a known format)";
        return false;
    }
    // A text file has to name one of these sizes too, although only BinaryTokens makes use of it.
    if (floatSize != "0032" && floatSize != "0064") {
        error = "the header names float size " + floatSize + " (0032 or 0064 are known)";
        return false;
    }
    // Declared outside the if because body points into it until the tokens are made. Tokens copy
    // their text and need it no longer.
    std::string inflated;
    const unsigned char* body = bytes + 16;
    size_t size = length - 16;
    if (compressed) {
        if (!Inflate(body, size, inflated, error))
            return false;
        body = reinterpret_cast<const unsigned char*>(inflated.data());
        size = inflated.size();
    }
    Tokens tokens;
    const bool read = binary ? BinaryTokens(body, body + size, floatSize == "0032" ? 4 : 8, tokens, error)
                             : TextTokens(reinterpret_cast<const char*>(body),
                                          reinterpret_cast<const char*>(body) + size, tokens, error);
    if (!read)
        return false;
    Checker checker(tokens, text, error);
    // Checker writes while it reads, so a failure leaves part of a model in text; clearing it
    // gives the caller a whole result or none.
    if (!checker.File()) {
        text.clear();
        return false;
    }
    return true;
}
