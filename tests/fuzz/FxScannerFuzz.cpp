// libFuzzer harness: effect text (.fx, with its pass states, samplers and OpenGL program comments) through
// the scanner and the effect stand-in. Any input must give a scan result or a clear error, never a crash.
#include "ID3DXEffect.h"
#include "ZD3DRecordingDevice.h"
#include "ZFxScanner.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZFxScanner scanner;
    scanner.Scan(reinterpret_cast<const char*>(data), size);
    static ZD3DRecordingDevice* device = ZD3DRecordingDevice::Create(4, 4);
    device->SetRecording(false);
    ID3DXEffect::SetCallRecording(false);
    ID3DXEffect* effect = nullptr;
    std::string errors;
    if (ID3DXEffect::Create(device, data, static_cast<UINT>(size), &effect, &errors) == D3D_OK && effect) {
        UINT passes = 0;
        if (effect->Begin(&passes, 0) == D3D_OK) {
            for (UINT pass = 0; pass < passes && pass < 8; ++pass) {
                effect->BeginPass(pass);
                effect->GetPassDesc(pass);
                effect->EndPass();
            }
            effect->End();
        }
        effect->Release();
    }
    return 0;
}
