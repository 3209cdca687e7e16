/*
 * Turns effect text into an object that stores parameter values and textures by name and applies
 * the render states of technique passes to the device. D3DXCreateEffectFromFileA loads the text
 * and passes it to D3DXCreateEffect, which calls ID3DXEffect::Create to scan it. A caller then
 * goes through Begin, BeginPass, EndPass and End: BeginPass saves and changes device states, End
 * restores them. m_Guard covers the values, textures, pass state and call log, while a
 * process-wide pointer names the effect that last opened a pass.
 */
#include "ID3DXEffect.h"

#include "ID3DXBuffer.h"
#include "IDirect3DBaseTexture9.h"
#include "IDirect3DDevice9.h"
#include "ZFileIO.h"
#include "ZFxScanner.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// At 16777216 bytes the limit also lets the file length be narrowed to UINT without loss.
constexpr int64_t MaxEffectFileSize = 16 * 1024 * 1024;

// Overwrites *errors without releasing what it held, so the creation functions set it to null
// first. The caller owns the new buffer.
void SetErrors(ID3DXBuffer** errors, const std::string& text)
{
    if (errors)
        *errors = ID3DXBuffer::CreateText(text.c_str());
}
} // namespace

// ---- ID3DXBuffer ------------------------------------------------------------------------------------------

ID3DXBuffer::ID3DXBuffer(std::unique_ptr<unsigned char[]> data, size_t size)
    : m_Data(std::move(data))
    , m_Size(size)
{}

ID3DXBuffer::~ID3DXBuffer() = default;

ID3DXBuffer* ID3DXBuffer::Create(const void* data, size_t size)
{
    // A zero size still allocates one byte, so the buffer pointer is non-null while the reported
    // size stays 0.
    std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[size ? size : 1]);
    if (!copy)
        return nullptr;
    if (data && size)
        std::memcpy(copy.get(), data, size);
    // If the object cannot be allocated, the unique_ptr still frees the bytes and the caller gets
    // null.
    return new (std::nothrow) ID3DXBuffer(std::move(copy), size);
}

// The stored size counts the terminator: "abc" takes 4 bytes, and null is treated as empty text
// and takes 1.
ID3DXBuffer* ID3DXBuffer::CreateText(const char* text)
{
    if (!text)
        text = "";
    return Create(text, std::strlen(text) + 1);
}

// ---- ID3DXEffect ------------------------------------------------------------------------------------------

namespace {
// Shared by all effects. BeginPass overwrites it; an effect clears it only while it still points
// to that effect.
std::atomic<ID3DXEffect*> ActivePassEffect{nullptr};
// Counting starts at 1, so the first effect does not get serial 0.
std::atomic<uint64_t> NextSerial{1};
} // namespace

ID3DXEffect::~ID3DXEffect()
{
    // compare_exchange_strong needs a modifiable variable, which it overwrites on a mismatch, so
    // this is copied first. If another effect is active, its entry is left alone.
    ID3DXEffect* self = this;
    ActivePassEffect.compare_exchange_strong(self, nullptr);
    // Gives back the references SetTexture took. An entry can be null when a parameter's texture
    // was unset.
    for (auto& entry : m_Textures) {
        if (entry.second)
            entry.second->Release();
    }
}

// Everything that can be refused is checked before the object is made, and *effect is set only
// once it is filled in. The error text is optional.
long ID3DXEffect::Create(IDirect3DDevice9* device, const void* source, UINT length, ID3DXEffect** effect,
                         std::string* errors)
{
    if (!effect)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    if (!device || !source) {
        if (errors)
            *errors = "no device or no effect text";
        return D3DERR_INVALIDCALL;
    }
    ZFxScanner scanner;
    if (!scanner.Scan(static_cast<const char*>(source), length)) {
        if (errors)
            *errors = scanner.GetError();
        return E_FAIL;
    }
    // Guarantees at least one technique. GetCurrentTechnique, Begin and the pass methods index
    // m_Techniques without a check of their own and rely on this.
    if (scanner.GetTechniques().empty()) {
        if (errors)
            *errors = "effect has no technique";
        return E_FAIL;
    }
    ID3DXEffect* made = new (std::nothrow) ID3DXEffect();
    if (!made)
        return E_OUTOFMEMORY;
    // The parameter and technique lists are filled only here. Handles are pointers into their name
    // strings, so changing either list later could leave callers with dangling handles.
    made->m_Parameters = scanner.GetParameters();
    for (const ZFxTechnique& technique : scanner.GetTechniques())
        made->m_Techniques.push_back(Technique{technique.Name, technique.Passes, technique.PassList});
    made->m_Samplers = scanner.GetSamplers();
    made->m_Glsl = scanner.GetGlsl();
    made->m_Device = device;
    made->m_Serial = NextSerial.fetch_add(1);
    *effect = made;
    return D3D_OK;
}

// Accepts either a handle given out by this effect or a plain name, and returns the index or -1.
// It takes no lock, so methods already holding m_Guard can call it.
int ID3DXEffect::FindParameter(D3DXHANDLE handle) const
{
    if (!handle)
        return -1;
    for (size_t i = 0; i < m_Parameters.size(); ++i) {
        // The address test settles a handle without comparing text; the second test matches a name
        // from elsewhere, case-sensitively.
        if (handle == m_Parameters[i].c_str() || m_Parameters[i] == handle)
            return static_cast<int>(i);
    }
    return -1;
}

// Same lookup as FindParameter, over technique names.
int ID3DXEffect::FindTechnique(D3DXHANDLE handle) const
{
    if (!handle)
        return -1;
    for (size_t i = 0; i < m_Techniques.size(); ++i) {
        if (handle == m_Techniques[i].Name.c_str() || m_Techniques[i].Name == handle)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {
// One switch for all effects, on by default.
std::atomic<bool> s_callRecording{true};
}

void ID3DXEffect::SetCallRecording(bool enabled)
{
    // Relaxed order is enough because the flag publishes no other data; a call running at the same
    // moment may still see the old value.
    s_callRecording.store(enabled, std::memory_order_relaxed);
}

// Appends a call to the log and returns result unchanged, so callers can log and return in one
// statement. m_Guard must be held, as m_Calls is modified here. Failed calls are logged too, with
// their error code.
long ID3DXEffect::Record(ZD3DXEffectCallKind kind, const std::string& name, uint32_t index, const void* data,
                         size_t size, const void* object, long result)
{
    if (!s_callRecording.load(std::memory_order_relaxed))
        return result;
    // The data bytes are copied, so the entry outlives the caller's buffer. The object is kept
    // only as an address, with no reference taken.
    ZD3DXEffectCall call{kind, name, index, {}, object, result};
    if (data && size)
        call.Data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    m_Calls.push_back(std::move(call));
    return result;
}

D3DXHANDLE ID3DXEffect::GetParameterByName(D3DXHANDLE parent, const char* name) const
{
    // Members of structured parameters are not tracked.
    if (parent)
        return nullptr;
    // The returned handle points into m_Parameters and is valid only as long as the effect lives.
    const int index = FindParameter(name);
    return index < 0 ? nullptr : m_Parameters[index].c_str();
}

D3DXHANDLE ID3DXEffect::GetTechniqueByName(const char* name) const
{
    const int index = FindTechnique(name);
    return index < 0 ? nullptr : m_Techniques[index].Name.c_str();
}

D3DXHANDLE ID3DXEffect::GetTechnique(UINT index) const
{
    return index < m_Techniques.size() ? m_Techniques[index].Name.c_str() : nullptr;
}

D3DXHANDLE ID3DXEffect::GetCurrentTechnique() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_Techniques[m_CurrentTechnique].Name.c_str();
}

// An unknown or null technique leaves the current one selected; the refused name is still logged.
long ID3DXEffect::SetTechnique(D3DXHANDLE technique)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const int index = FindTechnique(technique);
    const std::string name = technique ? technique : "";
    if (index < 0)
        return Record(ZD3DXEffectCallKind::SetTechnique, name, 0, nullptr, 0, nullptr, D3DERR_INVALIDCALL);
    m_CurrentTechnique = index;
    return Record(ZD3DXEffectCallKind::SetTechnique, name, static_cast<uint32_t>(index), nullptr, 0, nullptr, D3D_OK);
}

long ID3DXEffect::Begin(UINT* passes, DWORD /*flags*/)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const Technique& technique = m_Techniques[m_CurrentTechnique];
    // A second Begin without End is refused, which keeps the states saved for the first one
    // intact.
    if (!passes || m_Begun)
        return Record(ZD3DXEffectCallKind::Begin, technique.Name, 0, nullptr, 0, nullptr, D3DERR_INVALIDCALL);
    m_Begun = true;
    // No pass is open yet; -1 marks that here and in EndPass and CommitChanges.
    m_OpenPass = -1;
    *passes = technique.Passes;
    return Record(ZD3DXEffectCallKind::Begin, technique.Name, technique.Passes, nullptr, 0, nullptr, D3D_OK);
}

// Needs a preceding Begin and a pass index below the technique's count. Opening a pass applies its
// states to the device, but closing it does not undo them; that waits for End.
long ID3DXEffect::BeginPass(UINT pass)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const Technique& technique = m_Techniques[m_CurrentTechnique];
    if (!m_Begun || pass >= technique.Passes)
        return Record(ZD3DXEffectCallKind::BeginPass, technique.Name, pass, nullptr, 0, nullptr, D3DERR_INVALIDCALL);
    m_OpenPass = static_cast<int>(pass);
    // A pass with no entry in PassList still opens, just without state changes.
    if (pass < technique.PassList.size()) {
        for (const ZFxState& state : technique.PassList[pass].States) {
            D3DRENDERSTATETYPE type{};
            DWORD value = 0;
            // States whose name or value TranslateState does not know are skipped, and the pass
            // carries on.
            if (!TranslateState(state, type, value))
                continue;
            // Only the value from before the first change is kept. If ZEnable was 1, pass 0 sets
            // it to 0 and pass 1 sets it again, the saved entry stays 1, and End restores that
            // rather than pass 0's value.
            bool saved = false;
            for (const auto& entry : m_SavedStates)
                saved = saved || entry.first == type;
            DWORD old = 0;
            if (!saved && SUCCEEDED(m_Device->GetRenderState(type, &old)))
                m_SavedStates.emplace_back(type, old);
            m_Device->SetRenderState(type, value);
        }
    }
    ActivePassEffect.store(this);
    return Record(ZD3DXEffectCallKind::BeginPass, technique.Name, pass, nullptr, 0, nullptr, D3D_OK);
}

// Closes the pass and gives up the active-effect slot. Device states stay as the pass set them, so
// the next pass starts from them.
long ID3DXEffect::EndPass()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const std::string& name = m_Techniques[m_CurrentTechnique].Name;
    if (m_OpenPass < 0)
        return Record(ZD3DXEffectCallKind::EndPass, name, 0, nullptr, 0, nullptr, D3DERR_INVALIDCALL);
    const uint32_t pass = static_cast<uint32_t>(m_OpenPass);
    m_OpenPass = -1;
    ID3DXEffect* self = this;
    ActivePassEffect.compare_exchange_strong(self, nullptr);
    return Record(ZD3DXEffectCallKind::EndPass, name, pass, nullptr, 0, nullptr, D3D_OK);
}

// Also closes a pass that is still open, so m_OpenPass and the active-effect slot are reset here
// as well.
long ID3DXEffect::End()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const std::string& name = m_Techniques[m_CurrentTechnique].Name;
    if (!m_Begun)
        return Record(ZD3DXEffectCallKind::End, name, 0, nullptr, 0, nullptr, D3DERR_INVALIDCALL);
    m_Begun = false;
    m_OpenPass = -1;
    ID3DXEffect* self = this;
    ActivePassEffect.compare_exchange_strong(self, nullptr);
    for (auto it = m_SavedStates.rbegin(); it != m_SavedStates.rend(); ++it)
        m_Device->SetRenderState(it->first, it->second);
    // Must be emptied, or the next Begin would find these types already saved and later restore
    // outdated values.
    m_SavedStates.clear();
    return Record(ZD3DXEffectCallKind::End, name, 0, nullptr, 0, nullptr, D3D_OK);
}

// Sends nothing to the device; it logs the call and succeeds only while a pass is open.
long ID3DXEffect::CommitChanges()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return Record(ZD3DXEffectCallKind::CommitChanges, std::string(), 0, nullptr, 0, nullptr,
                  m_OpenPass >= 0 ? D3D_OK : D3DERR_INVALIDCALL);
}

// Common path of the value setters. An unknown parameter, null data or zero size is refused and
// leaves the stored value untouched. index goes only into the log.
long ID3DXEffect::StoreValue(ZD3DXEffectCallKind kind, D3DXHANDLE parameter, const void* data, size_t size,
                             uint32_t index)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const int found = FindParameter(parameter);
    const std::string name = parameter ? parameter : "";
    if (found < 0 || !data || size == 0)
        return Record(kind, name, index, nullptr, 0, nullptr, D3DERR_INVALIDCALL);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The new bytes replace the old value whole, size included: SetFloat followed by SetVector on
    // one parameter leaves 16 bytes, not 4.
    m_Values[m_Parameters[found]].assign(bytes, bytes + size);
    return Record(kind, m_Parameters[found], index, data, size, nullptr, D3D_OK);
}

long ID3DXEffect::SetValue(D3DXHANDLE parameter, const void* data, UINT bytes)
{
    return StoreValue(ZD3DXEffectCallKind::SetValue, parameter, data, bytes, 0);
}

long ID3DXEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    return StoreValue(ZD3DXEffectCallKind::SetMatrix, parameter, matrix, sizeof(D3DXMATRIX), 1);
}

long ID3DXEffect::SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count)
{
    // Three matrices are stored as 192 bytes in a row. A count of 0 gives size 0, which StoreValue
    // refuses.
    return StoreValue(ZD3DXEffectCallKind::SetMatrixArray, parameter, matrices,
                      static_cast<size_t>(count) * sizeof(D3DXMATRIX), count);
}

long ID3DXEffect::SetFloat(D3DXHANDLE parameter, float value)
{
    return StoreValue(ZD3DXEffectCallKind::SetFloat, parameter, &value, sizeof(value), 0);
}

long ID3DXEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector)
{
    return StoreValue(ZD3DXEffectCallKind::SetVector, parameter, vector, sizeof(D3DXVECTOR4), 0);
}

long ID3DXEffect::SetInt(D3DXHANDLE parameter, int value)
{
    return StoreValue(ZD3DXEffectCallKind::SetInt, parameter, &value, sizeof(value), 0);
}

// The effect holds one reference for each texture it stores; passing null unbinds the parameter.
long ID3DXEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const int found = FindParameter(parameter);
    if (found < 0)
        return Record(ZD3DXEffectCallKind::SetTexture, parameter ? parameter : "", 0, nullptr, 0, texture,
                      D3DERR_INVALIDCALL);
    IDirect3DBaseTexture9*& slot = m_Textures[m_Parameters[found]];
    // The new reference is taken before the old one is dropped. If the same texture is set again
    // and the effect held its last reference, the reverse order would destroy it.
    if (texture)
        texture->AddRef();
    if (slot)
        slot->Release();
    slot = texture;
    return Record(ZD3DXEffectCallKind::SetTexture, m_Parameters[found], 0, nullptr, 0, texture, D3D_OK);
}

long ID3DXEffect::GetValue(D3DXHANDLE parameter, void* data, UINT bytes) const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const int found = FindParameter(parameter);
    if (found < 0 || !data)
        return D3DERR_INVALIDCALL;
    const auto value = m_Values.find(m_Parameters[found]);
    // A known parameter that was never given a value fails too. Textures live in m_Textures and
    // are not found here.
    if (value == m_Values.end())
        return D3DERR_INVALIDCALL;
    // Copies the smaller of the two sizes: asking for 64 bytes of a 16-byte vector writes 16 and
    // leaves the other 48 as they were, still returning D3D_OK.
    std::memcpy(data, value->second.data(), std::min<size_t>(bytes, value->second.size()));
    return D3D_OK;
}

long ID3DXEffect::OnLostDevice()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    // Only logged; stored values, textures and any open pass are kept.
    return Record(ZD3DXEffectCallKind::OnLostDevice, std::string(), 0, nullptr, 0, nullptr, D3D_OK);
}

long ID3DXEffect::OnResetDevice()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return Record(ZD3DXEffectCallKind::OnResetDevice, std::string(), 0, nullptr, 0, nullptr, D3D_OK);
}

std::vector<std::string> ID3DXEffect::GetParameterNames() const
{
    // No lock is needed, as the list does not change after creation.
    return m_Parameters;
}

std::vector<std::string> ID3DXEffect::GetTechniqueNames() const
{
    std::vector<std::string> names;
    for (const Technique& technique : m_Techniques)
        names.push_back(technique.Name);
    return names;
}

int ID3DXEffect::GetPassCount(D3DXHANDLE technique) const
{
    const int index = FindTechnique(technique);
    // -1 tells an unknown technique apart from one with no passes.
    return index < 0 ? -1 : static_cast<int>(m_Techniques[index].Passes);
}

// Returns a copy. An empty result means either an unknown parameter or one without a value.
std::vector<uint8_t> ID3DXEffect::GetRecordedValue(const char* parameter) const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const int found = FindParameter(parameter);
    if (found < 0)
        return {};
    const auto value = m_Values.find(m_Parameters[found]);
    return value == m_Values.end() ? std::vector<uint8_t>() : value->second;
}

IDirect3DBaseTexture9* ID3DXEffect::GetRecordedTexture(const char* parameter) const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const int found = FindParameter(parameter);
    if (found < 0)
        return nullptr;
    // No reference is added for the caller, so the pointer is only sure to last while the effect
    // keeps this texture bound.
    const auto texture = m_Textures.find(m_Parameters[found]);
    return texture == m_Textures.end() ? nullptr : texture->second;
}

std::vector<ZD3DXEffectCall> ID3DXEffect::GetCalls() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    // The log is copied under the lock, so the caller can walk it while other threads go on
    // recording.
    return m_Calls;
}

bool ID3DXEffect::IsBegun() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_Begun;
}

int ID3DXEffect::GetOpenPass() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_OpenPass;
}

// ---- Creation ---------------------------------------------------------------------------------------------

long D3DXCreateEffect(IDirect3DDevice9* device, const void* source, UINT length, const D3DXMACRO* /*defines*/,
                      ID3DXInclude* /*include*/, DWORD /*flags*/, ID3DXEffectPool* /*pool*/, ID3DXEffect** effect,
                      ID3DXBuffer** errors)
{
    if (errors)
        *errors = nullptr;
    // Some failures, such as a null effect pointer, set no reason; the error buffer then holds
    // just an empty text.
    std::string reason;
    const long result = ID3DXEffect::Create(device, source, length, effect, &reason);
    if (FAILED(result))
        SetErrors(errors, reason);
    return result;
}

long D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file, const D3DXMACRO* defines,
                               ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                               ID3DXBuffer** errors)
{
    if (errors)
        *errors = nullptr;
    if (effect)
        *effect = nullptr;
    if (!file || !effect)
        return D3DERR_INVALIDCALL;
    const int64_t length = ZPlatformFileLength(file);
    // An empty file passes this test and is left for the scan to judge.
    if (length < 0 || length > MaxEffectFileSize) {
        SetErrors(errors, std::string(length < 0 ? "cannot open effect file " : "effect file too large: ") + file);
        return E_FAIL;
    }
    // The extra zero byte keeps the buffer non-empty even for an empty file, so the source pointer
    // is not null. It is not counted in the length passed on.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (ZPlatformReadFile(file, text.data(), static_cast<uint64_t>(length)) != length) {
        SetErrors(errors, std::string("cannot read effect file ") + file);
        return E_FAIL;
    }
    return D3DXCreateEffect(device, text.data(), static_cast<UINT>(length), defines, include, flags, pool, effect,
                            errors);
}

const ZFxPass* ID3DXEffect::GetPassDesc(UINT pass) const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const Technique& technique = m_Techniques[m_CurrentTechnique];
    // Points into the current technique's own list, so the result must not be used after the
    // effect is gone.
    return pass < technique.PassList.size() ? &technique.PassList[pass] : nullptr;
}

ID3DXEffect* ID3DXEffect::GetActivePassEffect()
{
    return ActivePassEffect.load();
}

// Turns a state's name and value text into device numbers, matching names case-sensitively. On
// false the outputs must not be used, since type may already be set when the value turns out to be
// unknown.
bool ID3DXEffect::TranslateState(const ZFxState& state, D3DRENDERSTATETYPE& type, DWORD& value)
{
    struct Name
    {
        const char* Text;
        DWORD Value;
    };
    static const std::pair<const char*, D3DRENDERSTATETYPE> States[] = {
        {"ZEnable", D3DRS_ZENABLE},
        {"ZWriteEnable", D3DRS_ZWRITEENABLE},
        {"ZFunc", D3DRS_ZFUNC},
        {"FillMode", D3DRS_FILLMODE},
        {"CullMode", D3DRS_CULLMODE},
        {"AlphaTestEnable", D3DRS_ALPHATESTENABLE},
        {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE},
        {"BlendOp", D3DRS_BLENDOP},
        {"SrcBlend", D3DRS_SRCBLEND},
        {"DestBlend", D3DRS_DESTBLEND},
        {"Lighting", D3DRS_LIGHTING},
        {"AlphaRef", D3DRS_ALPHAREF},
        {"AlphaFunc", D3DRS_ALPHAFUNC},
    };
    // One table serves all state kinds, which works because no text appears twice with different
    // meanings.
    static const Name Values[] = {
        {"true", 1},
        {"false", 0},
        {"TRUE", 1},
        {"FALSE", 0},
        {"Never", D3DCMP_NEVER},
        {"Less", D3DCMP_LESS},
        {"Equal", D3DCMP_EQUAL},
        {"LessEqual", D3DCMP_LESSEQUAL},
        {"Greater", D3DCMP_GREATER},
        {"NotEqual", D3DCMP_NOTEQUAL},
        {"GreaterEqual", D3DCMP_GREATEREQUAL},
        {"Always", D3DCMP_ALWAYS},
        {"None", D3DCULL_NONE},
        {"CW", D3DCULL_CW},
        {"CCW", D3DCULL_CCW},
        {"Point", D3DFILL_POINT},
        {"Wireframe", D3DFILL_WIREFRAME},
        {"Solid", D3DFILL_SOLID},
        {"Add", D3DBLENDOP_ADD},
        {"Zero", D3DBLEND_ZERO},
        {"One", D3DBLEND_ONE},
        {"SrcAlpha", D3DBLEND_SRCALPHA},
        {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
        {"SrcColor", D3DBLEND_SRCCOLOR},
        {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
        {"DestAlpha", D3DBLEND_DESTALPHA},
        {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
        {"DestColor", D3DBLEND_DESTCOLOR},
        {"InvDestColor", D3DBLEND_INVDESTCOLOR},
    };
    bool known = false;
    for (const auto& entry : States) {
        if (state.Name == entry.first) {
            type = entry.second;
            known = true;
        }
    }
    if (!known)
        return false;
    // Value names are those of the state kinds above; a number stands as it is.
    for (const Name& entry : Values) {
        if (state.Value == entry.Text) {
            value = entry.Value;
            return true;
        }
    }
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: "0x10" gives 16, "010" gives 8 and "10" gives
    // 10.
    const unsigned long number = std::strtoul(state.Value.c_str(), &end, 0);
    // Trailing characters such as in "12abc" are refused. Empty text needs its own test because
    // strtoul stops at the terminator there and would pass as 0.
    if (state.Value.empty() || *end != '\0')
        return false;
    value = static_cast<DWORD>(number);
    return true;
}
