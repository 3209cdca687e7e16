/*
 * Records through an SDL capture device whose callback, on SDL's audio thread, writes into m_Queue
 * while the reader's thread takes samples out in GetSamples. m_State decides which calls are
 * accepted; a call out of order returns AudioInWrongState and changes nothing in the device. Every
 * failure in Open leaves the state Closed, so Open can be tried again.
 */
#include "SdlMicrophone.h"

#include "AudioInError.h"

#include <SDL.h>

SdlMicrophone::SdlMicrophone(std::chrono::milliseconds timeOut)
    : m_Queue(timeOut)
{}

SdlMicrophone::~SdlMicrophone()
{
    // Stop comes first because Close refuses a recording microphone. In other states the refusals
    // are harmless. The device is closed before m_Queue is destroyed, so no callback can reach a
    // dead queue.
    Stop();
    Close();
}

int SdlMicrophone::Open(int rate)
{
    if (m_State != State::Closed)
        return AudioInWrongState;
    if (rate <= 0)
        return AudioInInvalidArgument;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return AudioInNoDriver;
    m_AudioStarted = true;
    // SDL gives a negative count when it cannot list the devices; that is treated as having none.
    // The audio subsystem is reference counted, so each failure from here on gives back the one
    // reference taken above.
    if (SDL_GetNumAudioDevices(1) <= 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_AudioStarted = false;
        return AudioInInvalidDevice;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(AudioInQueue::BufferSamples);
    want.callback = &SdlMicrophone::Record;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The last argument, 0, allows no change from the wanted format, so SDL converts and have
    // needs no check. The device opens paused: nothing is recorded until Start.
    m_Device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (m_Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_AudioStarted = false;
        return AudioInCannotOpen;
    }
    m_State = State::Opened;
    return AudioInSuccess;
}

int SdlMicrophone::Start()
{
    if (m_State == State::Closed)
        return AudioInWrongState;
    m_Queue.Reset();
    m_Status = 0;
    SDL_PauseAudioDevice(m_Device, 0);
    m_State = State::Recording;
    return AudioInSuccess;
}

int SdlMicrophone::GetSamples(std::span<int16_t> buffer, size_t& copied)
{
    // Cleared before the state check, so that a refused call also reports no samples.
    copied = 0;
    if (m_State != State::Recording)
        return AudioInWrongState;
    return m_Queue.Read(buffer, copied, m_Status, m_Pending);
}

int SdlMicrophone::Stop()
{
    if (m_State != State::Recording)
        return AudioInWrongState;
    // Once paused, SDL's audio thread no longer calls Record.
    SDL_PauseAudioDevice(m_Device, 1);
    m_State = State::Stopped;
    return AudioInSuccess;
}

int SdlMicrophone::Close()
{
    if (m_State == State::Recording || m_State == State::Closed)
        return AudioInWrongState;
    SDL_CloseAudioDevice(m_Device);
    m_Device = 0;
    if (m_AudioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_AudioStarted = false;
    m_State = State::Closed;
    return AudioInSuccess;
}

void SdlMicrophone::Wake()
{
    m_Queue.Wake();
}

void SdlMicrophone::Record(void* user, uint8_t* stream, int length)
{
    auto* microphone = static_cast<SdlMicrophone*>(user);
    // The length is in bytes and a mono sample takes two: 1024 bytes are 512 samples.
    microphone->m_Queue.Write(
        std::span<const int16_t>(reinterpret_cast<const int16_t*>(stream), static_cast<size_t>(length) / 2));
}
