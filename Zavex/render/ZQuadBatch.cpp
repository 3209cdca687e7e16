/*
 * Collects textured quads in world space and draws them as one triangle strip. Add stores four
 * corners and, outside a gathering, flushes at once; the outermost Gather flushes when it is
 * destroyed. Flush joins the stored quads, sets the device states, draws and empties the batch.
 */
#include "render/ZQuadBatch.h"

#include "D3D9Types.h"
#include "IDirect3DDevice9.h"
#include "core/ZMatrix4.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"

static_assert(sizeof(ZQuadBatch::Vertex) == 20, "a position and one texture coordinate");

ZQuadBatch::Gather::Gather(ZQuadBatch& batch, ZRenderDevice* device)
    : m_Batch(batch)
    , m_Device(device)
    , m_Outer(!batch.m_Gathering)
{
    batch.m_Gathering = true;
}

ZQuadBatch::Gather::~Gather()
{
    if (!m_Outer)
        return;
    m_Batch.m_Gathering = false;
    m_Batch.Flush(m_Device);
}

ZQuadBatch& ZQuadBatch::SceneQuads()
{
    static ZQuadBatch batch;
    return batch;
}

void ZQuadBatch::Add(ZRenderDevice* device, ZTexture* texture, const Vertex (&corners)[4])
{
    // The stored quads share one texture, so they must be drawn before m_Texture is replaced.
    if (!m_Vertices.empty() && texture != m_Texture)
        Flush(device);
    m_Texture = texture;
    m_Vertices.insert(m_Vertices.end(), corners, corners + 4);
    if (!m_Gathering)
        Flush(device);
}

void ZQuadBatch::Flush(ZRenderDevice* device)
{
    if (m_Vertices.empty())
        return;
    const size_t quads = GetQuadCount();
    const Vertex* strip = m_Vertices.data();
    size_t count = 4;
    if (quads > 1) {
        // Each quad after the first joined on by its predecessor's last corner and its own first.
        m_Strip.clear();
        // Four corners a quad plus two joining vertices between neighbours: two quads need 2 * 6 -
        // 2 = 10.
        m_Strip.reserve(quads * 6 - 2);
        for (size_t q = 0; q < quads; ++q) {
            const Vertex* quad = &m_Vertices[q * 4];
            if (q > 0) {
                // Quads abcd and efgh become abcd de efgh. The second quad starts at index 6, an
                // even place, so its winding matches the first.
                m_Strip.push_back(m_Strip.back());
                m_Strip.push_back(quad[0]);
            }
            m_Strip.insert(m_Strip.end(), quad, quad + 4);
        }
        strip = m_Strip.data();
        count = m_Strip.size();
    }

    // The corners are sent untransformed, so a world matrix left by an earlier draw would displace
    // them.
    ZMatrix4 identity;
    if (device)
        device->SetTransform(1, &identity);
    if (auto* raw = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device)) {
        if (m_Texture)
            raw->SetTexture(0, static_cast<IDirect3DBaseTexture9*>(m_Texture->GetCustomData()));
        raw->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        raw->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        raw->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        raw->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        raw->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        raw->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        raw->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        raw->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        raw->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        raw->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        raw->SetVertexShader(nullptr);
        raw->SetPixelShader(nullptr);
        raw->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        // A strip of n vertices has n - 2 triangles: 2 for one quad, 8 for two quads, 4 of those
        // without area.
        raw->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(count - 2), strip, sizeof(Vertex));
    }
    // Clearing also happens without a raw device, so undrawn quads don't pile up, and the borrowed
    // texture pointer is dropped.
    m_Vertices.clear();
    m_Texture = nullptr;
}
