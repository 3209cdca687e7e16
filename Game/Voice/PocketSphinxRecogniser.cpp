#include "PocketSphinxRecogniser.h"

#include "DeferredRecogniser.h"
#include "VoiceGrammar.h"
#include "VoicePhrases.h"
#include "core/ZStartUpClock.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/feat.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define ZAVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAVEX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(ZAVEX_ADDRESS_SANITIZER)
// Debian's sphinxbase is built without frame pointers: a leak report's allocation stack stops in the library's own
// allocator unless stacks are unwound the slow way, and the suppressions (tests/lsan.supp) could then name only the
// whole library, not the grammar parser whose leaks they are.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {

const char* const SearchName = "voice";

// The decoder's own log is silenced once for the process (it is global in the library).
void SilenceDecoderLog()
{
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

// The phones of a pronunciation, with "{word}" replaced by the dictionary's phones of that word.
bool ResolvePhones(ps_decoder_t* decoder, const std::string& phones, std::string& resolved)
{
    if (phones.empty() || phones.front() != '{') {
        resolved = phones;
        return true;
    }
    const std::string word = phones.substr(1, phones.size() - 2);
    char* found = ps_lookup_word(decoder, word.c_str());
    if (!found)
        return false;
    resolved = found;
    ckd_free(found);
    return true;
}

// The dictionary the decoders load: the grammar's own (VoiceDictionary) of the language's dictionary, made by the first
// decoder of the process and kept for the rest in an anonymous in-memory file, which the decoders read by its name
// under /proc. Loading the whole dictionary took a decoder seconds. When the grammar's dictionary cannot be made (the
// language's dictionary does not read, no in-memory file) the decoders are given the language's dictionary itself,
// and its faults are told as before.
std::string DictionaryFile(const std::string& dictionary)
{
    static std::mutex guard;
    static std::map<std::string, std::string> made;
    std::lock_guard<std::mutex> lock(guard);
    if (auto found = made.find(dictionary); found != made.end())
        return found->second;
    std::string file = dictionary;
    std::ifstream full(dictionary);
    const std::string text = full ? VoiceDictionary(full) : std::string();
    if (!text.empty()) {
        const int descriptor = memfd_create("voice-dictionary", MFD_CLOEXEC);
        size_t written = 0;
        while (descriptor >= 0 && written < text.size()) {
            const ssize_t now = write(descriptor, text.data() + written, text.size() - written);
            if (now <= 0)
                break;
            written += static_cast<size_t>(now);
        }
        if (written == text.size())
            file = "/proc/self/fd/" + std::to_string(descriptor);
        else if (descriptor >= 0)
            close(descriptor);
    }
    made.emplace(dictionary, file);
    return file;
}

// The settings of a decoder: the front ends' (speech ends after 0.2 s of silence; SphinxFrontEnd::Settings) with
// the language's model and dictionary. Every sentence a decoder hears is as likely as any other, so the language
// weight and word insertion are neutral, which hears synthetic and noisy speech best. removeNoise: the front end's
// noise removal, which hears noisy speech better but follows the noise it has heard, so that speech after a change
// of room or voice comes out worse.
SphinxSettings DecoderSettings(const VoiceLanguage& language, bool removeNoise)
{
    SphinxSettings settings = SphinxFrontEnd::Settings(removeNoise, 1.0);
    if (settings) {
        cmd_ln_set_str_r(settings.get(), "-hmm", language.ModelFolder.c_str());
        cmd_ln_set_str_r(settings.get(), "-dict", DictionaryFile(language.Dictionary).c_str());
        cmd_ln_set_float_r(settings.get(), "-lw", 1.0);
        cmd_ln_set_float_r(settings.get(), "-wip", 1.0);
    }
    return settings;
}

// The settings of a decoder of the grammar. The word-exit beam is narrower than the default: the lattice the n-best
// list is drawn from stays small, so that the list takes a few milliseconds at the end of speech instead of up to
// 80. Each frame is scored with the 8 best densities of the model's codebooks instead of 4: more phrases heard right
// for about a quarter more CPU.
SphinxSettings GrammarSettings(const VoiceLanguage& language, bool removeNoise)
{
    SphinxSettings settings = DecoderSettings(language, removeNoise);
    if (settings) {
        cmd_ln_set_float_r(settings.get(), "-wbeam", 1e-20);
        cmd_ln_set_int_r(settings.get(), "-topn", 8);
    }
    return settings;
}

// The settings of the check: context-independent phones, as good a reference as phones in context and much faster.
SphinxSettings CheckSettings(const VoiceLanguage& language)
{
    SphinxSettings settings = DecoderSettings(language, false);
    if (settings)
        cmd_ln_set_boolean_r(settings.get(), "-allphone_ci", true);
    return settings;
}

// The words of the table the dictionary lacks, and the grammar of the phrases as the decoder's search.
bool LoadVocabulary(ps_decoder_t* decoder, std::string& error)
{
    for (const VoicePronunciation& extra : VoiceExtraPronunciations()) {
        char* known = ps_lookup_word(decoder, extra.Word.c_str());
        if (known) {
            ckd_free(known);
            continue;
        }
        std::string phones;
        if (!ResolvePhones(decoder, extra.Phones, phones) ||
            ps_add_word(decoder, extra.Word.c_str(), phones.c_str(), FALSE) < 0) {
            error = "no pronunciation for \"" + extra.Word + "\"";
            return false;
        }
    }
    const std::string grammar = VoiceGrammarJsgf();
    if (ps_set_jsgf_string(decoder, SearchName, grammar.c_str()) < 0 || ps_set_search(decoder, SearchName) < 0) {
        error = "the grammar of the phrases does not load (a word without a pronunciation?)";
        return false;
    }
    return true;
}

// Starts an utterance of a decoder that hears frames from a front end of its own. From samples, the decoder's
// own front end holds the frames before speech back, and the decoder is past the utterance's start before
// the first frame comes, so that it is heard without the padding the start would give it; a single sample,
// short of a frame, does the same here, and frames are heard as they would be from samples.
bool StartUtterance(ps_decoder_t* decoder)
{
    const int16 sample = 0;
    return ps_start_utt(decoder) >= 0 && ps_process_raw(decoder, &sample, 1, FALSE, FALSE) >= 0;
}

// The decoder hears frames of an utterance.
bool Hear(ps_decoder_t* decoder, std::span<float*> frames)
{
    return frames.empty() || ps_process_cep(decoder, frames.data(), static_cast<int>(frames.size()), FALSE, FALSE) >= 0;
}

// The model's feature parameters, which the front ends are made with.
std::string FeatureSettings(const VoiceLanguage& language)
{
    return language.ModelFolder + "/feat.params";
}

} // namespace

VoiceLanguage PocketSphinxRecogniser::DefaultLanguage()
{
    return {"American English Full", "/usr/share/pocketsphinx/model/en-us/en-us",
            "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict",
            "/usr/share/pocketsphinx/model/en-us/en-us-phone.lm.bin"};
}

std::unique_ptr<PocketSphinxRecogniser> PocketSphinxRecogniser::Create(const VoiceLanguage& language,
                                                                       std::string& error)
{
    SilenceDecoderLog();
    // Each decoder holds its settings while it lives; the object keeps the first decoder's as well.
    SphinxSettings config = GrammarSettings(language, false);
    const SphinxSettings denoisedConfig = GrammarSettings(language, true);
    const SphinxSettings checkConfig = CheckSettings(language);
    std::unique_lock<std::mutex> building(SphinxFrontEnd::BuildLock());
    SphinxDecoder decoder(config ? ps_init(config.get()) : nullptr);
    SphinxDecoder denoised(decoder && denoisedConfig ? ps_init(denoisedConfig.get()) : nullptr);
    SphinxDecoder check(denoised && checkConfig ? ps_init(checkConfig.get()) : nullptr);
    const std::string featureSettings = FeatureSettings(language);
    std::unique_ptr<SphinxFrontEnd> plain = check ? SphinxFrontEnd::Create(featureSettings, false, 1.0) : nullptr;
    std::unique_ptr<SphinxFrontEnd> quiet = plain ? SphinxFrontEnd::Create(featureSettings, true, 1.0) : nullptr;
    building.unlock();
    if (!quiet) {
        error = config && denoisedConfig && checkConfig
                    ? "no acoustic model or dictionary at " + language.ModelFolder + " and " + language.Dictionary
                    : "the recogniser's settings were refused";
        return nullptr;
    }
    ps_decoder_t* const grammar = decoder.get();
    ps_decoder_t* const grammarDenoised = denoised.get();
    ps_decoder_t* const phones = check.get();
    std::unique_ptr<PocketSphinxRecogniser> recogniser(
        new PocketSphinxRecogniser(std::move(config), std::move(decoder), std::move(denoised), std::move(check),
                                   std::move(plain), std::move(quiet), language));
    if (!LoadVocabulary(grammar, error) || !LoadVocabulary(grammarDenoised, error))
        return nullptr;
    if (ps_set_allphone_file(phones, SearchName, language.Phones.c_str()) < 0 ||
        ps_set_search(phones, SearchName) < 0) {
        error = "no phone language model at " + language.Phones;
        return nullptr;
    }
    return recogniser;
}

std::unique_ptr<VoiceRecogniser> PocketSphinxRecogniser::CreateDeferred(const VoiceLanguage& language)
{
    return std::make_unique<DeferredRecogniser>(
        [language](std::string& error) -> std::unique_ptr<VoiceRecogniser> {
            ZStartUpClock::Scope timed("recogniser");
            return Create(language, error);
        },
        Rate, Rate / 100);
}

PocketSphinxRecogniser::PocketSphinxRecogniser(SphinxSettings config, SphinxDecoder decoder, SphinxDecoder denoised,
                                               SphinxDecoder check, std::unique_ptr<SphinxFrontEnd> plain,
                                               std::unique_ptr<SphinxFrontEnd> quiet, const VoiceLanguage& language)
    : m_Config(std::move(config))
    , m_Decoder(std::move(decoder))
    , m_Denoised(std::move(denoised))
    , m_Check(std::move(check))
    , m_Plain(std::move(plain))
    , m_Quiet(std::move(quiet))
    , m_FeatureSettings(FeatureSettings(language))
{
    // The finder's decoder is the plain one's twin, made on the finder's thread when it first needs it.
    m_WarpFinder = std::make_unique<VoiceWarpFinder>(
        [language]() -> ps_decoder_t* {
            std::lock_guard<std::mutex> building(SphinxFrontEnd::BuildLock());
            const SphinxSettings settings = GrammarSettings(language, false);
            SphinxDecoder twin(settings ? ps_init(settings.get()) : nullptr);
            std::string error;
            if (twin && !LoadVocabulary(twin.get(), error))
                return nullptr;
            return twin.release();
        },
        m_FeatureSettings);
}

PocketSphinxRecogniser::~PocketSphinxRecogniser()
{
    if (m_InUtterance)
        for (ps_decoder_t* decoder : Decoders())
            ps_end_utt(decoder);
}

bool PocketSphinxRecogniser::Start()
{
    if (m_InUtterance)
        return true;
    for (ps_decoder_t* decoder : Decoders())
        if (!StartUtterance(decoder)) {
            m_Error = "the decoder cannot start an utterance";
            return false;
        }
    if (!FitVoice() || !m_Plain->Start() || !m_Quiet->Start()) {
        m_Error = "the front end cannot start an utterance";
        return false;
    }
    // The utterance's own state, whichever way the last one ended.
    m_InUtterance = true;
    m_HeardSpeech = false;
    m_KeptAll = true;
    m_PauseLeft = -1;
    m_Resumed = 0;
    m_FramesSinceSpeech = 0;
    return true;
}

bool PocketSphinxRecogniser::Supply(std::span<const int16_t> samples)
{
    // Frame by frame, so that the end of speech is found as soon as the decoder's detector sees it.
    while (!samples.empty()) {
        if (!m_InUtterance && !Start())
            return false;
        const size_t count = std::min(samples.size(), FrameSize());
        m_Frame.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
        AddNoiseFloor(m_Frame);
        if (Keeping())
            Keep(m_Frame);
        if (!m_Plain->Process(m_Frame) || !m_Quiet->Process(m_Frame) || !HearFrames()) {
            m_Error = "the decoder refused the samples";
            return false;
        }
        if (m_NextPlain) {
            // Their frames go nowhere yet: they learn the input's background.
            if (!m_NextPlain->Process(m_Frame) || !m_NextQuiet->Process(m_Frame)) {
                m_Error = "the front end refused the samples";
                return false;
            }
            ++m_NextHeard;
        }
        samples = samples.subspan(count);
        const bool inSpeech = m_Plain->InSpeech();
        if (inSpeech) {
            m_HeardSpeech = true;
            m_Resumed += m_PauseLeft >= 0;
            m_PauseLeft = -1;
        }
        if (!m_HeardSpeech)
            continue;
        // The first speech is heard once MeanFrom of its frames have come, or when it ends before.
        if (!m_MeanFollowsVoice && (m_Held[0].Count() >= MeanFrom || !inSpeech) && !HearHeld()) {
            m_Error = "the decoder refused the samples";
            return false;
        }
        const bool tooLong = ++m_FramesSinceSpeech > LongestUtterance;
        if ((tooLong || (!inSpeech && PauseEnded())) && !EndUtterance())
            return false;
    }
    return true;
}

void PocketSphinxRecogniser::AddNoiseFloor(std::span<int16_t> samples)
{
    // Uniform in [-NoiseFloor, NoiseFloor] from a small linear congruential generator of this object's own:
    // repeatable, and nothing shared between recognisers.
    constexpr uint32_t Span = 2 * NoiseFloor + 1;
    for (int16_t& sample : samples) {
        m_NoiseState = m_NoiseState * 1103515245u + 12345u;
        const int noise = static_cast<int>((m_NoiseState >> 16) % Span) - NoiseFloor;
        sample = static_cast<int16_t>(std::clamp(sample + noise, -32768, 32767));
    }
}

bool PocketSphinxRecogniser::HearFrames()
{
    if (!m_MeanFollowsVoice) {
        // The first speech is held until its mean is known.
        m_Held[0].Append(m_Plain->Frames());
        m_Held[1].Append(m_Quiet->Frames());
        return true;
    }
    // The decoders hear the frames the front ends made last, the check a copy of the plain decoder's.
    m_CheckFrames.Assign(m_Plain->Frames());
    return Hear(m_Check.get(), m_CheckFrames.View()) && Hear(m_Decoder.get(), m_Plain->Frames()) &&
           Hear(m_Denoised.get(), m_Quiet->Frames());
}

bool PocketSphinxRecogniser::HearHeld()
{
    // Each decoder takes the mean it will have once it has heard the held frames (of those and whatever it heard
    // before), and hears them. The decoders share nothing: the others hear them on threads of their own while the
    // first hears them here, so that the speech waits for the slowest decoder rather than for all of them in turn
    // (when no thread can be started, a decoder hears them here when its result is asked for).
    if (m_Held[0].Count() == 0) {
        // No speech for the plain front end (the one that decides where speech is): nothing to take a mean from.
        m_Held[1] = SphinxFrames();
        return true;
    }
    m_MeanFollowsVoice = true;
    m_Held[2] = m_Held[0];
    const auto hear = [](ps_decoder_t* decoder, SphinxFrames* held) {
        const std::span<float*> frames = held->View();
        if (frames.empty())
            return true;
        cmn_t* mean = ps_get_feat(decoder)->cmn_struct;
        const double count = mean->nframe + static_cast<double>(frames.size());
        for (int i = 0; i < mean->veclen; ++i) {
            double sum = mean->sum[i];
            for (const float* frame : frames)
                sum += frame[i];
            mean->cmn_mean[i] = static_cast<mfcc_t>(sum / count);
        }
        return Hear(decoder, frames);
    };
    const std::array<ps_decoder_t*, 3> decoders = Decoders();
    std::array<std::future<bool>, 2> others;
    for (size_t i = 0; i < others.size(); ++i)
        others[i] = std::async(std::launch::async | std::launch::deferred, hear, decoders[i + 1], &m_Held[i + 1]);
    bool heard = hear(decoders[0], &m_Held[0]);
    for (std::future<bool>& other : others)
        heard = other.get() && heard;
    for (SphinxFrames& held : m_Held)
        held = SphinxFrames();
    return heard;
}

bool PocketSphinxRecogniser::PauseEnded()
{
    if (m_PauseLeft < 0) {
        // The best path so far, which need not reach the grammar's end.
        int32 score = 0;
        const char* partial = ps_get_hyp(m_Decoder.get(), &score);
        m_PauseLeft = partial && PhraseToCommand(partial) != 0 ? 0 : PauseInPhrase;
    }
    return m_PauseLeft-- == 0;
}

bool PocketSphinxRecogniser::NoMoreData()
{
    return !m_InUtterance || EndUtterance();
}

bool PocketSphinxRecogniser::EndUtterance()
{
    m_InUtterance = false;
    if (!m_Plain->End() || !m_Quiet->End() || !HearFrames() || (!m_MeanFollowsVoice && !HearHeld())) {
        m_Error = "the decoder cannot end the utterance";
        return false;
    }
    bool ended = true;
    for (ps_decoder_t* decoder : Decoders())
        ended = ps_end_utt(decoder) >= 0 && ended;
    if (!ended) {
        m_Error = "the decoder cannot end the utterance";
        return false;
    }
    if (m_HeardSpeech) {
        int32 score = 0, loopScore = 0, denoisedScore = 0;
        const char* hypothesis = ps_get_hyp(m_Decoder.get(), &score);
        const char* loop = ps_get_hyp(m_Check.get(), &loopScore);
        const char* denoised = ps_get_hyp(m_Denoised.get(), &denoisedScore);
        const int frames = std::max(1, ps_get_n_frames(m_Decoder.get()));
        const std::string text = hypothesis ? hypothesis : "";
        // Without a path through the phones (it cannot happen with speech) the phrase stands unchecked.
        m_Confidence = loop && *loop ? double(score - loopScore) / frames : 0.0;
        m_OutsideWords = FramesOutsideWords(frames);
        // Only a whole phrase of the table, heard alike with and without noise removal, clearly enough, taking up
        // the utterance and clearly above the others, is a result to act on. The n-best list is the slow part of the
        // end of an utterance: it is walked only when the rest passed.
        const int command = PhraseToCommand(text);
        const bool clear = command != 0 && denoised && PhraseToCommand(denoised) == command &&
                           m_Confidence >= m_MinConfidence &&
                           m_OutsideWords <= m_MaxOutsideWords + PaddingAroundSpeech * m_Resumed;
        m_Margin = clear ? MarginOver(command) : 0.0;
        const bool accepted = clear && m_Margin >= m_MinMargin;
        m_Results.push_back({text, accepted});
        // An accepted phrase is heard again at every warp, to fit the player's voice.
        if (accepted && m_KeptAll && m_WarpFinder && m_WarpFinder->Wants())
            m_WarpFinder->Offer(std::move(m_Kept));
        m_Kept.clear();
    }
    return true;
}

void PocketSphinxRecogniser::Keep(std::span<const int16_t> frame)
{
    if (!m_KeptAll)
        return;
    m_Kept.insert(m_Kept.end(), frame.begin(), frame.end());
    if (!m_HeardSpeech && m_Kept.size() > LeadIn)
        m_Kept.erase(m_Kept.begin(), m_Kept.end() - static_cast<std::ptrdiff_t>(LeadIn));
    if (m_Kept.size() > LongestKept) {
        m_KeptAll = false;
        std::vector<int16_t>().swap(m_Kept);
    }
}

bool PocketSphinxRecogniser::FitVoice()
{
    // Between utterances: front ends of a new warp that have heard enough of the input take over; once the finder
    // has had each of FitAfter phrases, front ends of the warp it found start hearing the input.
    if (m_NextPlain && m_NextHeard >= WarmUp && !m_NextPlain->InSpeech()) {
        m_Plain = std::move(m_NextPlain);
        m_Quiet = std::move(m_NextQuiet);
    }
    if (!m_WarpFinder || m_WarpFinder->Offered() == m_WarpChecked)
        return true;
    m_WarpChecked = m_WarpFinder->Offered();
    if (std::find(FitAfter.begin(), FitAfter.end(), m_WarpChecked) == FitAfter.end())
        return true;
    const double warp = m_WarpFinder->Found();
    if (!m_WarpFinder->Wants())
        m_WarpFinder.reset();
    if (m_NextPlain && warp == m_NextPlain->Warp())
        return true;
    m_NextPlain.reset();
    m_NextQuiet.reset();
    if (warp == m_Plain->Warp())
        return true;
    std::lock_guard<std::mutex> building(SphinxFrontEnd::BuildLock());
    m_NextPlain = SphinxFrontEnd::Create(m_FeatureSettings, false, warp);
    m_NextQuiet = SphinxFrontEnd::Create(m_FeatureSettings, true, warp);
    m_NextHeard = 0;
    return m_NextPlain && m_NextQuiet && m_NextPlain->Start() && m_NextQuiet->Start();
}

int PocketSphinxRecogniser::FramesOutsideWords(int frames)
{
    // The decoder's fillers (silence, noise, the utterance's start and end) are spelled "<...>" or "[...]".
    int inWords = 0;
    for (ps_seg_t* segment = ps_seg_iter(m_Decoder.get()); segment; segment = ps_seg_next(segment)) {
        const char* word = ps_seg_word(segment);
        int first = 0, last = 0;
        ps_seg_frames(segment, &first, &last);
        if (word && word[0] != '<' && word[0] != '[')
            inWords += last - first + 1;
    }
    return std::max(0, frames - inWords);
}

double PocketSphinxRecogniser::MarginOver(int command)
{
    // The list comes best first, normally with the phrase heard (the same words, maybe other fillers); when even
    // its first sentence is another command's, the phrase leads by nothing.
    double margin = std::numeric_limits<double>::infinity();
    std::optional<int32> best;
    const int frames = std::max(1, ps_get_n_frames(m_Denoised.get()));
    ps_nbest_t* nbest = ps_nbest(m_Denoised.get());
    for (int n = 0; nbest && n < NBestDepth; nbest = ps_nbest_next(nbest), ++n) {
        int32 score = 0;
        const char* text = ps_nbest_hyp(nbest, &score);
        if (!best)
            best = score;
        if (text && PhraseToCommand(text) != command) {
            margin = double(*best - score) / frames;
            break;
        }
    }
    if (nbest)
        ps_nbest_free(nbest);
    return margin;
}

std::optional<VoiceResult> PocketSphinxRecogniser::TakeResult()
{
    if (m_Results.empty())
        return std::nullopt;
    VoiceResult result = std::move(m_Results.front());
    m_Results.pop_front();
    return result;
}
