#pragma once
// ZShader: one effect (class id 18). The shader keeps the effect text, has the render device create the
// effect, looks its six techniques ("Technique0" to "Technique5") and its 26 named parameters up once, and
// afterwards sets parameters by number. A technique or parameter the effect lacks has a null handle; setting
// a value through a null handle does nothing.
//
// Effect conventions (every effect file of the system follows them):
// - the shader named N is read from "N<v>.fx", v being the shader version that the render plug-in reports
//   (ZRenderDriver::ShaderVersion); only version "20" has shadow-filtering variants, "N20sf.fx", used while
//   shadow-map filtering is on;
// - an effect offers the techniques its users select and declares a parameter, by the exact name of
//   ZSHADERHANDLENAME, for each value it wants;
// - per-pass constants (sun colours, pass matrices, shadow map, fog of war, z bias, shadow offset) are set
//   only by the first drawer that uses a shader after the frame's first-render sweep
//   (ZTypedObjectManager<ZShader>::SetFirstRenderAll): a drawer that finds GetFirstRender true writes them
//   and then calls SetFirstRender(false); later drawers write only their per-object values.
//
// Exported with a fixed layout: the animated-mesh plug-in constructs shaders, fills them with LoadFromMemory
// and Upload, and derives from this class. Only the destructor overrides a ZObject operation. Main thread.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZClassIds.h"

#include <cstdint>

class ZFile;

// Effect parameters that the engine and the plug-ins set, by number; the names are ZSHADERHANDLENAME's.
enum ZSHADERHANDLE : int32_t
{
    ZSH_WORLDVIEWPROJECTION = 0, // matrix (64 bytes)
    ZSH_SHADOWVIEWPROJECTION,    // matrix
    ZSH_TEXTUREMATRIX,           // matrix
    ZSH_ALPHATEXTURE,            // texture
    ZSH_DIFFUSETEXTURE,          // texture
    ZSH_SHADOWTEXTURE,           // texture
    ZSH_CLOUDSTEXTURE,           // not set by the engine
    ZSH_FOGOFWAR,                // texture
    ZSH_LIGHTDIRECTION,          // three floats
    ZSH_SUNCOLOR,                // three floats
    ZSH_AMBIENT,                 // three floats
    ZSH_FOGSCALE,                // not set by the engine
    ZSH_ZBIAS,                   // four floats
    ZSH_CLOUDUVSHIFT,            // four floats
    ZSH_CLOUDSCALE,              // not set by the engine
    ZSH_DECALMATRIX,             // not set by the engine
    ZSH_DECALCOLOR,              // four floats
    ZSH_BURNEDTEXTURE,           // texture
    ZSH_BURNFACTOR,              // four floats
    ZSH_BLINKFACTOR,             // four floats
    ZSH_WORLDMATRIX,             // matrix
    ZSH_VIEWPROJECTION,          // not set by the engine
    ZSH_VIEWIT,                  // not set by the engine
    ZSH_WORLDMATRIXARRAY,        // matrix array (SetMatrixArray)
    ZSH_CURNUMBONES,             // 4-byte value
    ZSH_SHADOWOFFSET,            // four floats
    ZSH_COUNT                    // 26
};

// One row of the parameter-name table: row i has id i.
struct ZSHADERHANDLENAME
{
    int32_t Id;
    char Name[32];
};

// The 26 rows, in id order.
ZAVEX_API extern const ZSHADERHANDLENAME ZShaderHandleNames[ZSH_COUNT];

class ZAVEX_API ZShader : public ZObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_SHADER;
    static constexpr int TechniqueCount = 6;

    // Class id 18, no source, no effect, null handles, first render true.
    ZShader();
    // Copies the fields; the copy owns a copy of the source and, when the original has an effect, creates
    // its own from that source.
    ZShader(const ZShader& other);
    ZShader& operator=(const ZShader& other);
    using ZObject::operator=;

    // Frees the source, then gives the effect (also a null one) to the render device's ReleaseEffect.
    /* 0 */ ~ZShader() override;

    // Keeps a copy of length bytes of data as the source; returns 0 (E_FAIL for a negative length or null
    // data with a positive length).
    long LoadFromMemory(const void* data, int length);
    // Reads the whole file (opened for reading, then closed) as the source; returns 0, E_FAIL when the file
    // does not open.
    long LoadFromFile(ZFile* file);
    // Creates the effect from the source and looks the technique and parameter handles up; returns 0.
    long Upload();
    // Replaces the source and the effect with new text and looks the handles up again; returns 0.
    long Update(const char* source, long length);
    using ZObject::Update;

    // Nothing for a null handle; size 0 passes data as a native texture, any other size copies size bytes.
    void SetValue(ZSHADERHANDLE id, const void* data, int size);
    // Nothing for a null handle.
    void SetMatrixArray(ZSHADERHANDLE id, const void* matrices, int count);

    // The effect (an ID3DXEffect; borrowed).
    void* GetHandle() const { return m_Effect; }
    // Technique handle index (0 to 5); null for a missing technique or an index out of range.
    void* GetTechnique(unsigned long index) const;
    // Parameter handle id; null for a missing parameter or an id out of range.
    const char* GetShaderHandle(ZSHADERHANDLE id) const;
    void* GetSource() const { return m_Source; }
    long GetSourceLen() const { return m_SourceLength; }

    void SetFirstRender(bool firstRender) { m_FirstRender = firstRender; }
    bool GetFirstRender() const { return m_FirstRender; }

private:
    void LookUpHandles();
    void ReleaseEffect();
    void CopyFrom(const ZShader& other);

    void* m_Techniques[TechniqueCount];
    char* m_Source;
    long m_SourceLength;
    void* m_Effect;
    const char* m_Handles[ZSH_COUNT];
    bool m_FirstRender;
};
