#pragma once
// PocketSphinxRecogniser: the real recogniser, pocketsphinx with an acoustic model and dictionary (Debian's
// US English model by default) and the grammar of the vocabulary, so that it can only hear phrases of the
// table. The stream is cut into utterances by the decoder's own speech detection: when speech is followed
// by enough silence (0.2 s), or NoMoreData comes, the utterance ends and its best phrase becomes a result. A
// pause inside a phrase can be as long ("create group ... two", spoken slowly): when speech stops where the best
// path so far is not a whole phrase, the utterance is held open PauseInPhrase frames longer, and speech that
// comes back within them goes on with the same phrase instead of starting another. Sound that never pauses (music,
// a television) would keep one utterance open, growing and hearing nothing: an utterance ends LongestUtterance
// frames after its speech began, longer than any phrase.
//
// The decoder hears the samples with a faint noise floor added (NoiseFloor, about -55 dB of full scale), as
// a microphone always has one: on perfectly silent input between words (digital zeros, as generated speech
// and some capture devices give) the model's features are far from anything it was trained on, and
// phrases are misheard.
//
// The model's cepstral mean normalisation starts from the mean of the speech it was trained on and then follows the
// speech it hears, one utterance behind. The first phrase would thus be heard with a mean that can be far from the
// player's voice and microphone, and is often misheard (heard so, only half of the generated first phrases were heard
// right and a tenth gave another command). The decoders hold the first speech back until MeanFrom of its frames have
// come (or it has ended), take the mean of those frames, and hear them with it; later frames are heard as they come. A
// second of it gives as good a mean as the whole phrase: first phrases are heard as well as when each was heard a
// second time with the mean of all of it, without waiting for a second hearing after the speech. The three decoders
// hear the held frames side by side, each on a thread of its own.
//
// Voices differ in the length of the vocal tract, which moves every formant: a voice far from the model's average
// speaker is misheard more. The decoders hear frames from front ends of the recogniser's own (SphinxFrontEnd),
// whose frequency axis is warped to fit the voice. The warp starts at 1.0 (the voice as it is); a VoiceWarpFinder
// hears the first accepted phrases again at every warp on a thread of its own. After each of FitAfter phrases the
// recogniser asks it for the best warp (waiting, between two utterances, if it has not heard every phrase yet);
// front ends of a new warp hear the input alongside for WarmUp frames, then take over between two utterances.
//
// What the grammar heard is checked before it is accepted; a phrase that fails is a result with Accepted false,
// which is safer than acting on a command the player did not give:
// - A second decoder of the grammar hears the same speech with the front end's noise removal on; it must hear
//   the same command. Noise removal hears noisy speech better but misjudges speech after the noise or the voice
//   changes; where the two disagree, one of them is wrong.
// - A third decoder hears them as free phones (the model's phone language model), about the best any speech can
//   fit the model. The phrase's score per frame of speech must be no worse than MinConfidence below the loop's
//   (Confidence); speech outside the vocabulary and unclear speech fit the loop far better than any phrase.
// - The phrase's words must take up the utterance: at most MaxOutsideWords of its frames may go to silence and
//   noise (OutsideWords; the speech detector keeps about 40 frames of silence around the speech, and as many
//   around speech that comes back after a pause in the phrase, which is allowed for). A sentence
//   heard as a short phrase with the rest of it taken for noise is not what the player said.
// - The phrase must win clearly over the grammar's other commands: the n-best list of the decoder with noise
//   removal is walked (NBestDepth entries at most) to the first sentence of another command, and the phrase must
//   score at least MinMargin per frame better (Margin; none within the depth counts as clear). Speech between two
//   commands is rejected rather than guessed.
//
// Three decoders per object, used by one thread at a time (but for hearing the first speech's held frames; the finder
// has its own). Create fails (null, with the reason) when the model cannot be loaded or the grammar names a word
// without a pronunciation.
#include "SphinxFrontEnd.h"
#include "VoiceRecogniser.h"
#include "VoiceWarpFinder.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct VoiceLanguage
{
    const char* Name;
    std::string ModelFolder; // the acoustic model
    std::string Dictionary;  // the pronunciation dictionary
    std::string Phones;      // the phone language model of the check
};

class PocketSphinxRecogniser : public VoiceRecogniser
{
public:
    static constexpr int Rate = 16000;
    // The largest sample value of the noise floor added to the input.
    static constexpr int NoiseFloor = 60;
    // The least Confidence of an accepted phrase. This and MinMargin are set so that voices and accents unlike
    // those tried give another command for under 1 % of phrases: a phrase is rejected rather than guessed.
    static constexpr double MinConfidence = -11.0;
    // The most frames of an accepted phrase's utterance outside its words; PaddingAroundSpeech more for each time
    // its speech came back after a pause, around which the speech detector keeps silence as well.
    static constexpr int MaxOutsideWords = 60;
    static constexpr int PaddingAroundSpeech = 40;
    // The least Margin of an accepted phrase, and how far down the n-best list another command is looked for.
    static constexpr double MinMargin = 7.0;
    static constexpr int NBestDepth = 10;
    // How much of an utterance is kept for the warp finder: the samples before its speech, and in all.
    static constexpr size_t LeadIn = Rate / 2;
    static constexpr size_t LongestKept = 10 * Rate;
    // How many 10 ms frames of the first speech (with the silence the speech detector keeps before it) the
    // decoders hold back to take its mean.
    static constexpr size_t MeanFrom = 100;
    // How many more 10 ms frames of silence an utterance waits for the rest of an incomplete phrase.
    static constexpr int PauseInPhrase = 40;
    // The most 10 ms frames of an utterance from the start of its speech.
    static constexpr int LongestUtterance = 1000;
    // After how many accepted phrases the front ends take the warp the finder found for the voice.
    static constexpr std::array<int, 2> FitAfter = {3, VoiceWarpFinder::Enough};
    // How many 10 ms frames front ends of a new warp hear before they take over: a front end's speech detection
    // takes the first half second or so for speech while it learns the level of the background.
    static constexpr int WarmUp = 100;

    // The languages the game can listen in: one row, American English, from the installed model.
    static VoiceLanguage DefaultLanguage();

    // The caller owns the recogniser; null with the reason in error.
    static std::unique_ptr<PocketSphinxRecogniser> Create(const VoiceLanguage& language, std::string& error);
    // A recogniser of the language made by the thread that first starts it (DeferredRecogniser.h): what the game
    // gives its recognition thread, so that the model is loaded off the main thread.
    static std::unique_ptr<VoiceRecogniser> CreateDeferred(const VoiceLanguage& language);
    ~PocketSphinxRecogniser() override;

    int SampleRate() const override { return Rate; }
    size_t FrameSize() const override { return Rate / 100; } // one 10 ms frame
    bool Start() override;
    bool Supply(std::span<const int16_t> samples) override;
    bool NoMoreData() override;
    std::optional<VoiceResult> TakeResult() override;
    const std::string& LastError() const override { return m_Error; }

    // The check of the last utterance ended: the phrase's score per frame minus the free phones', in the
    // decoder's scaled log units (0 or above: the phrase fits as well as free phones do). 0 before any.
    double Confidence() const { return m_Confidence; }
    // Sets the least Confidence of an accepted phrase (MinConfidence unless set).
    void SetMinConfidence(double value) { m_MinConfidence = value; }
    // The last utterance's lead over the best sentence of another command in the decoder with noise removal, per
    // frame of speech, in the same units (infinity when no other command is within NBestDepth; 0 before any and
    // when the phrase was already rejected).
    double Margin() const { return m_Margin; }
    // Sets the least Margin of an accepted phrase (MinMargin unless set).
    void SetMinMargin(double value) { m_MinMargin = value; }
    // The last utterance's frames in silence and noise on the decoder's best path, outside the phrase's words (0
    // before any).
    int OutsideWords() const { return m_OutsideWords; }
    // The warp of the frequency axis the decoders hear the voice with (1.0 until it is fitted).
    double Warp() const { return m_Plain->Warp(); }
    // Sets the most OutsideWords of an accepted phrase (MaxOutsideWords unless set).
    void SetMaxOutsideWords(int value) { m_MaxOutsideWords = value; }

private:
    PocketSphinxRecogniser(SphinxSettings config, SphinxDecoder decoder, SphinxDecoder denoised, SphinxDecoder check,
                           std::unique_ptr<SphinxFrontEnd> plain, std::unique_ptr<SphinxFrontEnd> quiet,
                           const VoiceLanguage& language);
    std::array<ps_decoder_s*, 3> Decoders() const { return {m_Decoder.get(), m_Denoised.get(), m_Check.get()}; }
    bool HearFrames();
    bool PauseEnded();
    bool EndUtterance();
    bool Keeping() const { return m_WarpFinder && m_WarpFinder->Wants(); }
    void Keep(std::span<const int16_t> frame);
    bool FitVoice();
    bool HearHeld();
    int FramesOutsideWords(int frames);
    double MarginOver(int command);
    void AddNoiseFloor(std::span<int16_t> samples);

    // The first decoder's settings, then the decoders, are freed after everything below.
    SphinxSettings m_Config;
    SphinxDecoder m_Decoder;
    SphinxDecoder m_Denoised;                    // the grammar with noise removal
    SphinxDecoder m_Check;                       // the free phones
    std::unique_ptr<SphinxFrontEnd> m_Plain;     // the frames m_Decoder and m_Check hear
    std::unique_ptr<SphinxFrontEnd> m_Quiet;     // the frames m_Denoised hears, with noise removal
    SphinxFrames m_CheckFrames;                  // m_Check's copy of m_Plain's
    std::unique_ptr<SphinxFrontEnd> m_NextPlain; // front ends of a new warp, learning the background
    std::unique_ptr<SphinxFrontEnd> m_NextQuiet;
    int m_NextHeard = 0; // the frames they heard
    double m_MinConfidence = MinConfidence;
    double m_Confidence = 0.0;
    double m_MinMargin = MinMargin;
    double m_Margin = 0.0;
    int m_MaxOutsideWords = MaxOutsideWords;
    int m_OutsideWords = 0;
    bool m_InUtterance = false;
    bool m_HeardSpeech = false;
    int m_PauseLeft = -1;               // frames of the pause after speech still to wait; -1 outside a pause
    int m_Resumed = 0;                  // times the utterance's speech came back after a pause
    int m_FramesSinceSpeech = 0;        // frames of the utterance since its speech began
    bool m_MeanFollowsVoice = false;    // the first speech has set the cepstral mean
    std::array<SphinxFrames, 3> m_Held; // the first speech's frames for the plain, denoised and check decoders
    std::vector<int16_t> m_Kept;        // the utterance's samples, as the decoders heard them, while Keeping
    bool m_KeptAll = true;              // m_Kept holds the whole utterance
    std::string m_FeatureSettings;
    std::unique_ptr<VoiceWarpFinder> m_WarpFinder; // until the warp is found
    int m_WarpChecked = 0;                         // the phrases offered to the finder when the warp was last set
    std::deque<VoiceResult> m_Results;
    std::vector<int16_t> m_Frame;
    uint32_t m_NoiseState = 1;
    std::string m_Error;
};
