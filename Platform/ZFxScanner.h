#pragma once
// ZFxScanner: finds, in the text of an effect file, what the stand-in effect offers: the top-level
// parameters (global variables that are not static, in declaration order, arrays and samplers included)
// and the techniques with their number of passes. Nothing is compiled.
//
// The scan skips comments, string literals and preprocessor lines (so both sides of an #if are seen),
// annotations (<...> after a name) and initialisers; functions and structs declare no parameters. A
// technique is "technique Name { pass ... { } ... }"; its passes are the "pass" blocks directly inside it.
// Unterminated comments or strings, unbalanced brackets and a technique without a body fail the scan.
//
// What a pass sets is kept too: each "State = value;" inside a pass (the value as its tokens joined by
// spaces), with the vertex and pixel programs it compiles taken by function name from
// "VertexShader = compile vs_2_0 Name();". A "sampler S = sampler_state { Texture = <T>; ... }" gives a
// sampler with its texture parameter and states. OpenGL programs are block comments that start with
// "/*GLSL vertex Name", "/*GLSL fragment Name" or "/*GLSL common" (text shared by every program of the
// effect); their body runs to the closing "*/" (see Data/Shaders/README.md).
#include "ZExport.h"

#include <cstddef>
#include <string>
#include <vector>

struct ZFxState
{
    std::string Name;
    std::string Value;
};

struct ZFxPass
{
    std::string Name;
    std::string VertexProgram; // function name, empty when the pass names none
    std::string PixelProgram;
    std::vector<ZFxState> States; // the other assignments, in order
};

struct ZFxTechnique
{
    std::string Name;
    unsigned int Passes;
    std::vector<ZFxPass> PassList;
};

struct ZFxSampler
{
    std::string Name;
    std::string Texture; // the texture parameter named by Texture = <...>
    std::vector<ZFxState> States;
};

enum class ZFxGlslKind
{
    Common,
    Vertex,
    Fragment,
};

struct ZFxGlsl
{
    ZFxGlslKind Kind;
    std::string Name; // empty for common text
    std::string Source;
};

class ZAVEX_API ZFxScanner
{
public:
    // Scans length bytes of text (a zero byte ends it early). False with a reason in GetError on failure.
    bool Scan(const char* text, size_t length);

    const std::vector<std::string>& GetParameters() const { return m_Parameters; }
    const std::vector<ZFxTechnique>& GetTechniques() const { return m_Techniques; }
    const std::vector<ZFxSampler>& GetSamplers() const { return m_Samplers; }
    const std::vector<ZFxGlsl>& GetGlsl() const { return m_Glsl; }
    const std::string& GetError() const { return m_Error; }

private:
    struct Token
    {
        std::string Text;
        bool Identifier;
        int Line;
    };

    bool Tokenize(const char* text, size_t length);
    bool ParseTechnique(size_t& i);
    // The "Name = value;" statements of the block whose opening bracket is at i (nested blocks skipped).
    std::vector<ZFxState> ReadAssignments(size_t open, size_t close) const;
    void FindSamplers();
    // A block comment's text; keeps it when it is an OpenGL program.
    void KeepGlsl(const std::string& comment);
    bool ParseDeclaration(size_t& i);
    // From the opening bracket at i, moves i past its matching closing bracket.
    bool SkipBalanced(size_t& i);
    bool Fail(const std::string& reason, int line);

    std::vector<Token> m_Tokens;
    std::vector<std::string> m_Parameters;
    std::vector<ZFxTechnique> m_Techniques;
    std::vector<ZFxSampler> m_Samplers;
    std::vector<ZFxGlsl> m_Glsl;
    std::string m_Error;
};
