/*
 * Carries samples from the source through the recogniser to the phrase buffer on a thread of its
 * own. The caller's thread opens and starts the source, and closes it after the join; the
 * recognition thread stops the capture as its last use of the source. Two atomic flags link the
 * threads: one asks the loop to end, the other tells that it has ended.
 */
#include "VoiceRecognition.h"

#include "AudioInError.h"
#include "VoicePhraseBuffer.h"
#include "VoiceRecogniser.h"
#include "VoiceSampleSource.h"

#include <vector>

namespace {

const char* const AudioInTitle = "Audioin Error";
const char* const SpeechTitle = "SpeechAPI Error";

} // namespace

VoiceRecognition::VoiceRecognition(VoiceRecogniser& recogniser, VoiceSampleSource& source, VoicePhraseBuffer& phrases,
                                   ErrorReport report)
    : m_Recogniser(recogniser)
    , m_Source(source)
    , m_Phrases(phrases)
    , m_Report(std::move(report))
{}

VoiceRecognition::~VoiceRecognition()
{
    Stop();
}

bool VoiceRecognition::Start()
{
    // A thread that ended by itself is still joinable and its source still open, so Stop must be
    // called before a new Start can succeed.
    if (m_Thread.joinable() || m_Opened)
        return false;
    if (const int code = m_Source.Open(m_Recogniser.SampleRate()); code != AudioInSuccess) {
        Report(AudioInTitle, "AudioInOpen", AudioInErrorText(code));
        return false;
    }
    m_Opened = true;
    if (const int code = m_Source.Start(); code != AudioInSuccess) {
        Report(AudioInTitle, "AudioInStart", AudioInErrorText(code));
        m_Source.Close();
        m_Opened = false;
        return false;
    }
    StartRecognitionThread();
    return true;
}

void VoiceRecognition::StartRecognitionThread()
{
    // Both flags are set before the thread exists. Set later, m_Running could be read as false at
    // the loop's first test, and m_Listening could overwrite the false of a thread already
    // finished.
    m_Running = true;
    m_Listening = true;
    m_Thread = std::thread(&VoiceRecognition::RecognitionThread, this);
}

void VoiceRecognition::Stop()
{
    // The flag goes down before the wake, so that the woken thread finds it false and does not
    // take the empty read for the end of an utterance.
    m_Running = false;
    m_Source.Wake();
    if (m_Thread.joinable())
        m_Thread.join();
    // Close comes after the join because a source refuses it while recording, and the thread stops
    // the recording on its way out.
    if (m_Opened) {
        if (const int code = m_Source.Close(); code != AudioInSuccess)
            Report(AudioInTitle, "AudioInClose", AudioInErrorText(code));
        m_Opened = false;
    }
}

void VoiceRecognition::RecognitionThread()
{
    // Five recogniser frames per read, the microphone's own pace.
    std::vector<int16_t> samples(m_Recogniser.FrameSize() * 5);
    bool ok = m_Recogniser.Start();
    if (!ok)
        Report(SpeechTitle, "RecogniserStart", m_Recogniser.LastError());
    while (ok && m_Running) {
        size_t copied = 0;
        const int code = m_Source.GetSamples(samples, copied);
        if (code != AudioInSuccess) {
            Report(AudioInTitle, "AudioInGetSamples", AudioInErrorText(code));
            // An overrun has flushed the queue and capture goes on; anything else means the microphone is gone.
            if (code != AudioInOverrun)
                break;
            continue;
        }
        if (!m_Running)
            break;
        if (copied > 0) {
            // After a failure here the results already heard are still taken below; then the loop
            // ends.
            ok = m_Recogniser.Supply(std::span<const int16_t>(samples.data(), copied));
            if (!ok)
                Report(SpeechTitle, "RecogniserSupply", m_Recogniser.LastError());
        } else {
            ok = m_Recogniser.NoMoreData();
            if (!ok)
                Report(SpeechTitle, "RecogniserNoMoreData", m_Recogniser.LastError());
        }
        while (std::optional<VoiceResult> result = m_Recogniser.TakeResult()) {
            if (result->Accepted)
                m_Phrases.Set(result->Text);
            else
                m_Phrases.SetRejected();
        }
    }
    if (const int code = m_Source.Stop(); code != AudioInSuccess)
        Report(AudioInTitle, "AudioInStop", AudioInErrorText(code));
    m_Listening = false;
}

void VoiceRecognition::Report(const char* title, const char* function, const std::string& why) const
{
    if (m_Report)
        m_Report(title, std::string("Function ") + function + " returned: '" + why + "'");
}
