/*
 * Checks terrain drawing end to end on a recording Direct3D device: how tiles become 64 x 64
 * blocks of vertices and per-texture index buffers, how borders between textures become blend
 * quads, and which states, effect values and draw calls a frame then issues. The fixture fills
 * tile and vertex arrays from a texture function, builds the base layer before the blend layer,
 * and renders one frame per call. Expectations come from two records, the driver's text log and
 * the raw device's calls. Static engine state such as the frustum, the sun and the global record
 * is set before each test and put back afterwards. The last test runs the same path through a
 * whole map.
 */
#include "world/ZTerrainRender.h"

#include "ID3DXEffect.h"
#include "ZD3DRecordingDevice.h"
#include "api/Zavex.h"
#include "core/ZGlobal.h"
#include "core/ZScript.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"
#include "render/ZShader.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"
#include "support/ScriptTestRoot.h"
#include "support/TerrainFixtures.h"
#include "world/ZLoadingScreen.h"
#include "units/ZLandMineManager.h"
#include "world/ZMap.h"
#include "world/ZMiniMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
using TextureAt = std::function<int(uint32_t x, uint32_t y)>;

// A file that can't be opened yields an empty string, not an error, so callers have to test for
// it, as SetUp does. Binary mode keeps line endings unchanged.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The format must hold exactly two %ld fields, because it is passed to snprintf unchecked. Text
// beyond 95 characters is cut off. For example, the indexed pattern with 0 and 8190 ends in
// "0,4225,8190,0x45)".
std::string Format(const char* format, long a, long b)
{
    char line[96];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

class TerrainRenderTest : public ::testing::Test
{
protected:
    // The asserts here are fatal: if the effect can't be loaded, the test body is skipped, but
    // TearDown still runs and so has to cope with a half-prepared fixture.
    void SetUp() override
    {
        const std::string effect = ReadFile(std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/Shaders/Terrain20.fx");
        ASSERT_FALSE(effect.empty());
        ASSERT_EQ(shader.LoadFromMemory(effect.data(), static_cast<int>(effect.size())), 0);
        ASSERT_EQ(shader.Upload(), 0);
        ASSERT_NE(shader.GetHandle(), nullptr);
        ZSunMorpher::SetSun(&sun);
        record.RenderDriver = &rig.Driver();
        Global = &record;
        ZRenderDevice::ShadowMappingInProgress = 0;
        ZMap::FrustumMin = ZVector3(0.0f, 0.0f, 0.0f);
        // Eight blocks of 64 tiles span 0 to 511, so by default the frustum covers the largest map
        // and no block is culled unless a test narrows it.
        ZMap::FrustumMax = ZVector3(511.0f, 0.0f, 511.0f);
    }
    void TearDown() override
    {
        // The buffers go first, while the device, the driver and the global record are still in
        // place.
        render.Release();
        // The fixture owns the minimap and render only borrows it. Deleting null is harmless for
        // the tests that never create one.
        delete miniMap;
        for (ZTexture*& texture : textures)
            if (texture)
                texture->Release();
        for (ZTexture*& texture : alpha)
            if (texture)
                texture->Release();
        ZSunMorpher::SetSun(nullptr);
        Global = nullptr;
        record.RenderDriver = nullptr; // the rig owns its driver
        ZSceneManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        Zavex::DeleteInstance();
        ZMap::FrustumMin = ZMap::FrustumMax = ZVector3();
        // 1 is D3DTADDRESS_WRAP. The mode is static and one test switches it to clamp, which would
        // otherwise carry over into later tests.
        ZRenderDriver::TextureAddresMode = 1;
    }

    // Pass each index, 0 to 127, once per test: a second load would overwrite the pointer and lose
    // the first texture. Eight neighbouring textures share one alpha texture through t >> 3, so 0,
    // 1 and 3 use alpha[0] and 9 uses alpha[1].
    void Load(std::initializer_list<int> indices)
    {
        for (int t : indices) {
            rig.Device().CreateTexture(4, 4, &textures[static_cast<size_t>(t)], 1);
            if (!alpha[static_cast<size_t>(t >> 3)])
                rig.Device().CreateTexture(4, 4, &alpha[static_cast<size_t>(t >> 3)], 1);
        }
    }
    // Tiles and vertices as the map builds them: vertex (x, y) at (x, height * 0.2, y), texture from the function.
    ZTerrainRender::Source Terrain(uint32_t width, uint32_t height, const TextureAt& texture)
    {
        // The returned Source points into these two vectors, so the next call to Terrain makes an
        // earlier Source invalid.
        tiles.assign(size_t(width) * height, ZMAPTILE{});
        vertices.assign(size_t(width) * height, ZVERTEXMAP{});
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + x;
                // Heights vary along both axes, so a vertex taken from a wrong row or column
                // usually shows up by its y. Tile (67, 66) gets 133, hence y = 26.6; tile (127,
                // 127) wraps from 254 to 54.
                tiles[i].height = static_cast<uint8_t>((x + y) % 200);
                // The attribute byte carries the tile's texture index, which is what the index
                // lists and blend quads are sorted by.
                tiles[i].attributes = static_cast<uint8_t>(texture(x, y));
                vertices[i].position = ZVector3(float(x), tiles[i].height * 0.2f, float(y));
                vertices[i].normal = ZVector3(0.0f, 1.0f, 0.0f);
                vertices[i].uv = ZVector2(x / 16.0f, y / 16.0f);
            }
        }
        return ZTerrainRender::Source{tiles.data(), vertices.data(), width, height, textures.data()};
    }
    // Both layers read the same source, and their progress pairs are appended to one list, base
    // first. The list isn't cleared between builds. Call render.Release() before building a second
    // time in one test.
    void Build(uint32_t width, uint32_t height, const TextureAt& texture)
    {
        const ZTerrainRender::Source source = Terrain(width, height, texture);
        render.BuildBase(&rig.Device(), source, [this](long a, long b) { progress.emplace_back(a, b); });
        render.BuildBlend(&rig.Device(), source, [this](long a, long b) { progress.emplace_back(a, b); });
    }
    // The frame counter is advanced by the call itself, so the tests can read it back from the
    // frames member. The minimap stays null unless a test creates one.
    long Render() { return render.Render(&rig.Device(), &shader, miniMap, frames, textures.data(), alpha.data()); }
    // Matches from the start of the line, so "DrawPrimitive" doesn't pick up
    // "DrawIndexedPrimitive" calls. The order of the calls is kept.
    std::vector<std::string> Logged(const std::string& prefix)
    {
        std::vector<std::string> lines;
        for (const std::string& call : rig.Driver().GetLog()->Calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(call);
        return lines;
    }
    // Copies the vertices out so that the buffer is unlocked before anything is compared. T must
    // be the type the buffer was filled with, and count must not exceed the vertices it holds.
    template <class T> std::vector<T> LockedVertices(void* buffer, size_t count)
    {
        auto* memory = static_cast<T*>(rig.Device().LockVertexBuffer(buffer, 0));
        std::vector<T> copy(memory, memory + count);
        rig.Device().UnlockVertexBuffer(buffer);
        return copy;
    }
    ID3DXEffect* Effect() const { return static_cast<ID3DXEffect*>(shader.GetHandle()); }

    // Declared first and therefore destroyed last, so the device and driver outlive the shader,
    // the textures' users and the renderer below.
    ResourceTestRig rig;
    ZGlobal record;
    ZShader shader;
    ZSun sun;
    std::array<ZTexture*, 128> textures{};
    std::array<ZTexture*, 16> alpha{};
    std::vector<ZMAPTILE> tiles;
    std::vector<ZVERTEXMAP> vertices;
    std::vector<std::pair<long, long>> progress;
    ZMiniMap* miniMap = nullptr;
    uint32_t frames = 0;
    ZTerrainRender render;
};

// Left half texture 0, right half texture 3, tile (5, 5) texture 5 (never loaded).
int Halves(uint32_t x, uint32_t y)
{
    return x == 5 && y == 5 ? 5 : x < 64 ? 0 : 3;
}

// Follows the tiles into index ranges, index buffers and block vertices, then checks the limits of
// the tables and the progress reports.
TEST_F(TerrainRenderTest, IndexListsAndBlockVerticesFollowTheTiles)
{
    Load({0, 3});
    Build(128, 128, Halves);
    EXPECT_EQ(render.GetBlocksX(), 2);
    EXPECT_EQ(render.GetBlocksY(), 2);

    // A tile needs the vertices one step further along both axes, so the map's last row and column
    // produce no quads. Block (0, 0) has 64 * 64 tiles less the odd one, block (0, 1) has 64 * 63
    // and block (1, 1) has 63 * 63, at 6 indices each. A range of -1 means the texture doesn't
    // occur in that block. Texture 5 has a range of 6 but no index buffer, because it isn't
    // loaded.
    const struct
    {
        int t, bx, by;
        int32_t start, end;
        bool buffer;
    } cases[] = {
        {0, 0, 0, 0, 6 * (64 * 64 - 1), true},
        {5, 0, 0, 0, 6, false},
        {0, 0, 1, 0, 6 * 64 * 63, true},
        {3, 1, 0, 0, 6 * 63 * 64, true},
        {3, 1, 1, 0, 6 * 63 * 63, true},
        {0, 1, 0, -1, -1, false},
        {3, 0, 0, -1, -1, false},
    };
    for (const auto& c : cases) {
        const ZTerrainRender::Range range = render.GetIndexRange(c.t, c.bx, c.by);
        EXPECT_EQ(range.Start, c.start) << c.t << " " << c.bx << " " << c.by;
        EXPECT_EQ(range.End, c.end) << c.t << " " << c.bx << " " << c.by;
        EXPECT_EQ(render.GetIndexBuffer(c.t, c.bx, c.by) != nullptr, c.buffer) << c.t << " " << c.bx << " " << c.by;
    }
    // A block has 65 x 65 vertices numbered x * 65 + y. Tile (5, 5) starts at 5 * 65 + 5 = 330;
    // 395 is one step in x, 331 one step in y and 396 both.
    EXPECT_EQ(render.GetIndexList(5, 0, 0), (std::vector<uint16_t>{330, 395, 331, 331, 395, 396}));
    // The tables hold the 8 x 8 blocks a map can have, no more.
    EXPECT_EQ(render.GetIndexRange(0, 8, 0).Start, -1);
    EXPECT_EQ(render.GetVertexBuffer(0, 8), nullptr);
    EXPECT_EQ(render.GetIndexBuffer(128, 0, 0), nullptr);

    // Block (1, 1) of a 128-wide map: its last row and column of vertices repeat the map's last vertex.
    const std::vector<ZVERTEXMAP> block = LockedVertices<ZVERTEXMAP>(render.GetVertexBuffer(1, 1), 4225);
    EXPECT_EQ(block[64 * 65 + 64].position, vertices[127 * 128 + 127].position);
    // Index 3 * 65 + 2 means x = 3 and y = 2 inside the block, hence map position (67, 66).
    // Reading the index as row times 65 would swap the two.
    EXPECT_EQ(block[3 * 65 + 2].position, ZVector3(67.0f, vertices[66 * 128 + 67].position.y, 66.0f));
    // The block's first vertex is map vertex (64, 64), and 64 / 16 = 4.
    EXPECT_EQ(block[0].uv, ZVector2(4.0f, 4.0f));

    // Progress: per block column and phase, then the blend layer per loaded texture.
    const std::vector<std::pair<long, long>> expectedStart = {{100, 0},  {100, 0},  {100, 20}, {100, 20}, {100, 20},
                                                              {100, 40}, {100, 40}, {100, 40}, {100, 60}};
    // Must be fatal, since the next line copies nine elements without a check of its own.
    ASSERT_GE(progress.size(), expectedStart.size());
    const std::vector<std::pair<long, long>> baseProgress(progress.begin(), progress.begin() + 9);
    EXPECT_EQ(baseProgress, expectedStart);
    // Integer division makes 3 * 20 / 128 zero, so the last report is (100, 80).
    EXPECT_EQ(progress.back(), std::make_pair(100L, 3L * 20 / 128 + 80));
}

// Triangle counts are the index counts divided by 3: 6 * 4095 / 3 = 8190, 6 * 64 * 63 / 3 = 8064
// and 6 * 63 * 63 / 3 = 7938. Blend quads lie in column 63, which belongs to the left blocks, 62
// quads or 124 triangles in each. The lower left block therefore starts at vertex 62 * 6 = 372,
// and a view of block (1, 1) alone has no blend draw.
TEST_F(TerrainRenderTest, OneIndexedDrawPerLoadedTextureAndVisibleBlock)
{
    Load({0, 3});
    Build(128, 128, Halves);
    const char* const indexed = "DrawIndexedPrimitive(4,32,0,0,%ld,4225,%ld,0x45)";
    const char* const blended = "DrawPrimitive(4,40,%ld,%ld,0x85)";
    const struct
    {
        ZVector3 min, max;
        std::vector<std::string> indexedDraws, blendDraws;
    } cases[] = {
        {ZVector3(0, 0, 0),
         ZVector3(511, 0, 511),
         {Format(indexed, 0, 8190), Format(indexed, 0, 8064), Format(indexed, 0, 8064), Format(indexed, 0, 7938)},
         {Format(blended, 0, 124), Format(blended, 372, 124)}},
        {ZVector3(-10, 0, -10),
         ZVector3(70, 0, 30),
         {Format(indexed, 0, 8190), Format(indexed, 0, 8064)},
         {Format(blended, 0, 124)}},
        {ZVector3(100, 0, 70), ZVector3(900, 0, 900), {Format(indexed, 0, 7938)}, {}},
    };
    for (const auto& c : cases) {
        rig.Driver().GetLog()->Calls.clear();
        rig.Raw().ClearRecords();
        ZMap::FrustumMin = c.min;
        ZMap::FrustumMax = c.max;
        EXPECT_EQ(Render(), 0);
        EXPECT_EQ(Logged("DrawIndexedPrimitive"), c.indexedDraws);
        EXPECT_EQ(Logged("DrawPrimitive"), c.blendDraws);
        // The log holds what was asked of the driver, the raw device what it accepted. Comparing
        // the two counts catches a draw call that was logged but rejected.
        EXPECT_EQ(rig.Raw().GetDrawCount(), c.indexedDraws.size() + c.blendDraws.size()) << "refused by the device";
    }
    // 124 quads of 6 vertices. Texture 0 has no blend layer, because only a higher index is
    // blended over a lower one.
    EXPECT_EQ(render.GetBlendCount(3), 744);
    EXPECT_EQ(render.GetBlendCount(0), 0);
}

// Turns the raw call record into a list of state changes with a marker for each run of draws, then
// compares the whole sequence, so order matters as well as values.
TEST_F(TerrainRenderTest, DeviceStatesAroundTheLayersAndTheirRestore)
{
    Load({0, 3});
    Build(128, 128, Halves);
    // The restored mode has to differ from the wrap mode used while drawing. With wrap as the
    // engine's mode the restore would repeat the current value, and the filter below would drop
    // it.
    ZRenderDriver::TextureAddresMode = D3DTADDRESS_CLAMP;
    rig.Raw().ClearRecords();
    Render();

    // State changes only: the effect's passes set and restore states of their own, to the values the
    // engine gave them.
    std::vector<std::string> states;
    std::map<std::string, std::string> current;
    // Records a state when it is first seen or when its value differs from the last one, so
    // repeated sets of the same value leave no entry.
    auto change = [&](const std::string& state, const std::string& value) {
        auto [at, added] = current.emplace(state, value);
        if (!added && at->second == value)
            return;
        at->second = value;
        states.push_back(state + "=" + value);
    };
    // Consecutive draws of one kind collapse into a single marker, which makes the list
    // independent of the number of blocks and textures.
    for (const ZD3DCall& call : rig.Raw().GetCalls()) {
        if (call.Kind == ZD3DCallKind::RenderState)
            change("rs" + std::to_string(call.A), std::to_string(call.B));
        else if (call.Kind == ZD3DCallKind::SamplerState)
            change("s" + std::to_string(call.A) + "." + std::to_string(call.B), std::to_string(call.C));
        else if (call.Kind == ZD3DCallKind::DrawIndexedPrimitive && (states.empty() || states.back() != "base"))
            states.push_back("base");
        else if (call.Kind == ZD3DCallKind::DrawPrimitive && (states.empty() || states.back() != "blend"))
            states.push_back("blend");
    }
    auto rs = [](D3DRENDERSTATETYPE state, DWORD value) {
        return "rs" + std::to_string(state) + "=" + std::to_string(value);
    };
    std::vector<std::string> expected = {rs(D3DRS_CULLMODE, D3DCULL_CCW), rs(D3DRS_ALPHABLENDENABLE, 0),
                                         rs(D3DRS_ALPHATESTENABLE, 0), "base"};
    // Address modes change on samplers 0 to 3, U before V, which gives eight entries per switch.
    auto samplers = [&expected](DWORD mode) {
        for (int s = 0; s < 4; ++s)
            for (DWORD type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV})
                expected.push_back("s" + std::to_string(s) + "." + std::to_string(type) + "=" + std::to_string(mode));
    };
    samplers(D3DTADDRESS_WRAP);
    for (const std::string& state :
         {rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), rs(D3DRS_ALPHABLENDENABLE, 1), rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
          rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), std::string("blend")})
        expected.push_back(state);
    samplers(D3DTADDRESS_CLAMP);
    expected.push_back(rs(D3DRS_ZFUNC, D3DCMP_LESS));
    expected.push_back(rs(D3DRS_CULLMODE, D3DCULL_CW));
    EXPECT_EQ(states, expected);

    const std::vector<ZD3DDrawCall> draws = rig.Raw().GetDraws();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().Kind, ZD3DCallKind::DrawPrimitive);
    // The state stored with the last draw shows that wrap was still active then, and the device
    // state read below shows clamp once Render has returned.
    EXPECT_EQ(draws.back().State.SamplerState(3, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
    const ZD3DDeviceState after = rig.Raw().GetState();
    EXPECT_EQ(after.RenderState(D3DRS_ALPHABLENDENABLE), 1u); // stays on
    EXPECT_EQ(after.SamplerState(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
}

// Renders once without and once with usable shadow mapping and compares what reaches the effect.
// Only the shadow texture may differ between the two frames; the techniques and the set of values
// stay the same.
TEST_F(TerrainRenderTest, TechniquesAndEffectValues)
{
    Load({0, 3});
    Build(128, 128, Halves);
    miniMap = new ZMiniMap(128, &rig.Device());
    // The device needs a shadow map before the second pass of the loop, which expects its texture
    // to be handed to the effect.
    ASSERT_TRUE(rig.Device().CreateShadowMap(256));
    for (long usable : {0L, 1L}) {
        rig.Driver().ShadowMappingUsable = usable;
        // The effect's call list grows from frame to frame, so the index taken here separates this
        // frame's calls from the previous ones.
        const size_t before = Effect()->GetCalls().size();
        Render();
        const std::vector<ZD3DXEffectCall> calls = Effect()->GetCalls();
        std::vector<std::string> techniques;
        std::map<std::string, size_t> sizes;
        std::map<std::string, int> textureSets;
        for (size_t i = before; i < calls.size(); ++i) {
            if (calls[i].Kind == ZD3DXEffectCallKind::SetTechnique)
                techniques.push_back(calls[i].Name);
            else if (calls[i].Kind == ZD3DXEffectCallKind::SetValue)
                sizes[calls[i].Name] = calls[i].Data.size();
            else if (calls[i].Kind == ZD3DXEffectCallKind::SetTexture)
                ++textureSets[calls[i].Name];
        }
        EXPECT_EQ(techniques, (std::vector<std::string>{"Technique0", "Technique1"}));
        // The sizes are in bytes: 64 is a matrix of 4 x 4 floats, 12 three floats and 16 four
        // floats.
        EXPECT_EQ(sizes, (std::map<std::string, size_t>{{"WorldViewProjection", 64},
                                                        {"ShadowViewProjection", 64},
                                                        {"TextureMatrix", 64},
                                                        {"LightDirection", 12},
                                                        {"Ambient", 12},
                                                        {"SunColor", 12},
                                                        {"ZBias", 16},
                                                        {"ShadowOffset", 16}}));
        EXPECT_EQ(textureSets["FogOfWar"], 1);
        // Indexing the map with a name that was never set creates an entry of 0, so a missing
        // texture compares as 0 without a separate lookup.
        EXPECT_EQ(textureSets["ShadowTexture"], usable == 1 ? 1 : 0);
        EXPECT_EQ(textureSets["DiffuseTexture"], 2 + 2); // base: textures 0 and 3; blend: two blocks of 3
        EXPECT_EQ(textureSets["AlphaTexture"], 2);
    }
    // No shadow map size is configured here: the offset is 0, not a division by zero.
    const std::vector<uint8_t> offset = Effect()->GetRecordedValue("ShadowOffset");
    ASSERT_EQ(offset.size(), 16u);
    EXPECT_EQ(offset, std::vector<uint8_t>(16, 0));
}

// Render returns 1 for a skipped frame and leaves the frame counter alone, unlike the
// missing-effect case below, which returns 0.
TEST_F(TerrainRenderTest, NothingIsDrawnWhileTheShadowMapIsRendered)
{
    Load({0, 3});
    Build(128, 128, Halves);
    rig.Raw().ClearRecords();
    ZRenderDevice::ShadowMappingInProgress = 1;
    EXPECT_EQ(Render(), 1);
    // Static flag, cleared before the remaining checks so that it doesn't stay set for later code.
    ZRenderDevice::ShadowMappingInProgress = 0;
    EXPECT_EQ(rig.Raw().GetDrawCount(), 0u);
    EXPECT_EQ(frames, 0u);
}

TEST_F(TerrainRenderTest, WithoutAnEffectOnlyTheFramesAreCounted)
{
    Load({0});
    Build(64, 64, [](uint32_t, uint32_t) { return 0; });
    rig.Raw().ClearRecords();
    EXPECT_EQ(render.Render(&rig.Device(), nullptr, nullptr, frames, textures.data(), alpha.data()), 0);
    EXPECT_EQ(render.Render(nullptr, &shader, nullptr, frames, textures.data(), alpha.data()), 0);
    EXPECT_EQ(rig.Raw().GetDrawCount(), 0u);
    // Both calls return 0, yet together they advance the counter only once.
    EXPECT_EQ(frames, 1u);
}

TEST_F(TerrainRenderTest, TheMinimapIsRefreshedEveryFourthFrameAndPublished)
{
    Load({0});
    Build(64, 64, [](uint32_t, uint32_t) { return 0; });
    miniMap = new ZMiniMap(128, &rig.Device());
    // Drops what the build and the minimap's construction logged, so only calls made while
    // rendering are counted.
    rig.Driver().GetLog()->Calls.clear();
    for (int i = 0; i < 5; ++i)
        Render();
    EXPECT_EQ(frames, 5u);
    EXPECT_EQ(Logged("UpdateTexture(1)").size(), 4u);
    EXPECT_EQ(ZMiniMap::ViewTexture, miniMap->GetSmallTexture());
}

// Bit i of a mask stands for neighbour i. Neighbours with the centre's index or a lower one are
// ignored, and equal higher ones share a quad. With centre 2 and neighbours 5, 7, 5, 1, 2, 7, 0,
// 5, texture 5 sits at positions 0, 2 and 7, giving 1 | 4 | 128, and texture 7 at 1 and 5, giving
// 2 | 32.
TEST_F(TerrainRenderTest, BlendQuadsPerDistinctHigherNeighbour)
{
    const struct
    {
        int centre;
        std::array<int, 8> neighbours;
        std::vector<std::pair<int, int>> quads; // (texture, mask)
    } cases[] = {
        {2, {5, 5, 5, 5, 5, 5, 5, 5}, {{5, 255}}},
        {2, {5, 7, 5, 1, 2, 7, 0, 5}, {{5, 1 | 4 | 128}, {7, 2 | 32}}},
        {5, {5, 1, 0, 5, 4, 2, 3, 5}, {}},
        {0, {0, 0, 0, 9, 0, 9, 0, 0}, {{9, 8 | 32}}},
    };
    for (const auto& c : cases) {
        // Eight entries are enough, since eight neighbours can hold at most eight different
        // textures.
        ZTerrainRender::BlendQuad out[8];
        const int count = ZTerrainRender::BlendMasks(c.centre, c.neighbours.data(), out);
        std::vector<std::pair<int, int>> quads;
        for (int i = 0; i < count; ++i)
            quads.emplace_back(out[i].Texture, out[i].Mask);
        EXPECT_EQ(quads, c.quads) << c.centre;
    }
}

// Needs no device, because the function only turns two bounds into a block range. Blocks are 64
// units wide, so 70 to 130 gives 1 to 2. An empty range is expressed as first greater than last,
// so a loop over it runs zero times. NaN also ends up empty, and 20 blocks are limited to the
// table's 8, giving 0 to 7.
TEST(TerrainRenderBlocks, VisibleBlocksOfAnyCullRange)
{
    constexpr float Far = 3.4e38f; // the cull's bounds when no ray met the ground
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float low, high;
        int blocks;
        int first, last;
    } cases[] = {
        {0.0f, 511.0f, 8, 0, 7},    {70.0f, 130.0f, 8, 1, 2}, {-30.0f, 10.0f, 4, 0, 0},  {-100.0f, -70.0f, 8, 0, -1},
        {100.0f, 9000.0f, 3, 1, 2}, {Far, -Far, 8, 8, -1},    {-Far, Far, 8, 0, 7},      {-Far, -Far, 8, 0, -1},
        {Far, Far, 8, 8, 7},        {nan, nan, 8, 0, -1},     {-1e30f, 1e30f, 20, 0, 7},
    };
    for (const auto& c : cases) {
        // 99 is no valid result, so an output that was left unwritten fails the comparison.
        int first = 99;
        int last = 99;
        ZTerrainRender::VisibleBlocks(c.low, c.high, c.blocks, first, last);
        EXPECT_EQ(first, c.first) << c.low << " " << c.high;
        EXPECT_EQ(last, c.last) << c.low << " " << c.high;
    }
}

// Looks at a single blend quad vertex by vertex, then at terrains that must produce no blend
// buffers at all.
TEST_F(TerrainRenderTest, BlendLayerBuffersCases)
{
    Load({0, 1, 9});
    // One tile of texture 0 in a field of 9: one quad in 9's layer with the mask 255 cell.
    Build(64, 64, [](uint32_t x, uint32_t y) { return x == 10 && y == 10 ? 0 : 9; });
    ASSERT_EQ(render.GetBlendCount(9), 6);
    EXPECT_EQ(render.GetBlendRange(9, 0, 0).Start, 0);
    EXPECT_EQ(render.GetBlendRange(9, 0, 0).End, 6);
    const std::vector<ZVERTEXBLEND> quad = LockedVertices<ZVERTEXBLEND>(render.GetBlendBuffer(9), 6);
    // A mask cell is 1/16 = 0.0625 wide and high; this one spans u from 0.9375 to 1 and v from 0
    // to 0.0625. Both run against the tile: corner (10, 10) takes the largest u and v, corner (11,
    // 11) the smallest.
    const ZVector2 masks[6] = {ZVector2(1.0f, 0.0625f),    ZVector2(0.9375f, 0.0625f), ZVector2(1.0f, 0.0f),
                               ZVector2(0.9375f, 0.0625f), ZVector2(0.9375f, 0.0f),    ZVector2(1.0f, 0.0f)};
    // Map coordinates (x, y) of the six vertices, in the same two-triangle order as the base
    // layer's indices.
    const uint32_t corners[6][2] = {{10, 10}, {11, 10}, {10, 11}, {11, 10}, {11, 11}, {10, 11}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(quad[i].mask, masks[i]) << i;
        EXPECT_EQ(quad[i].position, vertices[corners[i][1] * 64 + corners[i][0]].position) << i;
        EXPECT_EQ(quad[i].uv, vertices[corners[i][1] * 64 + corners[i][0]].uv) << i;
    }

    // Terrains without blend geometry: one texture; a border only in the outer two columns (the neighbour
    // reads stay inside a small map); a map smaller than one block.
    const struct
    {
        uint32_t width, height;
        TextureAt texture;
    } none[] = {
        {64, 64, [](uint32_t, uint32_t) { return 1; }},
        {64, 64, [](uint32_t x, uint32_t) { return x == 63 ? 1 : 0; }},
        {100, 37, [](uint32_t x, uint32_t y) { return int((x + y) % 2); }},
    };
    for (const auto& c : none) {
        // The renderer still holds the previous terrain's buffers, so they are given back before
        // the next build.
        render.Release();
        Build(c.width, c.height, c.texture);
        for (int t : {0, 1, 9}) {
            EXPECT_EQ(render.GetBlendCount(t), 0) << c.width << " " << t;
            EXPECT_EQ(render.GetBlendBuffer(t), nullptr);
        }
        rig.Driver().GetLog()->Calls.clear();
        Render();
        EXPECT_TRUE(Logged("DrawPrimitive").empty());
    }
}
// Counts the loading frames and keeps the bar of the last one.
class FrameCounter final : public ZLoadingScreen::Output
{
public:
    unsigned long ScreenWidth() override { return 1024; }
    unsigned long ScreenHeight() override { return 768; }
    bool IsMenuActive() override { return false; }
    float ScaleX() override { return 1.0f; }
    float ScaleY() override { return 1.0f; }
    void Clear() override {}
    void Begin() override { ++Frames; }
    // Each sprite overwrites the value, so after a frame it holds the right edge of the sprite
    // drawn last.
    void DrawSprite(ZTexture*, long, long, long right, long, ZRect*) override { LastRight = right; }
    void End() override {}
    void Blit() override {}
    int Frames = 0;
    long LastRight = 0;
};

// Runs the terrain through ZMap instead of calling the renderer directly: files on disk, Create,
// one rendered frame, then destruction.
TEST_F(TerrainRenderTest, TheMapBuildsDrawsAndGivesBackItsTerrainThroughItsSteps)
{
    // The game data's "Terrain" material and effect, one terrain type with one texture, and a 128 x 64 map of it.
    rig.Write("Shaders", "Terrain20.fx", ReadFile(std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/Shaders/Terrain20.fx"));
    // What the start-up scripts' CreateObject does with a saved object file.
    ASSERT_EQ(0, ZScript::Script->DoString(R"lua(
function CreateObject(t)
  local o = Z_CreateInstance(t.CLSID, t.Name, 0, t.IsDescription, t.Description)
  local i = 1
  while t["prop_" .. i] do
    local p = t["prop_" .. i]
    if p[1] ~= "Object name" then Z_SetProperty(o, p[1], p[2], p[3]) end
    i = i + 1
  end
  Loading_RetVal = o
end
)lua"));
    rig.Write("Materials", "Terrain.mat", ReadFile(std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/Materials/Terrain.mat"));
    rig.WriteTexture("mask.dds", 4, 4);
    // The loading image lies one folder deeper than the other textures, so that folder has to
    // exist before it is written.
    std::filesystem::create_directories(std::filesystem::path(ScriptTestRoot()) / rig.Folder() / "Textures" / "GUI");
    rig.WriteTexture("GUI/loading.DDS", 1024, 800);
    rig.WriteTexture("grass.dds", 4, 4);
    fixtures::TempFolder folder;
    const std::filesystem::path file = folder.Path() / "level.map";
    fixtures::WriteFileBytes(
        file, terrain::TerrainFileBytes(fixtures::MakeImage(128, 64, [](uint32_t x, uint32_t) { return uint8_t(x); })));
    const std::string script = "Z_AddTerrainType(\"ground\", \"Data/Textures/mask.dds\")\n"
                               "Z_AddTerrainTexture(\"grass\", \"Data/Textures/grass.dds\")\n";
    // Create is only given the name of level.map; the script that declares the terrain type and
    // texture lies beside it under the same stem.
    fixtures::WriteFileBytes(folder.Path() / "level.mapent", std::vector<uint8_t>(script.begin(), script.end()));

    FrameCounter screen;
    ZLoadingScreen::SetOutput(&screen);
    ZLoadingScreen::ResetLastPair();
    rig.Driver().GetLog()->Calls.clear();
    {
        // The inner scope ends the map's life before the release counts are checked, while the rig
        // and its log still exist.
        ZMap map;
        ZFile* terrainFile = ZFileSystem::GetInstance().Create();
        terrainFile->SetName(fixtures::ToEngine(file.string()).c_str());
        const long created = map.Create(nullptr, terrainFile, &rig.Device());
        ZFileSystem::GetInstance().Destroy(terrainFile);
        // Detached before the fatal asserts: one of them could leave the test early, and the
        // static output would then point at a destroyed local.
        ZLoadingScreen::SetOutput(nullptr);
        ASSERT_EQ(created, 0) << rig.Errors().size();
        ASSERT_NE(ZMap::Textures[0], nullptr) << "the map script declared its texture";

        EXPECT_GT(screen.Frames, 3);
        EXPECT_EQ(screen.LastRight, 167 + 688);
        ASSERT_NE(map.GetMiniMap(), nullptr);
        EXPECT_NE(map.GetMiniMap()->GetFogTexture(), nullptr);
        const ZTerrainRender* terrain = ZTerrainRender::Of(&map);
        ASSERT_NE(terrain, nullptr);
        EXPECT_NE(terrain->GetVertexBuffer(1, 0), nullptr);

        rig.Raw().ClearRecords();
        EXPECT_EQ(map.Render(&rig.Device(), nullptr), 0);
        EXPECT_EQ(map.GetFrameCounter(), 1u);
        EXPECT_EQ(rig.Raw().GetDrawCount(), 2u); // texture 0 in blocks (0, 0) and (1, 0)
        EXPECT_EQ(ZMiniMap::ViewTexture, map.GetMiniMap()->GetSmallTexture());
        // Nothing may be released while the map lives, so the counts after the scope belong to its
        // destruction.
        EXPECT_EQ(Logged("ReleaseVertexBuffer").size(), 0u);
    }
    // One vertex buffer for each of the two blocks, and one index buffer for the single texture in
    // each. With only one texture there is no blend buffer to add to the count.
    EXPECT_EQ(Logged("ReleaseVertexBuffer").size(), 2u);
    EXPECT_EQ(Logged("ReleaseIndexBuffer").size(), 2u);
    // The published pointer refers to a texture of the map's own minimap, so it has to be cleared
    // when the map goes.
    EXPECT_EQ(ZMiniMap::ViewTexture, nullptr);
}
} // namespace
