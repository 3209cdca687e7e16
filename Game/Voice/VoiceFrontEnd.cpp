/*
 * Owns the recogniser, the sample source and the recognition that links them to the phrase buffer,
 * and runs the voice step on that buffer. The recognition only borrows the other parts, which
 * decides the order in StartUp and ShutDown.
 */
#include "VoiceFrontEnd.h"

#include "PocketSphinxRecogniser.h"
#include "SdlMicrophone.h"
#include "VoiceCommands.h"
#include "VoiceGame.h"
#include "VoiceRecogniser.h"
#include "VoiceSampleSource.h"

VoiceFrontEnd::VoiceFrontEnd() = default;

VoiceFrontEnd::~VoiceFrontEnd()
{
    ShutDown();
}

bool VoiceFrontEnd::StartUp(VoiceRecognition::ErrorReport report)
{
    return StartUp(PocketSphinxRecogniser::CreateDeferred(PocketSphinxRecogniser::DefaultLanguage()),
                   std::make_unique<SdlMicrophone>(), std::move(report));
}

bool VoiceFrontEnd::StartUp(std::unique_ptr<VoiceRecogniser> recogniser, std::unique_ptr<VoiceSampleSource> source,
                            VoiceRecognition::ErrorReport report)
{
    ShutDown();
    auto recognition = std::make_unique<VoiceRecognition>(*recogniser, *source, m_Phrases, std::move(report));
    // On failure the new recognition is destroyed before the parts it refers to, and the members
    // stay null, so IsOn is false.
    if (!recognition->Start())
        return false;
    // Moving the pointers leaves the objects where they are, so the recognition's references stay
    // valid.
    m_Recogniser = std::move(recogniser);
    m_Source = std::move(source);
    m_Recognition = std::move(recognition);
    return true;
}

void VoiceFrontEnd::ShutDown()
{
    // The thread first, then what it used.
    m_Recognition.reset();
    m_Source.reset();
    m_Recogniser.reset();
}

int VoiceFrontEnd::Update(VoiceGame& game)
{
    if (!IsOn() || game.State() == VoiceGameState::Movie || !game.IsVoiceEnabled())
        return 0;
    return VoiceStep(game, m_Phrases);
}
