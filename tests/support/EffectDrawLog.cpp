/*
 * Rebuilds separate draws from the flat call list an effect has recorded, by replaying the calls
 * in order and closing one record at each Begin. A test notes EffectCallCount, draws, then passes
 * that number as from to see just the new draws.
 */
#include "EffectDrawLog.h"

#include "ID3DXEffect.h"

#include <cstring>

std::vector<float> EffectDraw::Floats(const std::string& parameter) const
{
    const auto found = Values.find(parameter);
    if (found == Values.end())
        return {};
    // Whole floats only: 10 bytes give two 4-byte floats and the last 2 bytes are dropped.
    std::vector<float> floats(found->second.size() / sizeof(float));
    if (!floats.empty())
        std::memcpy(floats.data(), found->second.data(), floats.size() * sizeof(float));
    return floats;
}

std::vector<EffectDraw> EffectDraws(const ID3DXEffect& effect, size_t from)
{
    const std::vector<ZD3DXEffectCall> calls = effect.GetCalls();
    std::vector<EffectDraw> draws;
    EffectDraw current;
    // Kept apart from current so it outlives the reset at Begin; a technique selected before from
    // is not seen.
    std::string technique;
    for (size_t i = from; i < calls.size(); ++i) {
        const ZD3DXEffectCall& call = calls[i];
        switch (call.Kind) {
        case ZD3DXEffectCallKind::SetTechnique:
            technique = call.Name;
            break;
        case ZD3DXEffectCallKind::SetValue:
            current.Values[call.Name] = call.Data;
            break;
        case ZD3DXEffectCallKind::SetTexture:
            current.Textures[call.Name] = call.Object;
            break;
        case ZD3DXEffectCallKind::Begin:
            current.Technique = technique;
            current.Passes = call.Index;
            draws.push_back(current);
            current = EffectDraw();
            break;
        default:
            break;
        }
    }
    return draws;
}

size_t EffectCallCount(const ID3DXEffect& effect)
{
    return effect.GetCalls().size();
}
