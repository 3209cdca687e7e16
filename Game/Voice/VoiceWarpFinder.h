#pragma once
// VoiceWarpFinder: finds the warp of the frequency axis that fits a player's voice best (vocal tract length
// normalisation: a shorter vocal tract puts every formant higher). It hears the player's first accepted phrases
// again at every warp of Warps, each phrase at once with the mean of its own speech, on a thread of its own with a
// decoder of the grammar of its own (made when the first phrase comes, freed when Enough were heard). The warp at
// which the best paths score best per frame, over the phrases heard so far, is the voice's, if the phrases agree:
// at least two thirds of them must each fit best at a warp on the same side of 1.0. Phrases of several voices in
// turn (players taking turns at one microphone) pull to both sides, and no one warp fits them; they get 1.0.
//
// Offer, Offered and Found are called by one thread (the recogniser's). Found waits until every phrase offered so
// far is heard: what it returns depends on the phrases only, not on how fast the finder's thread ran.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ps_decoder_s;

class VoiceWarpFinder
{
public:
    static constexpr std::array<double, 8> Warps = {0.80, 0.85, 0.90, 0.95, 1.00, 1.05, 1.10, 1.15};
    // How many phrases it hears in all.
    static constexpr int Enough = 10;

    // makeDecoder: makes a decoder of the grammar (null when it cannot: nothing is found), which the finder then
    // owns; featureSettings: the model's feature parameters. Both are used on the finder's thread.
    VoiceWarpFinder(std::function<ps_decoder_s*()> makeDecoder, std::string featureSettings);
    ~VoiceWarpFinder(); // stops the thread and joins it
    VoiceWarpFinder(const VoiceWarpFinder&) = delete;
    VoiceWarpFinder& operator=(const VoiceWarpFinder&) = delete;

    // Whether it still takes phrases.
    bool Wants() const { return m_Offered < Enough; }
    // A phrase's samples, with some silence around it; ignored once it has Enough.
    void Offer(std::vector<int16_t> samples);
    int Offered() const { return m_Offered; }
    // The best warp over the phrases offered so far, once they are all heard (1.0 when none could be heard).
    double Found();

private:
    void Run();
    void Hear(ps_decoder_s* decoder, const std::vector<int16_t>& samples);

    std::function<ps_decoder_s*()> m_MakeDecoder;
    std::string m_FeatureSettings;
    int m_Offered = 0; // the caller's thread only

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<std::vector<int16_t>> m_Waiting;
    int m_Heard = 0;
    bool m_Stop = false;
    std::array<double, Warps.size()> m_Score{};  // the best paths' scores, summed over the phrases heard
    std::array<double, Warps.size()> m_Frames{}; // and their frames
    std::array<int, Warps.size()> m_Fits{};      // the phrases that fit each warp best
    std::thread m_Thread;                        // last: it starts once the rest is made
};
