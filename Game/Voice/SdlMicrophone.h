#pragma once
// SdlMicrophone: the microphone through SDL2's audio capture, 16-bit mono at the asked rate (SDL converts
// from what the device records). SDL's audio thread writes into an AudioInQueue; the reader takes samples
// from it. States: closed -> opened (Open) -> recording (Start) -> stopped (Stop) -> closed (Close); Close
// refuses a recording microphone. Without a capture device Open fails, and the game runs without voice.
#include "AudioInQueue.h"
#include "VoiceSampleSource.h"

#include <chrono>
#include <cstdint>

class SdlMicrophone : public VoiceSampleSource
{
public:
    explicit SdlMicrophone(std::chrono::milliseconds timeOut = std::chrono::milliseconds(10000));
    ~SdlMicrophone() override; // stops and closes

    int Open(int rate) override;
    int Start() override;
    int GetSamples(std::span<int16_t> buffer, size_t& copied) override;
    int Stop() override;
    int Close() override;
    void Wake() override;

    // The status and pending samples of the last GetSamples (AudioInQueue's Status).
    int LastStatus() const { return m_Status; }
    size_t LastPending() const { return m_Pending; }

private:
    static void Record(void* user, uint8_t* stream, int length);

    enum class State
    {
        Closed,
        Opened,
        Recording,
        Stopped,
    };

    AudioInQueue m_Queue;
    uint32_t m_Device = 0;
    bool m_AudioStarted = false;
    State m_State = State::Closed;
    int m_Status = 0;
    size_t m_Pending = 0;
};
