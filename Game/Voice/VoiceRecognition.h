#pragma once
// VoiceRecognition: the recognition thread (RecognitionThread, started by StartRecognitionThread once the
// source listens). It reads samples from the source, feeds them to the recogniser and writes each accepted
// phrase into the phrase buffer, where the main thread's voice step finds it; speech the recogniser rejected
// is written as a rejection.
//
// Threads: the recogniser and the source (but Wake) are used only by the recognition thread between Start
// and Stop; the phrase buffer is the only data shared with the main thread. Stop clears the running flag,
// wakes the source's wait and joins the thread before anything it uses may go away; the destructor stops.
// The thread ends by itself when the source or the recogniser fails (a lost microphone): errors go to the
// report function, and no phrase arrives after that; the game runs on.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class VoicePhraseBuffer;
class VoiceRecogniser;
class VoiceSampleSource;

class VoiceRecognition
{
public:
    // Called on the main thread or the recognition thread. Receives a title ("Audioin Error", "SpeechAPI Error") and
    // the text "Function <name> returned: '<why>'".
    using ErrorReport = std::function<void(const std::string& title, const std::string& text)>;

    // All three are borrowed and must outlive the object (or the next Stop).
    VoiceRecognition(VoiceRecogniser& recogniser, VoiceSampleSource& source, VoicePhraseBuffer& phrases,
                     ErrorReport report);
    ~VoiceRecognition(); // Stop
    VoiceRecognition(const VoiceRecognition&) = delete;
    VoiceRecognition& operator=(const VoiceRecognition&) = delete;

    // Opens and starts the source at the recogniser's rate, then the thread. False, with the error reported,
    // nothing running and the source closed, when the source cannot be opened or started.
    bool Start();
    // Stops and joins the thread and closes the source. Safe to call again.
    void Stop();
    // The thread runs and listens (false once it ended by itself).
    bool IsListening() const { return m_Listening.load(); }

private:
    // Starts RecognitionThread on its own thread.
    void StartRecognitionThread();
    // The thread's body: samples from the source to the recogniser, phrases to the buffer, while running.
    void RecognitionThread();
    void Report(const char* title, const char* function, const std::string& why) const;

    VoiceRecogniser& m_Recogniser;
    VoiceSampleSource& m_Source;
    VoicePhraseBuffer& m_Phrases;
    ErrorReport m_Report;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Listening{false};
    bool m_Opened = false;
    std::thread m_Thread;
};
