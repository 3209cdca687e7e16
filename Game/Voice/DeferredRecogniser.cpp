/*
 * Forwards to a recogniser that the first Start makes through the maker; the outcome, an object or
 * an error text, decides how later calls answer.
 */
#include "DeferredRecogniser.h"

DeferredRecogniser::DeferredRecogniser(Maker maker, int rate, size_t frameSize)
    : m_Maker(std::move(maker))
    , m_Rate(rate)
    , m_FrameSize(frameSize)
{}

bool DeferredRecogniser::Start()
{
    if (!m_Made && m_Maker) {
        // Made once; the maker and what it holds go with the attempt.
        Maker maker = std::move(m_Maker);
        // A moved-from std::function may still hold a target; null makes sure that a later Start
        // skips the making.
        m_Maker = nullptr;
        m_Made = maker(m_Error);
        if (m_Made && m_Made->SampleRate() != m_Rate) {
            m_Error = "the recogniser made hears " + std::to_string(m_Made->SampleRate()) + " Hz, not " +
                      std::to_string(m_Rate) + " Hz";
            m_Made.reset();
        }
        // Ready takes an empty error to mean not started, so a failed making must leave a text.
        if (!m_Made && m_Error.empty())
            m_Error = "the recogniser could not be made";
    }
    return m_Made && m_Made->Start();
}

bool DeferredRecogniser::Ready()
{
    if (!m_Made && m_Error.empty())
        m_Error = "the recogniser has not been started";
    return m_Made != nullptr;
}

bool DeferredRecogniser::Supply(std::span<const int16_t> samples)
{
    return Ready() && m_Made->Supply(samples);
}

bool DeferredRecogniser::NoMoreData()
{
    return Ready() && m_Made->NoMoreData();
}

std::optional<VoiceResult> DeferredRecogniser::TakeResult()
{
    // Goes round Ready, so asking for a result before Start sets no error text.
    return m_Made ? m_Made->TakeResult() : std::nullopt;
}

const std::string& DeferredRecogniser::LastError() const
{
    return m_Made ? m_Made->LastError() : m_Error;
}
