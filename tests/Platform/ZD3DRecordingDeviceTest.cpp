/*
 * Checks that the recording device behaves like a small Direct3D 9 device: it keeps state, lists
 * calls, and stores for each accepted draw the state and the bytes that draw reads. The tests set
 * state and bind buffers, draw, then read the results back through GetState, GetCalls and
 * GetDraws. Calls with bad arguments must return D3DERR_INVALIDCALL. Buffers, textures and vertex
 * declarations are tested for reference counts, locking, sizes and layout. A draw depends on what
 * was bound before it, and bound buffers must be unlocked when it is made.
 */
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "IDirect3DVertexDeclaration9.h"
#include "ZD3DRecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// 12 bytes of position, 4 of colour and 8 of texture coordinates, so the colour sits at byte 12.
struct StripVertex
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
// Buffer sizes and stream strides below use a plain 24, so padding or a new field would misplace
// every vertex after the first.
static_assert(sizeof(StripVertex) == 24);

// Gives each test its own device, so call and draw lists start empty and counts can be exact. The
// buffer makers hand over one reference, which the test must release.
class RecordingDeviceTest : public testing::Test
{
protected:
    void SetUp() override { device = ZD3DRecordingDevice::Create(640, 480); }
    void TearDown() override { device->Release(); }

    // A vertex buffer of n strip vertices whose x is the vertex number, and an index buffer of the given
    // 16-bit indices.
    IDirect3DVertexBuffer9* MakeVertices(UINT n)
    {
        IDirect3DVertexBuffer9* vb = nullptr;
        // EXPECT rather than ASSERT, because GoogleTest's fatal checks can only be used in
        // functions returning void.
        EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(n * 24, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb, nullptr));
        void* memory = nullptr;
        // Offset and size 0 lock the whole buffer. The vertex number goes into both x and the low
        // bits of the colour, so a captured vertex can be traced to its place in the buffer.
        EXPECT_EQ(D3D_OK, vb->Lock(0, 0, &memory, D3DLOCK_DISCARD));
        for (UINT i = 0; i < n; ++i)
            static_cast<StripVertex*>(memory)[i] = StripVertex{float(i), 0, 0, 0xFF000000u | i, 0, 0};
        EXPECT_EQ(D3D_OK, vb->Unlock());
        return vb;
    }
    IDirect3DIndexBuffer9* MakeIndices(std::initializer_list<uint16_t> indices)
    {
        IDirect3DIndexBuffer9* ib = nullptr;
        // Two bytes an index, to match D3DFMT_INDEX16 and the copy below.
        EXPECT_EQ(D3D_OK, device->CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_DYNAMIC, D3DFMT_INDEX16,
                                                    D3DPOOL_DEFAULT, &ib, nullptr));
        void* memory = nullptr;
        EXPECT_EQ(D3D_OK, ib->Lock(0, 0, &memory, D3DLOCK_DISCARD));
        std::memcpy(memory, indices.begin(), indices.size() * 2);
        EXPECT_EQ(D3D_OK, ib->Unlock());
        return ib;
    }

    ZD3DRecordingDevice* device = nullptr;
};

TEST_F(RecordingDeviceTest, StartsWithTheUsualStatesAndKeepsWhatIsSet)
{
    // A copy, taken before any state is set, so it shows the defaults alone.
    const ZD3DDeviceState initial = device->GetState();
    EXPECT_EQ(D3DCULL_CCW, initial.RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(D3DCMP_LESSEQUAL, initial.RenderState(D3DRS_ZFUNC));
    EXPECT_EQ(D3DTADDRESS_WRAP, initial.SamplerState(3, D3DSAMP_ADDRESSU));
    EXPECT_EQ(D3DTOP_MODULATE, initial.StageState(0, D3DTSS_COLOROP));
    EXPECT_EQ(D3DTOP_DISABLE, initial.StageState(1, D3DTSS_COLOROP));
    EXPECT_EQ(640u, initial.Viewport.Width);

    // Direct3D keeps the translation in the fourth row, so m[3][2] reads back the 7.
    D3DMATRIX world = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {5, 6, 7, 1}}};
    EXPECT_EQ(D3D_OK, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    EXPECT_EQ(D3D_OK, device->SetSamplerState(2, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER));
    // Stage 1 uses coordinate set 1 by default in Direct3D, so 0 is a real change.
    EXPECT_EQ(D3D_OK, device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0));
    EXPECT_EQ(D3D_OK, device->SetTransform(D3DTS_WORLD, &world));
    EXPECT_EQ(D3D_OK, device->SetFVF(0x142));
    EXPECT_EQ(D3D_OK, device->LightEnable(0, 1));

    const ZD3DDeviceState s = device->GetState();
    EXPECT_EQ(D3DCULL_NONE, s.RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(D3DTADDRESS_BORDER, s.SamplerState(2, D3DSAMP_ADDRESSV));
    // Setting one address mode must leave the same sampler's other one at its default.
    EXPECT_EQ(D3DTADDRESS_WRAP, s.SamplerState(2, D3DSAMP_ADDRESSU));
    EXPECT_EQ(0u, s.StageState(1, D3DTSS_TEXCOORDINDEX));
    EXPECT_EQ(7.0f, s.Transform(D3DTS_WORLD).m[3][2]);
    EXPECT_EQ(0x142u, s.FVF);
    EXPECT_EQ(1, s.LightEnabled[0]);

    // The call list keeps the order of the calls.
    const std::vector<ZD3DCall> calls = device->GetCalls();
    // One entry for each of the six setters; reading the state in between adds none.
    ASSERT_EQ(6u, calls.size());
    EXPECT_EQ(ZD3DCallKind::RenderState, calls[0].Kind);
    // For a render state, A carries the state's number and B its new value.
    EXPECT_EQ(D3DRS_CULLMODE, calls[0].A);
    EXPECT_EQ(D3DCULL_NONE, calls[0].B);
    EXPECT_EQ(ZD3DCallKind::SamplerState, calls[1].Kind);
    EXPECT_EQ(ZD3DCallKind::LightEnable, calls[5].Kind);

    // Without recording the state still follows, but nothing is listed.
    device->SetRecording(false);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    EXPECT_EQ(D3DCMP_LESS, device->GetState().RenderState(D3DRS_ZFUNC));
    EXPECT_EQ(6u, device->GetCalls().size());
}

TEST_F(RecordingDeviceTest, RefusesStatesOutOfRange)
{
    // The limits are counts, so the limit itself is the first index out of range.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetSamplerState(ZD3D_MAX_SAMPLERS, D3DSAMP_ADDRESSU, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTextureStageState(ZD3D_MAX_STAGES, D3DTSS_COLOROP, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(999), 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTransform(D3DTS_WORLD, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(ZD3D_MAX_LIGHTS, nullptr));
    // The refused calls have left the state at its default.
    EXPECT_EQ(D3DCULL_CCW, device->GetState().RenderState(D3DRS_CULLMODE));
}

TEST_F(RecordingDeviceTest, IndexedDrawSnapshotsStateAndTheBytesItReads)
{
    IDirect3DVertexBuffer9* vb = MakeVertices(8);
    // Two quads of six indices each, the first on vertices 0 to 3 and the second on 4 to 7.
    IDirect3DIndexBuffer9* ib = MakeIndices({0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5});
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetStreamSource(0, vb, 0, 24);
    device->SetIndices(ib);
    // Second quad only: start index 6, vertices 4 to 7.
    EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 6, 2));
    // Changed between the draws to show that each draw keeps the state of its own moment, not a
    // view of the current one.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4));

    const std::vector<ZD3DDrawCall> draws = device->GetDraws();
    ASSERT_EQ(2u, draws.size());
    const ZD3DDrawCall& first = draws[0];
    EXPECT_EQ(1u, first.State.RenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(vb, first.State.Streams[0].Buffer);
    EXPECT_EQ(ib, first.State.Indices);
    EXPECT_EQ(2u, first.PrimitiveCount);
    // Only the four vertices in the stated range are captured, not the whole buffer of eight.
    ASSERT_EQ(4u * 24u, first.Vertices.size());
    // Captured vertex 0 is buffer vertex 4, the minimum index of the draw.
    EXPECT_EQ(4.0f, first.Vertex<StripVertex>(0).x);
    // Reads at byte 12 of captured vertex 3, which is the colour of buffer vertex 7.
    EXPECT_EQ(0xFF000007u, first.Vertex<D3DCOLOR>(3, 12));
    // Six indices of two bytes.
    ASSERT_EQ(12u, first.Indices.size());
    // Indices keep their original values and are not shifted to the captured range. To find a
    // vertex here, subtract the minimum index: index 5 is captured vertex 1.
    EXPECT_EQ(4u, first.Index(0));
    EXPECT_EQ(5u, first.Index(5));
    EXPECT_EQ(0u, draws[1].State.RenderState(D3DRS_ALPHABLENDENABLE));

    // The call list points at the accepted draws.
    const std::vector<ZD3DCall> calls = device->GetCalls();
    // The last three calls are draw, render state, draw, so the first draw is third from the end.
    // Draw holds its position in the draw list.
    EXPECT_EQ(0, calls[calls.size() - 3].Draw);
    EXPECT_EQ(1, calls.back().Draw);

    // Unbinds the buffers first, so the device's state no longer names them when the test gives up
    // its references.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    ib->Release();
    vb->Release();
}

TEST_F(RecordingDeviceTest, RefusesDrawsThatWouldReadOutsideOrFromLockedBuffers)
{
    IDirect3DVertexBuffer9* vb = MakeVertices(4);
    // The first triangle is valid for four vertices; the second reaches for vertex 9.
    IDirect3DIndexBuffer9* ib = MakeIndices({0, 1, 2, 2, 1, 9});
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)); // no stream
    device->SetStreamSource(0, vb, 0, 24);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1)); // no indices
    device->SetIndices(ib);
    // Accepted although the buffer also holds the 9, because one triangle reads only the first
    // three indices.
    EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2)); // index 9
    // Start 3 plus six indices would end at 9, but the buffer has six.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2)); // past the end
    // A triangle from vertex 2 needs vertices 2, 3 and 4, and the last one is 3.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1));                 // vertex 4
    void* memory = nullptr;
    ASSERT_EQ(D3D_OK, vb->Lock(0, 0, &memory, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    vb->Unlock();
    // Works again once unlocked. Two strip triangles use four vertices, exactly the whole buffer.
    EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    // Only the two accepted draws are stored; refused ones leave no entry.
    EXPECT_EQ(2u, device->GetDrawCount());

    ib->Release();
    vb->Release();
}

TEST_F(RecordingDeviceTest, UserMemoryDrawsCopyTheCallersVertices)
{
    // Five floats make the stride of 20, and a strip of one line needs two vertices.
    const float line[2][5] = {{1, 2, 0, 1, 0}, {3, 4, 0, 1, 0}};
    EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_LINESTRIP, 1, line, 20));
    const uint16_t indices[3] = {1, 2, 3};
    // Only the first float of each 32-byte vertex is set, which is enough to tell them apart.
    const float vertices[4][8] = {{0}, {10}, {20}, {30}};
    EXPECT_EQ(D3D_OK,
              device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 3, 1, indices, D3DFMT_INDEX16, vertices, 32));
    // Index 4 is one past the four vertices 0 to 3.
    const uint16_t outside[3] = {0, 1, 4};
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, outside, D3DFMT_INDEX16, vertices, 32));

    const std::vector<ZD3DDrawCall> draws = device->GetDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(2u, draws[0].VertexCount);
    // Reads the first float of the second vertex.
    EXPECT_EQ(3.0f, draws[0].Vertex<float>(1));
    EXPECT_EQ(10.0f, draws[1].Vertex<float>(0)); // captured from the minimum index on
    // The index stays 3, although its vertex is now the third captured one, at position 2.
    EXPECT_EQ(3u, draws[1].Index(2));
}

TEST_F(RecordingDeviceTest, BuffersAreCountedAndLockedOnceAtATime)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(96, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb, nullptr));
    EXPECT_EQ(1u, vb->GetRefCount());
    EXPECT_EQ(2u, vb->AddRef());
    // Release returns the references left, so 1 means the buffer is still alive.
    EXPECT_EQ(1u, vb->Release());

    void* memory = nullptr;
    EXPECT_EQ(D3D_OK, vb->Lock(24, 48, &memory, D3DLOCK_DISCARD));
    EXPECT_EQ(vb->GetData() + 24, memory);
    EXPECT_TRUE(vb->IsLocked());
    // A second lock fails while the first is open, and clears the caller's pointer so that no
    // stale address can be written through.
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Lock(0, 0, &memory, 0));
    EXPECT_EQ(nullptr, memory);
    EXPECT_EQ(D3D_OK, vb->Unlock());
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Unlock());
    // 90 + 12 = 102 runs past the 96 bytes.
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Lock(90, 12, &memory, 0));
    // The offset alone is past the end, so even a size of 0 is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Lock(97, 0, &memory, 0));
    // Four locks were tried but one succeeded, and only that one counts.
    EXPECT_EQ(1u, vb->GetLockCount());
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(D3D_OK, vb->GetDesc(&desc));
    EXPECT_EQ(96u, desc.Size);
    EXPECT_EQ(0x142u, desc.FVF);
    EXPECT_EQ(0u, vb->Release());

    IDirect3DIndexBuffer9* ib = nullptr;
    // A colour format is no index format; only the 16-bit and 32-bit index formats are used
    // successfully here.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateIndexBuffer(8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &ib, nullptr));
    EXPECT_EQ(nullptr, ib);
    ASSERT_EQ(D3D_OK, device->CreateIndexBuffer(16, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr));
    EXPECT_EQ(4u, ib->GetIndexSize());
    EXPECT_EQ(0u, ib->Release());

    void* shared = nullptr;
    // A shared handle is refused, and so is a length of zero below.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateVertexBuffer(96, 0, 0, D3DPOOL_DEFAULT, &vb, &shared));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr));
}

TEST_F(RecordingDeviceTest, TexturesHaveLockableLevels)
{
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain down to 1x1.
    ASSERT_EQ(D3D_OK, device->CreateTexture(16, 8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    EXPECT_EQ(5u, texture->GetLevelCount()); // 16x8, 8x4, 4x2, 2x1, 1x1
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(2, &desc));
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(2u, desc.Height);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);

    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // 16 texels of four bytes.
    EXPECT_EQ(64, locked.Pitch);
    // The last texel of the level, row 7 and column 15, at byte 64 * 7 + 60 = 508 of 512.
    static_cast<uint32_t*>(locked.pBits)[16 * 7 + 15] = 0x12345678;
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    uint32_t last;
    std::memcpy(&last, texture->GetLevelData(0) + 64 * 7 + 60, 4);
    EXPECT_EQ(0x12345678u, last);
    // Five levels are numbered 0 to 4.
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(5, &locked, nullptr, 0));
    EXPECT_EQ(0u, texture->Release());

    ASSERT_EQ(D3D_OK, device->CreateTexture(10, 6, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr));
    // Block formats round up: 10 texels need three blocks across and 6 rows need two down, so the
    // pitch is that of a block row, not a texel row.
    EXPECT_EQ(24u, texture->GetLevelPitch(0)); // three blocks of 8 bytes
    EXPECT_EQ(48u, texture->GetLevelSize(0));  // two block rows
    texture->Release();
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device->CreateTexture(0, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
}

TEST_F(RecordingDeviceTest, DeclarationsCopyTheirElementList)
{
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, &declaration));
    // The stored list leaves out the end marker.
    ASSERT_EQ(3u, declaration->GetElements().size());
    EXPECT_EQ(16, declaration->GetElements()[2].Offset);
    UINT count = 0;
    // Without an array the call only reports the count, which includes the end marker: three
    // elements plus one.
    EXPECT_EQ(D3D_OK, declaration->GetDeclaration(nullptr, &count));
    EXPECT_EQ(4u, count);

    device->SetVertexDeclaration(declaration);
    EXPECT_EQ(declaration, device->GetState().Declaration);
    device->SetVertexDeclaration(nullptr);
    EXPECT_EQ(nullptr, device->GetState().Declaration);
    declaration->Release();
}
} // namespace
