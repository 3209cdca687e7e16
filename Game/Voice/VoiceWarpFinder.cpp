/*
 * Scores each offered phrase at all the warps on a worker thread and adds the results to totals
 * from which Found picks one. Offer queues samples under the lock and the worker takes them in
 * order. Scores, frames, fits and the heard count are shared under that lock, and one condition
 * variable serves both directions: new work or stop for the worker, progress for Found.
 */
#include "VoiceWarpFinder.h"

#include "SphinxFrontEnd.h"

#include <pocketsphinx.h>

#include <memory>

VoiceWarpFinder::VoiceWarpFinder(std::function<ps_decoder_s*()> makeDecoder, std::string featureSettings)
    : m_MakeDecoder(std::move(makeDecoder))
    , m_FeatureSettings(std::move(featureSettings))
    , m_Thread([this] { Run(); })
{}

VoiceWarpFinder::~VoiceWarpFinder()
{
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. A phrase being heard is finished first; those still queued are dropped.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void VoiceWarpFinder::Offer(std::vector<int16_t> samples)
{
    if (!Wants())
        return;
    ++m_Offered;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Waiting.push_back(std::move(samples));
    }
    m_Wake.notify_all();
}

double VoiceWarpFinder::Found()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Wake.wait(lock, [this] { return m_Heard == m_Offered; });
    double found = 1.0, best = 0.0;
    bool any = false;
    for (size_t i = 0; i < Warps.size(); ++i) {
        if (m_Frames[i] <= 0.0)
            continue;
        // Summing before dividing gives long phrases more weight: -9000 over 100 frames and -3000
        // over 50 make -80 per frame.
        const double perFrame = m_Score[i] / m_Frames[i];
        if (!any || perFrame > best) {
            found = Warps[i];
            best = perFrame;
            any = true;
        }
    }
    // Counts the phrases whose own best warp lies on the same side of 1.0 as the winner. With 6
    // heard and 1.10 found, 4 must fit above 1.0, as 3 * 4 >= 2 * 6. Phrases that could not be
    // scored count as heard but never as agreeing.
    int agree = 0;
    for (size_t i = 0; i < Warps.size(); ++i)
        if ((Warps[i] - 1.0) * (found - 1.0) > 0.0)
            agree += m_Fits[i];
    return 3 * agree >= 2 * m_Heard ? found : 1.0;
}

void VoiceWarpFinder::Run()
{
    ps_decoder_t* decoder = nullptr;
    bool made = false;
    int heard = 0;
    while (heard < Enough) {
        std::vector<int16_t> samples;
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Wake.wait(lock, [this] { return m_Stop || !m_Waiting.empty(); });
            if (m_Stop)
                break;
            samples = std::move(m_Waiting.front());
            m_Waiting.pop_front();
        }
        // Made on first need, so that a recogniser that never accepts a phrase makes no decoder.
        if (!made) {
            // Set before the attempt, so a decoder that could not be made is not tried again.
            made = true;
            decoder = m_MakeDecoder();
        }
        if (decoder)
            Hear(decoder, samples);
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Counted even without a decoder or a usable score, or Found would wait for ever.
            heard = ++m_Heard;
        }
        m_Wake.notify_all();
    }
    if (decoder)
        ps_free(decoder);
}

void VoiceWarpFinder::Hear(ps_decoder_s* decoder, const std::vector<int16_t>& samples)
{
    // A front end per warp, each hearing the phrase from its start: the warps differ in nothing else.
    std::array<double, Warps.size()> score{}, frames{};
    SphinxFrames heard;
    for (size_t i = 0; i < Warps.size(); ++i) {
        std::unique_ptr<SphinxFrontEnd> frontEnd;
        {
            std::lock_guard<std::mutex> building(SphinxFrontEnd::BuildLock());
            frontEnd = SphinxFrontEnd::Create(m_FeatureSettings, false, Warps[i]);
        }
        if (!frontEnd || !frontEnd->Hear(samples, heard))
            continue;
        const std::span<float*> rows = heard.View();
        // The whole phrase at once: it is heard with the mean of its own speech.
        int32 pathScore = 0;
        // A warp that fails at any step keeps 0 frames, which leaves it out of this phrase's
        // comparison and adds nothing to the totals.
        if (rows.empty() || ps_start_utt(decoder) < 0 ||
            ps_process_cep(decoder, rows.data(), static_cast<int>(rows.size()), FALSE, TRUE) < 0 ||
            ps_end_utt(decoder) < 0 || !ps_get_hyp(decoder, &pathScore))
            continue;
        score[i] = pathScore;
        frames[i] = ps_get_n_frames(decoder);
    }
    size_t fits = Warps.size(); // the warp this phrase fits best
    for (size_t i = 0; i < Warps.size(); ++i)
        if (frames[i] > 0.0 && (fits == Warps.size() || score[i] / frames[i] > score[fits] / frames[fits]))
            fits = i;
    // Locked only now that the decoding is over, so the totals take in a phrase in one step.
    std::lock_guard<std::mutex> lock(m_Lock);
    if (fits < Warps.size())
        ++m_Fits[fits];
    for (size_t i = 0; i < Warps.size(); ++i) {
        m_Score[i] += score[i];
        m_Frames[i] += frames[i];
    }
}
