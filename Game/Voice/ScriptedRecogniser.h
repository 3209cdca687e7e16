#pragma once
// ScriptedRecogniser: a recogniser that hears what it is told to. Each scripted result becomes ready once
// the samples supplied since construction reach its count; the recogniser otherwise only counts.
#include "VoiceRecogniser.h"

#include <deque>
#include <vector>

class ScriptedRecogniser : public VoiceRecogniser
{
public:
    struct Line
    {
        size_t AfterSamples;
        VoiceResult Result;
    };

    explicit ScriptedRecogniser(std::vector<Line> script, int rate = 16000, size_t frameSize = 320);

    int SampleRate() const override { return m_Rate; }
    size_t FrameSize() const override { return m_FrameSize; }
    bool Start() override;
    bool Supply(std::span<const int16_t> samples) override;
    bool NoMoreData() override;
    std::optional<VoiceResult> TakeResult() override;
    const std::string& LastError() const override { return m_Error; }

    // What the recogniser has been given (read after the recognition thread stopped).
    size_t SamplesSupplied() const { return m_Supplied; }
    int Starts() const { return m_Starts; }
    int Ends() const { return m_Ends; }

    // A failure to script: the next call of that kind fails with this error.
    void FailStart(const std::string& error) { m_StartError = error; }

private:
    std::deque<Line> m_Script;
    std::deque<VoiceResult> m_Ready;
    int m_Rate;
    size_t m_FrameSize;
    size_t m_Supplied = 0;
    int m_Starts = 0;
    int m_Ends = 0;
    std::string m_StartError;
    std::string m_Error;
};
