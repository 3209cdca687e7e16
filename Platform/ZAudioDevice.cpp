/*
 * Opens an OpenAL device, speakers or loopback, and makes a context on it current for the whole
 * process; sources and buffers then work against that context. The device and context handles are
 * stored only once both exist, so a failed Open leaves the object closed. Listener calls do
 * nothing while closed, and z is negated on the way in and out because OpenAL's space is
 * right-handed.
 */
#include "ZAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>

namespace {
ALCdevice* AsDevice(void* device)
{
    return static_cast<ALCdevice*>(device);
}

float Length(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
} // namespace

ZAudioDevice::ZAudioDevice()
    : m_Device(nullptr)
    , m_Context(nullptr)
    , m_Output(Output::Speakers)
    , m_Rate(0)
{}

ZAudioDevice::~ZAudioDevice()
{
    Close();
}

// Closes any earlier output first, so it can be called again to switch outputs; sources and
// buffers of the old context do not survive that.
bool ZAudioDevice::Open(Output output, int rate)
{
    Close();
    m_Output = output;
    m_Error.clear();
    ALCdevice* device = nullptr;
    ALCint attributes[16] = {};
    if (output == Output::Loopback) {
        // A null device asks the library itself, which works before anything is opened.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            m_Error = "the OpenAL library has no loopback device (ALC_SOFT_loopback)";
            return false;
        }
        // Extension functions are looked up at run time, so either pointer may be null and is
        // tested before use.
        auto open =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        device = open ? open(nullptr) : nullptr;
        if (!device || !supported || !supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            if (device)
                alcCloseDevice(device);
            m_Error = "the OpenAL loopback device cannot mix stereo floats at " + std::to_string(rate) + " Hz";
            return false;
        }
        // A loopback device has no format of its own, so channels, sample type and rate must all
        // be given. HRTF is off to keep the stereo mix plain. The list ends with 0.
        const ALCint wanted[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
        for (size_t i = 0; i < sizeof(wanted) / sizeof(wanted[0]); ++i)
            attributes[i] = wanted[i];
    } else {
        device = alcOpenDevice(nullptr);
        if (!device) {
            m_Error = "no audio output device could be opened";
            return false;
        }
    }
    // For speakers the array is still all zero, so null is passed and the device picks its own
    // settings.
    ALCcontext* context = alcCreateContext(device, attributes[0] ? attributes : nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        m_Error = "no OpenAL context could be made on the audio device";
        return false;
    }
    m_Device = device;
    m_Context = context;
    // The device may run at another rate than asked; rate stays only as the fallback if the query
    // writes nothing.
    ALCint frequency = rate;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    m_Rate = frequency;
    // The distance model belongs to the context, so it must be set again after each Open.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // Zero vectors fail the length test in SetListener and so select the default orientation.
    SetListener(zero, zero, zero, zero);
    return true;
}

void ZAudioDevice::Close()
{
    // The order matters: a context should not be current when destroyed, and must be gone before
    // its device is closed.
    if (m_Context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(m_Context));
    }
    if (m_Device)
        alcCloseDevice(AsDevice(m_Device));
    m_Context = nullptr;
    m_Device = nullptr;
    m_Rate = 0;
}

bool ZAudioDevice::Render(float* out, int frames)
{
    if (!m_Context || m_Output != Output::Loopback || !out || frames <= 0)
        return false;
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(AsDevice(m_Device), "alcRenderSamplesSOFT"));
    if (!render)
        return false;
    // The library writes two floats per frame, so 512 frames need room for 1024 floats in out.
    render(AsDevice(m_Device), out, frames);
    return true;
}

void ZAudioDevice::SetListener(const float position[3], const float velocity[3], const float forward[3],
                               const float up[3])
{
    if (!m_Context)
        return;
    alListener3f(AL_POSITION, position[0], position[1], -position[2]);
    alListener3f(AL_VELOCITY, velocity[0], velocity[1], -velocity[2]);
    float orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    const float f = Length(forward);
    const float u = Length(up);
    const float dot = forward[0] * up[0] + forward[1] * up[1] + forward[2] * up[2];
    // Rejects vectors that are almost zero or within about 2.6 degrees of parallel, since they
    // define no orientation. Scaling by f * u makes the test independent of their lengths.
    if (f > 1e-6f && u > 1e-6f && std::fabs(dot) < 0.999f * f * u) {
        orientation[0] = forward[0];
        orientation[1] = forward[1];
        orientation[2] = -forward[2];
        orientation[3] = up[0];
        orientation[4] = up[1];
        orientation[5] = -up[2];
    }
    alListenerfv(AL_ORIENTATION, orientation);
}

void ZAudioDevice::GetListenerPosition(float position[3]) const
{
    position[0] = position[1] = position[2] = 0.0f;
    if (!m_Context)
        return;
    alGetListener3f(AL_POSITION, &position[0], &position[1], &position[2]);
    position[2] = -position[2];
}

// Negative gain becomes 0, as OpenAL rejects it; there is no upper clamp. A gain set while closed
// is dropped, and a new context starts at 1.
void ZAudioDevice::SetMasterGain(float gain)
{
    if (m_Context)
        alListenerf(AL_GAIN, gain < 0.0f ? 0.0f : gain);
}
