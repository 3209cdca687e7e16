// Fonts as GUI sheets and scripts ask for them: a face name, a height, a width, a weight and a slant, then
// a text measured and drawn into a box on the recording device. Input: height (4 bytes, little-endian,
// signed), width (2 bytes), weight (2 bytes), flags (1 byte: bit 0 italic, the rest picks the drawing
// format), the face name up to a zero byte, then the text (at most 64 bytes, as a label holds).
#include "ID3DXFont.h"
#include "ZD3DRecordingDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
uint32_t Take(const uint8_t*& data, size_t& size, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes && size > 0; ++i, ++data, --size)
        value |= static_cast<uint32_t>(*data) << (8 * i);
    return value;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZD3DRecordingDevice* device = ZD3DRecordingDevice::Create(640, 480);
    const auto height = static_cast<int32_t>(Take(data, size, 4));
    const auto width = static_cast<UINT>(Take(data, size, 2));
    const auto weight = static_cast<UINT>(Take(data, size, 2));
    const uint32_t flags = Take(data, size, 1);
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::string face(reinterpret_cast<const char*>(data), end ? static_cast<size_t>(end - data) : size);
    const size_t used = end ? face.size() + 1 : size;
    const std::string text(reinterpret_cast<const char*>(data + used), std::min<size_t>(size - used, 64));

    ID3DXFont* font = nullptr;
    const long created =
        D3DXCreateFontA(device, height, width, weight, 0, flags & 1, 1, 0, 0, 0, end ? face.c_str() : nullptr, &font);
    if (created != D3D_OK || !font) {
        if (font || D3DXGetLastFontError()[0] == 0)
            std::abort(); // a refusal leaves no font and says why
        return 0;
    }
    RECT box{0, 0, 200, 100};
    font->DrawTextA(nullptr, text.c_str(), static_cast<int32_t>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK, 0);
    RECT target{10, 10, 210, 110};
    const DWORD format = ((flags >> 1) & 0x3F) | ((flags & 0x80) ? DT_NOCLIP : 0);
    font->DrawTextA(nullptr, text.c_str(), -1, &target, format, 0xFFFFFFFF);
    font->Release();
    device->ClearRecords();
    return 0;
}
