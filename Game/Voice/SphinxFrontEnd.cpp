/*
 * Wraps the sphinxbase front end: samples go in through Process and come out as rows of Width
 * floats, read with Frames. An utterance runs Start, Process as often as needed, then End; each of
 * them replaces the rows of the call before, so a caller copies what it wants to keep into a
 * SphinxFrames. Hear does this for a whole utterance at once. The handles made here are freed by
 * their deleters or by the destructor.
 */
#include "SphinxFrontEnd.h"

#include <pocketsphinx.h>
#include <sphinxbase/fe.h>

#include <cstdio>
#include <type_traits>

// Rows of float are passed to the library as its own mfcc_t rows without conversion; a fixed-point
// build would read them as integers.
static_assert(std::is_same_v<mfcc_t, float>, "the library is built with floating-point cepstra");

std::mutex& SphinxFrontEnd::BuildLock()
{
    // Built on first use, which the language makes safe between threads. Create does not take the
    // lock itself: the mutex is not recursive, and the caller already holds it.
    static std::mutex lock;
    return lock;
}

void SphinxSettingsFree::operator()(cmd_ln_s* settings) const
{
    cmd_ln_free_r(settings);
}

void SphinxDecoderFree::operator()(ps_decoder_s* decoder) const
{
    ps_free(decoder);
}

std::string SphinxFrontEnd::WarpText(double warp)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%.3f", warp);
    return text;
}

SphinxSettings SphinxFrontEnd::Settings(bool removeNoise, double warp)
{
    const std::string warpText = WarpText(warp);
    // The end of speech is counted in frames: 20 of 10 ms give 0.2 s. The argument list must end
    // with the null pointer.
    return SphinxSettings(cmd_ln_init(nullptr, ps_args(), TRUE, "-samprate", "16000", "-vad_postspeech", "20",
                                      "-remove_noise", removeNoise ? "yes" : "no", "-warp_params", warpText.c_str(),
                                      nullptr));
}

std::unique_ptr<SphinxFrontEnd> SphinxFrontEnd::Create(const std::string& featureSettings, bool removeNoise,
                                                       double warp)
{
    // The decoder's settings that reach its front end: the rate, the end of speech, noise removal, the warp; the
    // rest comes from the model.
    SphinxSettings settings = Settings(removeNoise, warp);
    // FALSE makes the parsing lenient, so an unknown setting in the model's file does not make it
    // fail.
    if (!settings || !cmd_ln_parse_file_r(settings.get(), ps_args(), featureSettings.c_str(), FALSE))
        return nullptr;
    // The front end keeps a reference to the settings of its own: ours goes with settings.
    fe_t* frontEnd = fe_init_auto_r(settings.get());
    settings.reset();
    if (!frontEnd)
        return nullptr;
    // Rows are laid out Width floats apart, so a front end giving wider frames would write over
    // the next row.
    if (fe_get_output_size(frontEnd) != static_cast<int>(Width)) {
        fe_free(frontEnd);
        return nullptr;
    }
    return std::unique_ptr<SphinxFrontEnd>(new SphinxFrontEnd(frontEnd, warp));
}

SphinxFrontEnd::SphinxFrontEnd(fe_s* frontEnd, double warp)
    : m_FrontEnd(frontEnd)
    , m_Warp(warp)
{}

SphinxFrontEnd::~SphinxFrontEnd()
{
    fe_free(m_FrontEnd);
}

bool SphinxFrontEnd::Start()
{
    m_Count = 0;
    return fe_start_utt(m_FrontEnd) >= 0;
}

void SphinxFrontEnd::Reserve(size_t frames)
{
    // The buffers only grow. Resizing m_Data can move it, so every row pointer is set again;
    // frames already written keep their offsets and stay valid through the new pointers.
    if (m_Rows.size() >= frames)
        return;
    m_Data.resize(frames * Width);
    m_Rows.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        m_Rows[i] = m_Data.data() + i * Width;
}

bool SphinxFrontEnd::Process(std::span<const int16_t> samples)
{
    // Speech starting releases the frames the detector kept before it: room for those and one frame per 10 ms
    // more; whatever does not fit is asked for again.
    int shift = 0, frameSize = 0;
    fe_get_input_size(m_FrontEnd, &shift, &frameSize);
    m_Count = 0;
    const int16_t* next = samples.data();
    size_t left = samples.size();
    while (left > 0) {
        // With a shift of 160, 1600 samples at the first pass reserve 0 + 10 + 64 = 74 rows.
        Reserve(m_Count + left / static_cast<size_t>(shift) + 64);
        // Goes in as the room left and comes back as the number of frames written after the
        // m_Count already there.
        int32 frames = static_cast<int32>(m_Rows.size() - m_Count);
        int32 firstIndex = 0;
        if (fe_process_frames(m_FrontEnd, &next, &left, m_Rows.data() + m_Count, &frames, &firstIndex) < 0)
            return false;
        m_Count += static_cast<size_t>(frames);
        // No frame came out although there was room, so the loop ends rather than risk turning
        // forever.
        if (frames == 0)
            break;
    }
    return true;
}

bool SphinxFrontEnd::End()
{
    // The library writes at most one frame, into row 0, which must exist even if Process never
    // ran.
    Reserve(1);
    int32 frames = 0;
    m_Count = 0;
    if (fe_end_utt(m_FrontEnd, m_Rows[0], &frames) < 0)
        return false;
    m_Count = static_cast<size_t>(frames);
    return true;
}

bool SphinxFrontEnd::InSpeech() const
{
    return fe_get_vad_state(m_FrontEnd) != 0;
}

bool SphinxFrontEnd::Hear(std::span<const int16_t> samples, SphinxFrames& frames)
{
    frames.Data.clear();
    if (!Start() || !Process(samples))
        return false;
    // Copied before End, which reuses row 0.
    frames.Append(Frames());
    if (!End())
        return false;
    frames.Append(Frames());
    return true;
}

void SphinxFrames::Append(std::span<float* const> frames)
{
    for (const float* frame : frames)
        Data.insert(Data.end(), frame, frame + SphinxFrontEnd::Width);
}

size_t SphinxFrames::Count() const
{
    return Data.size() / SphinxFrontEnd::Width;
}

std::span<float*> SphinxFrames::View()
{
    // Append may have moved Data, so the pointers are built afresh at each call.
    Rows.clear();
    for (size_t at = 0; at < Data.size(); at += SphinxFrontEnd::Width)
        Rows.push_back(Data.data() + at);
    return Rows;
}
