#pragma once
// DeferredRecogniser: a recogniser made by the thread that first starts it. Making the real one loads its model and
// grammar, which takes long enough to hold up the first frame: given to the recognition thread, it is made there when
// the thread starts, while the program goes on; samples wait in the source until it is ready (phrases are simply not
// heard before). The rate and the frame size are known beforehand. When making it fails, Start fails with the reason
// as LastError (the recognition thread reports it and ends), and every later call fails too.
//
// Threads: SampleRate and FrameSize may be called from any thread; the rest is used by one thread at a time, as any
// recogniser is (VoiceRecogniser.h).
#include "VoiceRecogniser.h"

#include <functional>
#include <memory>

class DeferredRecogniser : public VoiceRecogniser
{
public:
    // Makes the recogniser, or gives null with the reason in error.
    using Maker = std::function<std::unique_ptr<VoiceRecogniser>(std::string& error)>;

    DeferredRecogniser(Maker maker, int rate, size_t frameSize);

    int SampleRate() const override { return m_Rate; }
    size_t FrameSize() const override { return m_FrameSize; }
    bool Start() override;
    bool Supply(std::span<const int16_t> samples) override;
    bool NoMoreData() override;
    std::optional<VoiceResult> TakeResult() override;
    const std::string& LastError() const override;

    // The recogniser made (null before the first Start and when making it failed).
    VoiceRecogniser* Made() const { return m_Made.get(); }

private:
    bool Ready();

    Maker m_Maker;
    const int m_Rate;
    const size_t m_FrameSize;
    std::unique_ptr<VoiceRecogniser> m_Made;
    std::string m_Error;
};
