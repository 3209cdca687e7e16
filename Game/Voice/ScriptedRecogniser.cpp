/*
 * Replays scripted results by sample count. Supply moves due lines from m_Script to m_Ready, and
 * TakeResult hands them out one per call, in script order.
 */
#include "ScriptedRecogniser.h"

ScriptedRecogniser::ScriptedRecogniser(std::vector<Line> script, int rate, size_t frameSize)
    : m_Script(script.begin(), script.end())
    , m_Rate(rate)
    , m_FrameSize(frameSize)
{}

bool ScriptedRecogniser::Start()
{
    ++m_Starts;
    if (!m_StartError.empty()) {
        m_Error = m_StartError;
        return false;
    }
    return true;
}

bool ScriptedRecogniser::Supply(std::span<const int16_t> samples)
{
    m_Supplied += samples.size();
    // Only the front line is tested, so a line with a smaller count waits behind a larger one.
    // With lines at 320 and 640, one supply of 640 samples readies both.
    while (!m_Script.empty() && m_Script.front().AfterSamples <= m_Supplied) {
        m_Ready.push_back(m_Script.front().Result);
        m_Script.pop_front();
    }
    return true;
}

bool ScriptedRecogniser::NoMoreData()
{
    ++m_Ends;
    return true;
}

std::optional<VoiceResult> ScriptedRecogniser::TakeResult()
{
    if (m_Ready.empty())
        return std::nullopt;
    VoiceResult result = m_Ready.front();
    m_Ready.pop_front();
    return result;
}
