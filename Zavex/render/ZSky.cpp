/*
 * Paints the sky as a stack of coloured strips sent straight to the Direct3D 9 device. For each
 * strip edge, Render gets the angle of the view ray from RowElevation and its colour from
 * ColourAt, and the device blends between the edges. The vertices are built on the stack and drawn
 * in one call, and no state is kept from one frame to the next.
 */
#include "render/ZSky.h"

#include "IDirect3DDevice9.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr float QuarterTurnHalf = 0.7853982f; // 45 degrees: where the blend reaches the zenith and the haze

// a and b blended channel by channel, t from 0 (a) to 1 (b).
uint32_t Blend(uint32_t a, uint32_t b, float t)
{
    // The result is opaque whatever alpha the two inputs carry.
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float from = static_cast<float>((a >> shift) & 0xFFu);
        const float to = static_cast<float>((b >> shift) & 0xFFu);
        // Adding 0.5 rounds to the nearest whole value: red going from 140 to 66 at t 0.25 is
        // 121.5, which becomes 122. With t within 0 to 1 a channel cannot spill into its
        // neighbour.
        result |= static_cast<uint32_t>(from + (to - from) * t + 0.5f) << shift;
    }
    return result;
}

struct SkyVertex
{
    // The order must match D3DFVF_XYZRHW with D3DFVF_DIFFUSE: four position floats, then the
    // colour.
    float X, Y, Z, Rhw;
    uint32_t Colour;
};
static_assert(sizeof(SkyVertex) == 20, "the sky's vertex stride is 20 bytes");

// Render states the sky sets, put back after it.
constexpr D3DRENDERSTATETYPE SavedStates[] = {D3DRS_ZENABLE,         D3DRS_ZWRITEENABLE, D3DRS_ALPHABLENDENABLE,
                                              D3DRS_ALPHATESTENABLE, D3DRS_CULLMODE,     D3DRS_LIGHTING};
} // namespace

uint32_t ZSky::ColourAt(float elevation)
{
    // Only NaN differs from itself. It would pass through the clamp and reach an undefined
    // float-to-integer conversion in Blend.
    if (!(elevation == elevation))
        return HorizonColour;
    const float t = std::clamp(elevation / QuarterTurnHalf, -1.0f, 1.0f);
    return t >= 0.0f ? Blend(HorizonColour, ZenithColour, t) : Blend(HorizonColour, HazeColour, -t);
}

float ZSky::RowElevation(ZCamera& camera, float row)
{
    const ZVector3 forward = camera.GetLookAt() - camera.GetPosition();
    const float length = forward.Length();
    // The clamp keeps rounding from pushing the ratio outside asin's domain; a camera that looks
    // at its own position counts as level.
    const float pitch = length > 0.0f ? std::asin(std::clamp(forward.y / length, -1.0f, 1.0f)) : 0.0f;
    // Runs from +1 at the top row through 0 in the middle to -1 at the bottom, scaled by the
    // half-angle's tangent. With a 90 degree field of view the top row lies 45 degrees above the
    // pitch.
    const float up = (1.0f - 2.0f * row) * std::tan(camera.GetFOV() * 0.5f);
    return pitch + std::atan(up);
}

void ZSky::Render(ZCamera& camera, float left, float top, float width, float height)
{
    auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    // The negated comparisons also reject a NaN size.
    if (!device || !(width > 0.0f) || !(height > 0.0f))
        return;
    SkyVertex vertices[SkyBands * 6];
    const float right = left + width;
    float rowTop = top;
    uint32_t colourTop = ColourAt(RowElevation(camera, 0.0f));
    for (int band = 0; band < SkyBands; ++band) {
        const float row = static_cast<float>(band + 1) / static_cast<float>(SkyBands);
        const float rowBottom = top + height * row;
        const uint32_t colourBottom = ColourAt(RowElevation(camera, row));
        SkyVertex* v = vertices + band * 6;
        v[0] = {left, rowTop, 1.0f, 1.0f, colourTop};
        v[1] = {right, rowTop, 1.0f, 1.0f, colourTop};
        v[2] = {left, rowBottom, 1.0f, 1.0f, colourBottom};
        v[3] = v[2];
        v[4] = v[1];
        v[5] = {right, rowBottom, 1.0f, 1.0f, colourBottom};
        // The next band starts from exactly this edge and colour, so neighbouring bands meet
        // without a gap or a colour step.
        rowTop = rowBottom;
        colourTop = colourBottom;
    }

    DWORD saved[std::size(SavedStates)] = {};
    for (size_t i = 0; i < std::size(SavedStates); ++i)
        device->GetRenderState(SavedStates[i], &saved[i]);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Null shaders select the fixed-function pipeline, which the texture stage setup above relies
    // on.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // The call reads the vertices from the stack array before it returns. It also unbinds stream
    // 0, so later draws must set their own vertex buffer.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, SkyBands * 2, vertices, sizeof(SkyVertex));
    for (size_t i = 0; i < std::size(SavedStates); ++i)
        device->SetRenderState(SavedStates[i], saved[i]);
}
