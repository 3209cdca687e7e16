#pragma once
// ID3DXEffect: the D3DX effect stand-in. Its techniques (with their pass counts) and parameters are found
// by scanning the effect text (ZFxScanner); nothing is compiled or run. Every call is recorded, and the
// values set are kept by parameter name, so tests and a later rasteriser can read them back.
//
// Handles (D3DXHANDLE) are names: a handle returned by a lookup points at the effect's own copy of the
// name, and a plain name text works wherever a handle is taken. A lookup of a missing name gives a null
// handle; setting or selecting through a null or unknown handle fails with D3DERR_INVALIDCALL and changes
// nothing. Values are stored as the bytes given, whatever the parameter's declared type.
//
// Passes: Begin reports the current technique's pass count (the first technique until one is chosen);
// BeginPass while a pass is open ends that pass first (callers written against the older single "pass"
// call never end one); End ends any open pass. Textures set on the effect are held with a reference until
// replaced or until the effect goes.
//
// Pass states: BeginPass sets the render states the pass assigns (AlphaBlendEnable, SrcBlend, ZWriteEnable,
// ...) on the effect's device; the first time Begin..End touches a state its old value is saved, and End
// puts the saved values back. The effect whose pass is open is published (GetActivePassEffect) so a device
// that runs programs can draw with the pass's OpenGL programs (GetPassDesc, GetGlsl) and the values set.
#include "D3D9Types.h"
#include "D3DX9Math.h"
#include "ZD3DResource.h"
#include "ZExport.h"
#include "ZFxScanner.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using D3DXHANDLE = const char*;

struct D3DXMACRO
{
    const char* Name;
    const char* Definition;
};
class ID3DXBuffer;
class ID3DXEffectPool;
class ID3DXInclude;
class IDirect3DBaseTexture9;
class IDirect3DDevice9;

enum class ZD3DXEffectCallKind : uint32_t
{
    SetTechnique, // Name: technique
    Begin,        // Index: passes reported
    BeginPass,    // Index: pass
    EndPass,
    End,
    CommitChanges,
    SetValue,       // Name, Data
    SetMatrix,      // Name, Data (64 bytes)
    SetMatrixArray, // Name, Data, Index: count
    SetTexture,     // Name, Object
    SetFloat,       // Name, Data
    SetVector,      // Name, Data
    SetInt,         // Name, Data
    OnLostDevice,
    OnResetDevice,
};

struct ZD3DXEffectCall
{
    ZD3DXEffectCallKind Kind;
    std::string Name;
    uint32_t Index;
    std::vector<uint8_t> Data;
    const void* Object;
    long Result;
};

class ZAVEX_API ID3DXEffect : public ZD3DResource
{
public:
    // Scans the text and makes an effect; the caller owns the reference. D3DERR_INVALIDCALL for null
    // arguments; E_FAIL, with the reason in errors when given, for text that does not scan or that has
    // no technique.
    static long Create(IDirect3DDevice9* device, const void* source, UINT length, ID3DXEffect** effect,
                       std::string* errors);

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) const;
    D3DXHANDLE GetTechniqueByName(const char* name) const;
    D3DXHANDLE GetTechnique(UINT index) const;
    D3DXHANDLE GetCurrentTechnique() const;
    long SetTechnique(D3DXHANDLE technique);

    long Begin(UINT* passes, DWORD flags);
    long BeginPass(UINT pass);
    long EndPass();
    long End();
    long CommitChanges();

    long SetValue(D3DXHANDLE parameter, const void* data, UINT bytes);
    long SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
    long SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count);
    long SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture);
    long SetFloat(D3DXHANDLE parameter, float value);
    long SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector);
    long SetInt(D3DXHANDLE parameter, int value);
    // Copies at most bytes bytes of the value last set; D3DERR_INVALIDCALL when none was set.
    long GetValue(D3DXHANDLE parameter, void* data, UINT bytes) const;

    long OnLostDevice();
    long OnResetDevice();

    // Stand-in views.
    std::vector<std::string> GetParameterNames() const;
    std::vector<std::string> GetTechniqueNames() const;
    // Passes of a technique; -1 when there is none of that name.
    int GetPassCount(D3DXHANDLE technique) const;
    // The value bytes last set on a parameter (empty when none), and its texture (null when none).
    std::vector<uint8_t> GetRecordedValue(const char* parameter) const;
    IDirect3DBaseTexture9* GetRecordedTexture(const char* parameter) const;
    std::vector<ZD3DXEffectCall> GetCalls() const;
    // Whether effects keep their call list (on by default, for tests). A long headless run turns it off so
    // the lists do not grow every frame; the last values and textures set are kept either way.
    static void SetCallRecording(bool enabled);
    bool IsBegun() const;
    // The open pass, or -1.
    int GetOpenPass() const;

    // What the effect text gives a program-running device. The pass description of the current technique
    // (null for a bad pass), the samplers and the OpenGL program texts; fixed at creation.
    const ZFxPass* GetPassDesc(UINT pass) const;
    const std::vector<ZFxSampler>& GetSamplers() const { return m_Samplers; }
    const std::vector<ZFxGlsl>& GetGlsl() const { return m_Glsl; }
    // A number no other effect of this process has, for caches keyed by effect.
    uint64_t GetSerial() const { return m_Serial; }
    // The effect whose pass was opened last and is still open, or null. Borrowed.
    static ID3DXEffect* GetActivePassEffect();
    // Render-state values of a pass state ("AlphaBlendEnable", "true"); false for a state the stand-in
    // device does not have or a value it cannot read.
    static bool TranslateState(const ZFxState& state, D3DRENDERSTATETYPE& type, DWORD& value);

private:
    struct Technique
    {
        std::string Name;
        UINT Passes;
        std::vector<ZFxPass> PassList;
    };

    ID3DXEffect() = default;
    ~ID3DXEffect() override;

    // Index of the named parameter or technique (by handle identity or by text), or -1.
    int FindParameter(D3DXHANDLE handle) const;
    int FindTechnique(D3DXHANDLE handle) const;
    long Record(ZD3DXEffectCallKind kind, const std::string& name, uint32_t index, const void* data, size_t size,
                const void* object, long result);
    long StoreValue(ZD3DXEffectCallKind kind, D3DXHANDLE parameter, const void* data, size_t size, uint32_t index);

    // Fixed at creation, so the names' storage (the handles) never moves.
    std::vector<std::string> m_Parameters;
    std::vector<Technique> m_Techniques;
    std::vector<ZFxSampler> m_Samplers;
    std::vector<ZFxGlsl> m_Glsl;
    IDirect3DDevice9* m_Device = nullptr; // borrowed: the device outlives its effects
    uint64_t m_Serial = 0;
    // States saved since Begin, to be put back at End.
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> m_SavedStates;

    mutable std::mutex m_Guard;
    int m_CurrentTechnique = 0;
    bool m_Begun = false;
    int m_OpenPass = -1;
    std::map<std::string, std::vector<uint8_t>> m_Values;
    std::map<std::string, IDirect3DBaseTexture9*> m_Textures;
    std::vector<ZD3DXEffectCall> m_Calls;
};

// Effect creation in the D3DX manner. Macros, include handlers, flags and pools are not supported and
// are ignored. On failure *errors (when errors is not null) receives the reason as text; on success it
// is null. The file is read through the engine's path boundary ('\' separators, case-blind names).
ZAVEX_API long D3DXCreateEffect(IDirect3DDevice9* device, const void* source, UINT length, const D3DXMACRO* defines,
                                ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                ID3DXBuffer** errors);
ZAVEX_API long D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file, const D3DXMACRO* defines,
                                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool,
                                         ID3DXEffect** effect, ID3DXBuffer** errors);
