#pragma once
// EffectDrawLog: the draws of an effect as the stand-in effect recorded them. Each Begin of the effect marks
// one draw; a draw carries the technique selected last and the values and textures set since the previous
// draw (per-object values) in the order of the calls.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ID3DXEffect;

struct EffectDraw
{
    std::string Technique;
    std::map<std::string, std::vector<uint8_t>> Values; // SetValue: the bytes
    std::map<std::string, const void*> Textures;        // SetTexture: the native texture
    uint32_t Passes = 0;

    bool Has(const std::string& parameter) const { return Values.count(parameter) || Textures.count(parameter); }
    // The value's bytes read as floats (empty when the parameter was not set).
    std::vector<float> Floats(const std::string& parameter) const;
};

// The draws of the effect's calls from call index `from` on.
std::vector<EffectDraw> EffectDraws(const ID3DXEffect& effect, size_t from = 0);
// Number of calls the effect has recorded (a mark for EffectDraws).
size_t EffectCallCount(const ID3DXEffect& effect);
