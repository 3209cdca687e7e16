#pragma once
// SphinxFrontEnd: the decoder's front end run apart from it, turning samples into cepstral frames that the decoder
// hears with ps_process_cep, with a warp of its own of the frequency axis. A shorter vocal tract puts every formant
// of a voice higher; the front end's filterbank is stretched by the warp (frequency over warp) so that the voice
// comes out nearer the model's average speaker. Warp 1.0 hears the voice as it is.
//
// Its speech detection is the decoder's own: frames come out only around speech, and InSpeech tells whether the
// last frame was speech. The library builds a filterbank's warp through state shared by the whole process: every
// front end and decoder is made under BuildLock, with the warp given explicitly.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct cmd_ln_s;
struct fe_s;
struct ps_decoder_s;

// The library's handles, freed by their owners' destruction.
struct SphinxSettingsFree
{
    void operator()(cmd_ln_s* settings) const;
};
struct SphinxDecoderFree
{
    void operator()(ps_decoder_s* decoder) const;
};
using SphinxSettings = std::unique_ptr<cmd_ln_s, SphinxSettingsFree>;
using SphinxDecoder = std::unique_ptr<ps_decoder_s, SphinxDecoderFree>;

// Frames kept apart from a front end. A decoder normalises the frames it hears in place: every decoder hears
// frames of its own.
struct SphinxFrames
{
    std::vector<float> Data;
    std::vector<float*> Rows;

    void Assign(std::span<float* const> frames)
    {
        Data.clear();
        Append(frames);
    }
    void Append(std::span<float* const> frames);
    size_t Count() const;
    // The frames as the decoder takes them; valid until the frames change.
    std::span<float*> View();
};

class SphinxFrontEnd
{
public:
    // The values of a frame.
    static constexpr size_t Width = 13;
    // The lock every front end and decoder of the process is made under.
    static std::mutex& BuildLock();
    // The warp's text as the library's settings take it.
    static std::string WarpText(double warp);
    // The settings every front end and decoder of the recogniser starts from: 16 kHz, speech ends after 0.2 s of
    // silence, the front end's noise removal and warp as given (a decoder adds its model and search). Null when
    // refused.
    static SphinxSettings Settings(bool removeNoise, double warp);

    // featureSettings: the model's feature parameters file; removeNoise: the front end's noise removal. Null when
    // the settings are refused. The caller holds BuildLock.
    static std::unique_ptr<SphinxFrontEnd> Create(const std::string& featureSettings, bool removeNoise, double warp);
    ~SphinxFrontEnd();
    SphinxFrontEnd(const SphinxFrontEnd&) = delete;
    SphinxFrontEnd& operator=(const SphinxFrontEnd&) = delete;

    double Warp() const { return m_Warp; }
    bool Start();
    // The frames of the samples (and of any the last call left short of a frame), valid until the next call.
    bool Process(std::span<const int16_t> samples);
    // The last frame of the utterance, from what is left short of a frame.
    bool End();
    std::span<float*> Frames() { return {m_Rows.data(), m_Count}; }
    bool InSpeech() const;
    // A whole utterance's frames, from Start to End, into frames.
    bool Hear(std::span<const int16_t> samples, SphinxFrames& frames);

private:
    SphinxFrontEnd(fe_s* frontEnd, double warp);
    void Reserve(size_t frames);

    fe_s* m_FrontEnd;
    double m_Warp;
    std::vector<float> m_Data;
    std::vector<float*> m_Rows;
    size_t m_Count = 0;
};
