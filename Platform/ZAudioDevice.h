#pragma once
// ZAudioDevice: the audio output over OpenAL Soft, one device with one current context. It plays either to
// the system's default output or, for tests and machines without a sound card, into OpenAL Soft's loopback
// device (ALC_SOFT_loopback), which mixes only when Render is called and hands the mixed stereo frames to
// the caller.
//
// Coordinates are the engine's (left-handed: x right, y up, z forward); the device turns them into
// OpenAL's right-handed space. The listener's gain is the master volume. A listener orientation of zero
// vectors (or parallel ones) stands for "facing +z with +y up".
//
// At most one device is open in a process at a time (the OpenAL context is process-wide). Main thread only:
// OpenAL Soft's own mixing thread (speaker output) is the library's business.
#include "ZExport.h"

#include <cstdint>
#include <string>

class ZAVEX_API ZAudioDevice
{
public:
    enum class Output
    {
        Speakers,
        Loopback,
    };
    static constexpr int LoopbackChannels = 2; // Render gives interleaved left, right floats

    ZAudioDevice();
    ~ZAudioDevice(); // Close
    ZAudioDevice(const ZAudioDevice&) = delete;
    ZAudioDevice& operator=(const ZAudioDevice&) = delete;

    // Opens the output and makes its context current; the loopback mixes at rate Hz. False (with the reason
    // in GetError) when no device or context can be made; then nothing else here does anything.
    bool Open(Output output, int rate = 44100);
    void Close();
    bool IsOpen() const { return m_Context != nullptr; }
    bool IsLoopback() const { return m_Output == Output::Loopback; }
    int GetRate() const { return m_Rate; }
    const std::string& GetError() const { return m_Error; }

    // Loopback only: mixes frames stereo frames into out (2 x frames floats, -1 to 1). False otherwise.
    bool Render(float* out, int frames);

    // Listener in engine coordinates; velocity in units per second.
    void SetListener(const float position[3], const float velocity[3], const float forward[3], const float up[3]);
    void GetListenerPosition(float position[3]) const;
    // 0 to 1.
    void SetMasterGain(float gain);

private:
    void* m_Device;  // ALCdevice*
    void* m_Context; // ALCcontext*
    Output m_Output;
    int m_Rate;
    std::string m_Error;
};
