#pragma once
// VoiceRecogniser: turns a stream of 16-bit mono samples into phrases of the vocabulary. Used by one thread
// at a time (the recognition thread while it runs). Start begins a stream; samples are supplied in pieces;
// NoMoreData ends the utterance in progress; results are taken in the order they were heard.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct VoiceResult
{
    std::string Text;
    // Only accepted results are phrases; the others (noise, a guess rejected) are dropped by the caller.
    bool Accepted = true;
};

class VoiceRecogniser
{
public:
    virtual ~VoiceRecogniser() = default;

    // The sampling rate the recogniser expects, in Hz.
    /* 1 */ virtual int SampleRate() const = 0;
    // The number of samples the recogniser prefers per Supply.
    /* 2 */ virtual size_t FrameSize() const = 0;
    // False with LastError when the stream cannot start.
    /* 3 */ virtual bool Start() = 0;
    /* 4 */ virtual bool Supply(std::span<const int16_t> samples) = 0;
    /* 5 */ virtual bool NoMoreData() = 0;
    // The next result heard, if any.
    /* 6 */ virtual std::optional<VoiceResult> TakeResult() = 0;
    /* 7 */ virtual const std::string& LastError() const = 0;
};
