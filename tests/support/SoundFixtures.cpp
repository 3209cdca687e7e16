/*
 * Makes sine-tone WAV files for sound tests and measures the level of mixed output. The writer
 * produces 16-bit PCM, while the measuring functions take float samples, with left and right
 * interleaved for ChannelRms.
 */
#include "support/SoundFixtures.h"

#include "support/FileFixtures.h"

#include <algorithm>
#include <cmath>

namespace fixtures {
namespace {
// Writes the lowest byte first, as WAV requires: 0x1234 in 2 bytes becomes 34 12.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
} // namespace

std::string ToneWav(const Tone& tone)
{
    const uint32_t frames = static_cast<uint32_t>(tone.Seconds * tone.Rate);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(tone.Channels) * 2;
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. One
    // second of stereo at 44100 Hz has 176400 data bytes and stores 176436.
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(tone.Channels), 2);
    Put(out, static_cast<uint32_t>(tone.Rate), 4);
    Put(out, static_cast<uint32_t>(tone.Rate * tone.Channels * 2), 4);
    Put(out, static_cast<uint32_t>(tone.Channels * 2), 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    const double pi = std::acos(-1.0);
    for (uint32_t f = 0; f < frames; ++f) {
        const double s = std::sin(2.0 * pi * tone.Frequency * f / tone.Rate);
        for (int c = 0; c < tone.Channels; ++c) {
            // Channel 0 uses the left amplitude and any further channel the right.
            const double amplitude = c == 0 ? tone.Left : tone.Right;
            Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * amplitude * 32767.0))), 2);
        }
    }
    return out;
}

void WriteToneWav(const std::filesystem::path& file, const Tone& tone)
{
    WriteBytes(file, ToneWav(tone));
}

double ChannelRms(const std::vector<float>& frames, int channel)
{
    double sum = 0.0;
    size_t n = 0;
    // Steps by two, so channel 1 reads samples 1, 3, 5. Empty input gives 0 instead of dividing by
    // zero.
    for (size_t i = static_cast<size_t>(channel); i < frames.size(); i += 2, ++n)
        sum += static_cast<double>(frames[i]) * frames[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

double Peak(const std::vector<float>& frames)
{
    double peak = 0.0;
    for (float v : frames)
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}
} // namespace fixtures
