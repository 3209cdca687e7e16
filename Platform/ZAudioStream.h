#pragma once
// ZAudioStream: music played from its file while it plays, through a small ring of buffers queued on one
// source. Pump, called once a frame, refills the buffers already played; when the file ends the stream
// starts again from the top until it has played the number of times it was started with (0: endlessly).
// A decoding error part-way ends the stream; the reason stays in GetError. A stream plays on one source at
// a time: starting it again (on any source) restarts it. Needs the audio device's context to be current.
// Main thread only.
#include "ZAudioBuffer.h"
#include "ZExport.h"
#include "ZSoundFile.h"

#include <cstdint>
#include <string>
#include <vector>

class ZAudioSource;

class ZAVEX_API ZAudioStream
{
public:
    static constexpr int BufferCount = 4;
    static constexpr int BufferFrames = 16384;

    ZAudioStream();
    ~ZAudioStream(); // Stop
    ZAudioStream(const ZAudioStream&) = delete;
    ZAudioStream& operator=(const ZAudioStream&) = delete;

    // Opens the file and checks that its first frames decode; false with the reason in GetError.
    bool Open(const char* enginePath);

    // Plays from the first frame on source (borrowed until Stop or the end): plays times, 0 endlessly.
    bool Start(ZAudioSource& source, int plays);
    // Stops and leaves the source empty.
    void Stop();
    // Refills played buffers and restarts a source that ran dry; false once the stream has ended.
    bool Pump();
    bool IsPlaying() const { return m_Source != nullptr; }
    ZAudioSource* GetSource() const { return m_Source; } // borrowed; null when not playing

    int GetRate() const { return m_File.GetSampleRate(); }
    int GetChannels() const { return m_File.GetChannels(); }
    const std::string& GetError() const { return m_Error; }

private:
    bool FillNext(ZAudioBuffer& buffer);
    ZAudioBuffer* FindBuffer(uint32_t id);

    ZSoundFile m_File;
    ZAudioBuffer m_Buffers[BufferCount];
    std::vector<int16_t> m_Chunk;
    ZAudioSource* m_Source;
    int m_PlaysLeft; // after the current pass; -1 endless
    bool m_Ended;    // nothing more to queue
    std::string m_Error;
};
