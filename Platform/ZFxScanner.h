#pragma once
// ZFxScanner: finds, in the text of an effect file, what the stand-in effect offers: the top-level
// parameters (global variables that are not static, in declaration order, arrays and samplers included)
// and the techniques with their number of passes. Nothing is compiled.
//
// The scan skips comments, string literals and preprocessor lines (so both sides of an #if are seen),
// annotations (<...> after a name) and initialisers; functions and structs declare no parameters. A
// technique is "technique Name { pass ... { } ... }"; its passes are the "pass" blocks directly inside it.
// Unterminated comments or strings, unbalanced brackets and a technique without a body fail the scan.
#include "ZExport.h"

#include <cstddef>
#include <string>
#include <vector>

struct ZFxTechnique
{
    std::string Name;
    unsigned int Passes;
};

class ZAVEX_API ZFxScanner
{
public:
    // Scans length bytes of text (a zero byte ends it early). False with a reason in GetError on failure.
    bool Scan(const char* text, size_t length);

    const std::vector<std::string>& GetParameters() const { return m_Parameters; }
    const std::vector<ZFxTechnique>& GetTechniques() const { return m_Techniques; }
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
    bool ParseDeclaration(size_t& i);
    // From the opening bracket at i, moves i past its matching closing bracket.
    bool SkipBalanced(size_t& i);
    bool Fail(const std::string& reason, int line);

    std::vector<Token> m_Tokens;
    std::vector<std::string> m_Parameters;
    std::vector<ZFxTechnique> m_Techniques;
    std::string m_Error;
};
