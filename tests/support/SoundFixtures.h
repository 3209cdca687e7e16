#pragma once
// Sound fixtures: 16-bit PCM WAV files of sine tones written by the test itself, and level measures of
// mixed stereo float frames.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {
struct Tone
{
    double Frequency = 440.0;
    double Seconds = 0.5;
    int Rate = 22050;
    int Channels = 1;
    double Left = 0.5;  // amplitude of the first channel (0 to 1)
    double Right = 0.5; // amplitude of the second channel, for stereo
};

// The bytes of a WAV file holding the tone.
std::string ToneWav(const Tone& tone);
void WriteToneWav(const std::filesystem::path& file, const Tone& tone);

// Root mean square of one channel (0 left, 1 right) of interleaved stereo frames.
double ChannelRms(const std::vector<float>& frames, int channel);
// Largest absolute value of all samples.
double Peak(const std::vector<float>& frames);
} // namespace fixtures
