/*
 * Decodes sound through libsndfile, either from a file on disk or from borrowed bytes that five
 * callbacks present as a file. Both ways of opening copy the format out of SF_INFO and end in
 * Finish, which refuses what can't be played before a Read is possible. Read counts the frames it
 * delivers in m_Position; set against m_Frames, that count tells a normal end from a file cut
 * short, so Rewind must reset it. ReadAll is built on Rewind and Read, and ReadAllMono on ReadAll.
 */
#include "ZSoundFile.h"

#include "ZFileIO.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
SNDFILE* AsFile(void* file)
{
    return static_cast<SNDFILE*>(file);
}

sf_count_t MemoryLength(void* user)
{
    return static_cast<ZSoundFile::MemoryView*>(user)->Size;
}

// Moves Position as fseek would, with -1 for an unknown whence or a target before the start. Since
// base is never negative, only a positive offset can overflow the sum.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    auto* view = static_cast<ZSoundFile::MemoryView*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = view->Position;
    else if (whence == SEEK_END)
        base = view->Size;
    else if (whence != SEEK_SET)
        return -1;
    // Both values are bounded by the caller's size_t and libsndfile's own offsets; refuse overflow.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return -1;
    // A target past the end lands on the end: with Size 100 and Position 90, moving on by 20 gives
    // 100, not 110. Position thus stays within 0..Size, which MemoryRead relies on.
    view->Position = std::min<sf_count_t>(base + offset, view->Size);
    return view->Position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user)
{
    auto* view = static_cast<ZSoundFile::MemoryView*>(user);
    if (count <= 0)
        return 0;
    // Not negative, because seeking and reading both keep Position at or below Size. At the end n
    // becomes 0, which libsndfile takes as end of file.
    const sf_count_t left = view->Size - view->Position;
    const sf_count_t n = std::min(count, left);
    if (n > 0)
        std::memcpy(out, view->Data + view->Position, static_cast<size_t>(n));
    view->Position += n;
    return n;
}

// SF_VIRTUAL_IO has a slot for writing; the handle is opened with SFM_READ, so this only fills it
// and accepts no bytes.
sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<ZSoundFile::MemoryView*>(user)->Position;
}
} // namespace

ZSoundFile::ZSoundFile()
    : m_File(nullptr)
    , m_Channels(0)
    , m_Rate(0)
    , m_Frames(0)
    , m_Position(0)
{}

ZSoundFile::~ZSoundFile()
{
    Close();
}

// The handle is closed before the memory view it reads through is dropped. m_Name and m_Error
// stay, so the last reason can still be read after closing.
void ZSoundFile::Close()
{
    if (m_File)
        sf_close(AsFile(m_File));
    m_File = nullptr;
    m_Memory = MemoryView();
    m_Channels = 0;
    m_Rate = 0;
    m_Frames = 0;
    m_Position = 0;
}

// Drops the handle, so IsOpen is false afterwards, and puts m_Name in front of the reason; callers
// must have set m_Name first. It returns false so that a check can fail in one statement.
bool ZSoundFile::Fail(std::string reason)
{
    if (m_File)
        sf_close(AsFile(m_File));
    m_File = nullptr;
    m_Error = m_Name + ": " + reason;
    return false;
}

bool ZSoundFile::Open(const char* enginePath)
{
    Close();
    m_Name = enginePath ? enginePath : "";
    m_Error.clear();
    std::string path;
    if (!enginePath || !enginePath[0] || !ZPlatformResolve(enginePath, path))
        return Fail("no such file");
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // Without a handle there is no object to ask, so sf_strerror(nullptr) is used: it tells why
    // the last open failed.
    if (!file)
        return Fail(std::string("not a sound file that can be read (") + sf_strerror(nullptr) + ")");
    m_Channels = info.channels;
    m_Rate = info.samplerate;
    m_Frames = info.frames;
    return Finish(file, nullptr);
}

bool ZSoundFile::OpenMemory(const void* data, size_t size)
{
    Close();
    m_Name = "<memory>";
    m_Error.clear();
    // Null with size 0 passes this test and is left to libsndfile to judge as an empty file.
    if (!data && size)
        return Fail("no data");
    m_Memory.Data = static_cast<const unsigned char*>(data);
    m_Memory.Size = static_cast<int64_t>(std::min<size_t>(size, INT64_MAX));
    m_Memory.Position = 0;
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    SF_INFO info{};
    // libsndfile copies io but keeps the pointer to m_Memory and calls back with it while the
    // handle is open. The view must therefore stay at this address, which holds because the class
    // can't be copied.
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &m_Memory);
    if (!file)
        return Fail(std::string("not a sound file that can be read (") + sf_strerror(nullptr) + ")");
    m_Channels = info.channels;
    m_Rate = info.samplerate;
    m_Frames = info.frames;
    return Finish(file, nullptr);
}

// Takes over the handle. It is stored before the first check so that Fail can close it on a
// refusal.
bool ZSoundFile::Finish(void* file, const char*)
{
    m_File = file;
    if (m_Channels < 1 || m_Channels > MaxChannels)
        return Fail("has " + std::to_string(m_Channels) + " channels (1 or 2 can be played)");
    if (m_Rate < MinRate || m_Rate > MaxRate)
        return Fail("has an unusable sample rate of " + std::to_string(m_Rate) + " Hz");
    if (m_Frames < 0)
        return Fail("announces a negative length");
    // libsndfile shortens a WAV data chunk that runs past the end of the file to what is there and notes
    // it in its log; a file cut short must not pass for a shorter good one.
    // Its log line reads "data : <announced> (should be <present>)".
    char log[4096] = {};
    // The buffer starts zeroed and its last byte is withheld, so the text is terminated even when
    // the log is longer.
    sf_command(AsFile(m_File), SFC_GET_LOG_INFO, log, sizeof(log) - 1);
    for (const char* line = std::strstr(log, "data : "); line; line = std::strstr(line + 1, "data : ")) {
        long long announced = 0;
        long long present = 0;
        // An ordinary "data : 1000" line yields one number and is passed over. "data : 1000
        // (should be 600)" yields both, and 1000 > 600 refuses the file.
        if (std::sscanf(line, "data : %lld (should be %lld)", &announced, &present) == 2 && announced > present)
            return Fail("is cut short (its header announces " + std::to_string(announced) + " bytes of sound, " +
                        std::to_string(present) + " are there)");
    }
    return true;
}

int64_t ZSoundFile::Read(int16_t* out, int64_t frames)
{
    if (!m_File) {
        if (m_Error.empty())
            m_Error = m_Name + ": not open";
        return -1;
    }
    if (frames <= 0)
        return 0;
    const sf_count_t got = sf_readf_short(AsFile(m_File), out, frames);
    const int error = sf_error(AsFile(m_File));
    // The error state counts as well as the frame count: a block that came with an error is
    // refused whole, and m_Position doesn't move.
    if (got < 0 || error != SF_ERR_NO_ERROR) {
        m_Error = m_Name + ": decoding failed (" + sf_strerror(AsFile(m_File)) + ")";
        return -1;
    }
    m_Position += got;
    // A short block alone is normal near the end, so only an empty one is tested. With 1000 frames
    // announced and 600 present, a read of 4096 returns 600 and the next returns -1. A caller must
    // read on until 0 to learn of the cut. SF_COUNT_MAX stands for an unknown length, which can't
    // be compared.
    if (got == 0 && m_Frames != SF_COUNT_MAX && m_Position < m_Frames) {
        m_Error =
            m_Name + ": is cut short (" + std::to_string(m_Position) + " of " + std::to_string(m_Frames) + " frames)";
        return -1;
    }
    return got;
}

bool ZSoundFile::Rewind()
{
    if (!m_File || sf_seek(AsFile(m_File), 0, SEEK_SET) != 0)
        return false;
    // Without this a second pass would add to the first pass's count, and a cut file could reach
    // m_Frames and pass.
    m_Position = 0;
    return true;
}

bool ZSoundFile::ReadAll(std::vector<int16_t>& pcm)
{
    pcm.clear();
    if (!m_File || !Rewind()) {
        m_Error = m_Name + ": cannot read from the start";
        return false;
    }
    // Refuses early on the announced length; for stereo the limit is 33554432 frames. The unknown
    // length is tested first, as doubling it would overflow.
    if (m_Frames != SF_COUNT_MAX && m_Frames * m_Channels > MaxSamples) {
        m_Error = m_Name + ": too long to load whole (" + std::to_string(m_Frames) + " frames)";
        return false;
    }
    constexpr int64_t Chunk = 4096;
    // The announced length is only a hint: grow in chunks, never trust it for one large allocation.
    for (;;) {
        const size_t at = pcm.size();
        // Room for a whole chunk is required before growing, so pcm never exceeds MaxSamples. The
        // last, empty read needs that room too.
        if (static_cast<int64_t>(at) + Chunk * m_Channels > MaxSamples) {
            pcm.clear();
            m_Error = m_Name + ": too long to load whole";
            return false;
        }
        pcm.resize(at + static_cast<size_t>(Chunk * m_Channels));
        const int64_t got = Read(pcm.data() + at, Chunk);
        if (got < 0) {
            pcm.clear();
            return false;
        }
        // Trims the chunk to what arrived. For 1000 stereo frames pcm grows to 8192 values,
        // shrinks to 2000, grows to 10192 for the empty read and returns to 2000.
        pcm.resize(at + static_cast<size_t>(got * m_Channels));
        // Only an empty read ends the loop, never a short one, so Read's check for a cut file is
        // always reached.
        if (got == 0)
            break;
    }
    if (pcm.empty()) {
        m_Error = m_Name + ": holds no sound";
        return false;
    }
    return true;
}

bool ZSoundFile::ReadAllMono(std::vector<int16_t>& pcm)
{
    if (!ReadAll(pcm))
        return false;
    if (m_Channels == 1)
        return true;
    // Mixes in place: frame f is written at index f and read from f x channels onward, so no
    // sample is overwritten before it is used. GetChannels still reports the file's own count
    // afterwards.
    const size_t frames = pcm.size() / static_cast<size_t>(m_Channels);
    for (size_t f = 0; f < frames; ++f) {
        int32_t sum = 0;
        for (int c = 0; c < m_Channels; ++c)
            sum += pcm[f * static_cast<size_t>(m_Channels) + static_cast<size_t>(c)];
        // The 32-bit sum holds two loud samples, such as 30000 + 30000, which 16 bits could not.
        // The division rounds toward zero: -3 and -4 give -3.
        pcm[f] = static_cast<int16_t>(sum / m_Channels);
    }
    pcm.resize(frames);
    return true;
}
