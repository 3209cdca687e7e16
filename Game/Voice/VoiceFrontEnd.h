#pragma once
// VoiceFrontEnd: the voice commands as the game program uses them. StartUp opens the microphone and starts
// listening; the recogniser (the real one over the US English model) is made on the recognition thread as it
// starts, while the game goes on (DeferredRecogniser). When the microphone cannot be set up it returns false,
// nothing runs and the game shows voice as off; a recogniser that cannot be made is reported by the thread,
// which ends (as when the microphone is lost). Update is the frame's voice step;
// the player confirms a phrase by releasing Space (VoiceGame::IsSpaceReleased). ShutDown stops and joins the
// recognition thread before the recogniser and the microphone go; it must run before the program ends,
// also when it ends at once ("game exit"). Main thread only.
#include "VoiceRecognition.h"

#include "VoicePhraseBuffer.h"

#include <memory>

class VoiceGame;
class VoiceRecogniser;
class VoiceSampleSource;

class VoiceFrontEnd
{
public:
    VoiceFrontEnd();
    ~VoiceFrontEnd(); // ShutDown
    VoiceFrontEnd(const VoiceFrontEnd&) = delete;
    VoiceFrontEnd& operator=(const VoiceFrontEnd&) = delete;

    // The pocketsphinx recogniser and SDL's default capture device. Errors go to report.
    bool StartUp(VoiceRecognition::ErrorReport report);
    // Given parts (a file source, a scripted recogniser), which the front end then owns.
    bool StartUp(std::unique_ptr<VoiceRecogniser> recogniser, std::unique_ptr<VoiceSampleSource> source,
                 VoiceRecognition::ErrorReport report);
    void ShutDown();
    bool IsOn() const { return m_Recognition != nullptr; }

    // Once per frame: nothing while voice is off, while a movie plays or while the engine has voice
    // switched off; otherwise the voice step (VoiceStep). The command code of the shown phrase, or 0.
    int Update(VoiceGame& game);

    VoicePhraseBuffer& Phrases() { return m_Phrases; }
    // The source the front end listens to (borrowed; null while voice is off).
    VoiceSampleSource* Source() { return m_Source.get(); }

private:
    VoicePhraseBuffer m_Phrases;
    std::unique_ptr<VoiceRecogniser> m_Recogniser;
    std::unique_ptr<VoiceSampleSource> m_Source;
    std::unique_ptr<VoiceRecognition> m_Recognition;
};
