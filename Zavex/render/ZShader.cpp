/*
 * Keeps a Direct3D effect together with the text it was made from, and resolves technique and
 * parameter names to handles at upload, so that setting a value needs only an array lookup. Text
 * arrives through LoadFromMemory, directly or by way of LoadFromFile or Update; Upload then has
 * the render device build the effect and refills both handle tables. Loading alone leaves the
 * previous effect in place, so new text takes effect only after an upload. The handles belong to
 * the current effect and are cleared together with it.
 */
#include "render/ZShader.h"

#include "ID3DXEffect.h"
#include "IDirect3DBaseTexture9.h"
#include "ZWinTypes.h"
#include "core/ZFile.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZShaderManager.h"

#include <cstring>

// LookUpHandles reads this table by position and does not look at Id, so each row must stand at
// the index of its ZSHADERHANDLE value; a row out of place would bind the wrong parameter.
const ZSHADERHANDLENAME ZShaderHandleNames[ZSH_COUNT] = {
    {0, "WorldViewProjection"},
    {1, "ShadowViewProjection"},
    {2, "TextureMatrix"},
    {3, "AlphaTexture"},
    {4, "DiffuseTexture"},
    {5, "ShadowTexture"},
    {6, "CloudsTexture"},
    {7, "FogOfWar"},
    {8, "LightDirection"},
    {9, "SunColor"},
    {10, "Ambient"},
    {11, "FogScale"},
    {12, "ZBias"},
    {13, "CloudUVShift"},
    {14, "CloudScale"},
    {15, "DecalMatrix"},
    {16, "DecalColor"},
    {17, "BurnedTexture"},
    {18, "BurnFactor"},
    {19, "BlinkFactor"},
    {20, "WorldMatrix"},
    {21, "ViewProjection"},
    {22, "ViewIT"},
    {23, "WorldMatrixArray"},
    {24, "CurNumBones"},
    {25, "ShadowOffset"},
};

namespace {
const char* const TechniqueNames[ZShader::TechniqueCount] = {"Technique0", "Technique1", "Technique2",
                                                             "Technique3", "Technique4", "Technique5"};

ID3DXEffect* AsEffect(void* effect)
{
    return static_cast<ID3DXEffect*>(effect);
}
} // namespace

ZShader::ZShader()
    : m_Techniques{}
    , m_Source(nullptr)
    , m_SourceLength(0)
    , m_Effect(nullptr)
    , m_Handles{}
    , m_FirstRender(true)
{
    m_ClassID = ClassID;
}

// The pointers must be null before CopyFrom runs, because LoadFromMemory deletes the old text and
// Upload releases the old effect.
ZShader::ZShader(const ZShader& other)
    : ZObject(other)
    , m_Techniques{}
    , m_Source(nullptr)
    , m_SourceLength(0)
    , m_Effect(nullptr)
    , m_Handles{}
    , m_FirstRender(true)
{
    CopyFrom(other);
}

ZShader& ZShader::operator=(const ZShader& other)
{
    // Without this test a self-assignment would delete the very text that CopyFrom is about to
    // read.
    if (&other != this) {
        ReleaseEffect();
        delete[] m_Source;
        m_Source = nullptr;
        m_SourceLength = 0;
        CopyFrom(other);
    }
    return *this;
}

ZShader::~ZShader()
{
    // The list of let-go shaders holds plain pointers, so this one has to leave it before its
    // memory goes; otherwise the next first-render sweep would write to a dead object.
    ZTypedObjectManager<ZShader>::ForgetShader(this);
    delete[] m_Source;
    m_Source = nullptr;
    if (ZRenderDevice* device = ZRenderDriver::RenderDevice)
        device->ReleaseEffect(m_Effect);
    m_Effect = nullptr;
}

void ZShader::CopyFrom(const ZShader& other)
{
    m_FirstRender = other.m_FirstRender;
    if (other.m_Source && other.m_SourceLength > 0)
        LoadFromMemory(other.m_Source, static_cast<int>(other.m_SourceLength));
    // Each shader frees its own effect once: the copy makes its own from the copied text.
    if (other.m_Effect && m_Source)
        Upload();
}

long ZShader::LoadFromMemory(const void* data, int length)
{
    if (length < 0 || (length > 0 && !data))
        return E_FAIL;
    // One byte more than the length holds a terminating zero that m_SourceLength does not count: 3
    // bytes of text allocate 4 and store a length of 3.
    char* copy = new char[static_cast<size_t>(length) + 1];
    if (length > 0)
        std::memcpy(copy, data, static_cast<size_t>(length));
    copy[length] = 0;
    delete[] m_Source;
    m_Source = copy;
    m_SourceLength = length;
    return 0;
}

long ZShader::LoadFromFile(ZFile* file)
{
    if (!file || !file->Open(ZFM_READ))
        return E_FAIL;
    const void* data = file->GetDataPtr();
    file->Seek(ZFile::MaxLength, ZFS_SET);
    const long length = file->Tell();
    file->Seek(0, ZFS_SET);
    // The data pointer comes from the open file, so the bytes are copied before Close.
    const long result = LoadFromMemory(data, static_cast<int>(length));
    file->Close();
    return result;
}

long ZShader::Upload()
{
    // A second upload replaces the effect instead of losing it.
    ReleaseEffect();
    if (ZRenderDevice* device = ZRenderDriver::RenderDevice)
        device->CreateEffect(m_Source, m_SourceLength, &m_Effect);
    // Without a device the effect is still null here, and the lookup then leaves null handles that
    // turn the setters into no-ops.
    LookUpHandles();
    return 0;
}

long ZShader::Update(const char* source, long length)
{
    // The text is copied before the old one goes, so a source inside the old text still works.
    if (length > 0x7FFFFFFE || LoadFromMemory(source, static_cast<int>(length)) != 0) {
        // Text that cannot be kept also drops the old text, so the upload below does not rebuild
        // the previous effect.
        delete[] m_Source;
        m_Source = nullptr;
        m_SourceLength = 0;
    }
    return Upload();
}

void ZShader::LookUpHandles()
{
    ZRenderDevice* device = ZRenderDriver::RenderDevice;
    for (int i = 0; i < TechniqueCount; ++i)
        m_Techniques[i] = device && m_Effect ? device->GetTechniqueByName(m_Effect, TechniqueNames[i]) : nullptr;
    for (int id = 0; id < ZSH_COUNT; ++id)
        m_Handles[id] =
            m_Effect ? AsEffect(m_Effect)->GetParameterByName(nullptr, ZShaderHandleNames[id].Name) : nullptr;
}

void ZShader::ReleaseEffect()
{
    if (m_Effect) {
        if (ZRenderDevice* device = ZRenderDriver::RenderDevice)
            device->ReleaseEffect(m_Effect);
    }
    m_Effect = nullptr;
    // A D3DX handle is valid only for the effect that issued it, so none may survive into the next
    // one.
    for (void*& technique : m_Techniques)
        technique = nullptr;
    for (const char*& handle : m_Handles)
        handle = nullptr;
}

// The size selects the call. Size 0 with null data still reaches SetTexture and clears the texture
// parameter, while a positive size with null data, or a negative size, is ignored.
void ZShader::SetValue(ZSHADERHANDLE id, const void* data, int size)
{
    const char* handle = GetShaderHandle(id);
    if (!handle || !m_Effect)
        return;
    if (size == 0)
        AsEffect(m_Effect)->SetTexture(handle, static_cast<IDirect3DBaseTexture9*>(const_cast<void*>(data)));
    else if (size > 0 && data)
        AsEffect(m_Effect)->SetValue(handle, data, static_cast<UINT>(size));
}

void ZShader::SetMatrixArray(ZSHADERHANDLE id, const void* matrices, int count)
{
    const char* handle = GetShaderHandle(id);
    if (!handle || !m_Effect || count < 0)
        return;
    // The matrices must lie back to back, 64 bytes each: a count of 3 reads 192 bytes.
    AsEffect(m_Effect)->SetMatrixArray(handle, static_cast<const D3DXMATRIX*>(matrices), static_cast<UINT>(count));
}

void* ZShader::GetTechnique(unsigned long index) const
{
    return index < static_cast<unsigned long>(TechniqueCount) ? m_Techniques[index] : nullptr;
}

const char* ZShader::GetShaderHandle(ZSHADERHANDLE id) const
{
    // The enum's base type is signed, so both ends are tested; ZSH_COUNT itself gives null.
    return id >= 0 && id < ZSH_COUNT ? m_Handles[id] : nullptr;
}
