/*
 * Plays a movie from a file or from memory through FFmpeg, giving pictures as packed BGRA and
 * sound as 16-bit samples in one or two channels. Open and OpenMemory load the library, open the
 * container and let Setup choose the streams and decoders. Next then pulls decoded frames, feeding
 * packets as the decoders run dry, and passes each frame to ConvertPicture or ConvertSound, which
 * leave the result in members. Rewind puts the same decoders back at the start. FFmpeg objects are
 * held in untyped members and cast back at each use, and the destructor frees them.
 */
#include "ZMovieFile.h"

#include "ZFfmpegLibrary.h"

#include <algorithm>
#include <cstring>

namespace {
// Only containers a movie comes in are probed, and only local files may be opened from them.
constexpr const char* Containers = "mpeg,mpegts,mpegvideo,avi,mov,mp4,m4v,matroska,webm,ogg,asf";
constexpr size_t IoBufferSize = 4096;
// In hertz; a movie with a higher sound rate plays silent.
constexpr int MaxSampleRate = 384000;

std::string FfmpegText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ZFfmpeg().av_strerror(code, text, sizeof(text));
    return text;
}

// Read callback for FFmpeg. With 10000 bytes and requests of 4096 it gives 4096, 4096 and 1808
// bytes, then AVERROR_EOF, since FFmpeg does not take 0 as the end of the data.
int ReadMemory(void* opaque, uint8_t* buffer, int size)
{
    auto* memory = static_cast<ZMovieFile::MemorySource*>(opaque);
    if (memory->Position >= memory->Size || size <= 0)
        return AVERROR_EOF;
    const size_t count = std::min(static_cast<size_t>(size), memory->Size - memory->Position);
    std::memcpy(buffer, memory->Data + memory->Position, count);
    memory->Position += count;
    return static_cast<int>(count);
}

// Seek callback for FFmpeg. A target outside the memory is refused and leaves Position alone; a
// target equal to Size is allowed, and the next read then reports the end.
int64_t SeekMemory(void* opaque, int64_t offset, int whence)
{
    auto* memory = static_cast<ZMovieFile::MemorySource*>(opaque);
    // AVSEEK_SIZE is a question about the total size, not a move, so Position must stay as it is.
    if (whence & AVSEEK_SIZE)
        return static_cast<int64_t>(memory->Size);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<int64_t>(memory->Position);
        break;
    case SEEK_END:
        base = static_cast<int64_t>(memory->Size);
        break;
    default:
        return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(memory->Size))
        return -1;
    memory->Position = static_cast<size_t>(target);
    return target;
}

// Returns an opened decoder that the caller must free, or null with the reason in error. The
// reason is a fragment such as "its ... stream", written to follow the "movie path: " prefix that
// Open adds.
AVCodecContext* OpenDecoder(AVStream* stream, std::string& error)
{
    const AVCodec* codec = ZFfmpeg().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = "no decoder for its ";
        error += ZFfmpeg().av_get_media_type_string(stream->codecpar->codec_type)
                     ? ZFfmpeg().av_get_media_type_string(stream->codecpar->codec_type)
                     : "";
        error += " stream";
        return nullptr;
    }
    AVCodecContext* context = ZFfmpeg().avcodec_alloc_context3(codec);
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    // One thread keeps the decoding on the thread that calls Next.
    context->thread_count = 1;
    int result = ZFfmpeg().avcodec_parameters_to_context(context, stream->codecpar);
    if (result >= 0)
        result = ZFfmpeg().avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        error = "its " + std::string(codec->name) + " stream cannot be decoded: " + FfmpegText(result);
        ZFfmpeg().avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}
} // namespace

// The caller owns the returned movie. Null comes with the reason in error.
ZMovieFile* ZMovieFile::Open(const std::string& path, std::string& error)
{
    if (!ZFfmpegLoad(error)) {
        error = "movie " + path + ": " + error;
        return nullptr;
    }
    // FFmpeg's own messages stay quiet: failures are reported through error.
    ZFfmpeg().av_log_set_level(AV_LOG_QUIET);
    auto* movie = new ZMovieFile();
    AVDictionary* options = nullptr;
    ZFfmpeg().av_dict_set(&options, "format_whitelist", Containers, 0);
    ZFfmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    // The "file:" prefix keeps a path with a colon, such as "a:b.mpg", from being read as a
    // protocol name.
    const int result = ZFfmpeg().avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether the open
    // worked or not.
    ZFfmpeg().av_dict_free(&options);
    if (result < 0) {
        error =
            "movie " + path + ": " +
            (result == AVERROR(ENOENT) ? std::string("file not found") : "not a movie (" + FfmpegText(result) + ")");
        delete movie;
        return nullptr;
    }
    // The movie takes the format context before Setup runs, so deleting the movie after a failed
    // Setup also closes the file.
    movie->m_Format = format;
    if (!movie->Setup(error)) {
        error = "movie " + path + ": " + error;
        delete movie;
        return nullptr;
    }
    return movie;
}

ZMovieFile* ZMovieFile::OpenMemory(const uint8_t* data, size_t size, std::string& error)
{
    if (!ZFfmpegLoad(error))
        return nullptr;
    // FFmpeg's own messages stay quiet: failures are reported through error.
    ZFfmpeg().av_log_set_level(AV_LOG_QUIET);
    auto* movie = new ZMovieFile();
    // Only the pointer is kept, so the caller's bytes must outlive the movie. FFmpeg is given the
    // address of m_Memory below, which holds because the movie stays at one place on the heap.
    movie->m_Memory = MemorySource{data, size, 0};
    // The buffer must come from av_malloc, because FFmpeg may free it and put another in its
    // place.
    auto* buffer = static_cast<uint8_t*>(ZFfmpeg().av_malloc(IoBufferSize));
    AVIOContext* io = buffer ? ZFfmpeg().avio_alloc_context(buffer, IoBufferSize, 0, &movie->m_Memory, ReadMemory,
                                                            nullptr, SeekMemory)
                             : nullptr;
    AVFormatContext* format = io ? ZFfmpeg().avformat_alloc_context() : nullptr;
    if (!format) {
        // Once the I/O context exists it holds the buffer, so the buffer is freed through it;
        // before that the local pointer is the one to free, and it may be null.
        if (io)
            ZFfmpeg().av_freep(&io->buffer);
        else
            ZFfmpeg().av_free(buffer);
        ZFfmpeg().avio_context_free(&io);
        delete movie;
        error = "out of memory";
        return nullptr;
    }
    // From here the destructor frees the I/O context, also on the failures below.
    movie->m_Io = io;
    format->pb = io;
    AVDictionary* options = nullptr;
    ZFfmpeg().av_dict_set(&options, "format_whitelist", Containers, 0);
    ZFfmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result = ZFfmpeg().avformat_open_input(&format, nullptr, nullptr, &options);
    ZFfmpeg().av_dict_free(&options);
    if (result < 0) {
        // A failed open frees the format context but leaves the caller's I/O context.
        error = "not a movie (" + FfmpegText(result) + ")";
        delete movie;
        return nullptr;
    }
    movie->m_Format = format;
    if (!movie->Setup(error)) {
        delete movie;
        return nullptr;
    }
    return movie;
}

// Stores each thing it acquires in a member at once, so after a false return the caller only has
// to delete the movie.
bool ZMovieFile::Setup(std::string& error)
{
    auto* format = static_cast<AVFormatContext*>(m_Format);
    int result = ZFfmpeg().avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        error = "its streams cannot be read (" + FfmpegText(result) + ")";
        return false;
    }
    m_VideoStream = ZFfmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_VideoStream < 0) {
        error = "it has no picture stream";
        return false;
    }
    AVStream* video = format->streams[m_VideoStream];
    const int width = video->codecpar->width;
    const int height = video->codecpar->height;
    if (width <= 0 || height <= 0 || width > static_cast<int>(MaxSize) || height > static_cast<int>(MaxSize)) {
        error = "its picture size " + std::to_string(width) + " x " + std::to_string(height) + " is not usable";
        return false;
    }
    m_Video = OpenDecoder(video, error);
    if (!m_Video)
        return false;
    // The size is fixed here for the whole movie: ConvertPicture drops frames of another size.
    m_Width = static_cast<uint32_t>(width);
    m_Height = static_cast<uint32_t>(height);
    m_VideoTimeBase = av_q2d(video->time_base);
    // The rate times pictures that carry no time stamp. A guess such as 30000/1001 gives about
    // 29.97; an unknown rate or one of 1000 and above leaves m_FrameRate as it was.
    const AVRational rate = ZFfmpeg().av_guess_frame_rate(format, video, nullptr);
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) < 1000.0)
        m_FrameRate = av_q2d(rate);
    // The container's duration counts in microseconds (2500000 is 2.5 seconds), the stream's in
    // its own time base, which is why only the second is multiplied by m_VideoTimeBase.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        m_Duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    else if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        m_Duration = static_cast<double>(video->duration) * m_VideoTimeBase;

    // The sound is optional: a movie whose sound cannot be decoded plays silent.
    const int audioIndex = ZFfmpeg().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioIndex >= 0) {
        AVStream* audio = format->streams[audioIndex];
        const int rateHz = audio->codecpar->sample_rate;
        const int channels = audio->codecpar->ch_layout.nb_channels;
        std::string ignored;
        if (rateHz > 0 && rateHz <= MaxSampleRate && channels > 0 && channels <= 8) {
            if (AVCodecContext* context = OpenDecoder(audio, ignored)) {
                m_Audio = context;
                m_AudioStream = audioIndex;
                m_SampleRate = static_cast<uint32_t>(rateHz);
                // More than two channels are mixed down to stereo: 6 becomes 2, while 1 stays 1.
                m_Channels = channels >= 2 ? 2 : 1;
            }
        }
    }
    m_Frame = ZFfmpeg().av_frame_alloc();
    m_Packet = ZFfmpeg().av_packet_alloc();
    if (!m_Frame || !m_Packet) {
        error = "out of memory";
        return false;
    }
    return true;
}

// Also runs on a movie whose opening failed half-way; the FFmpeg free functions used here accept
// null.
ZMovieFile::~ZMovieFile()
{
    auto* frame = static_cast<AVFrame*>(m_Frame);
    ZFfmpeg().av_frame_free(&frame);
    auto* packet = static_cast<AVPacket*>(m_Packet);
    ZFfmpeg().av_packet_free(&packet);
    auto* video = static_cast<AVCodecContext*>(m_Video);
    ZFfmpeg().avcodec_free_context(&video);
    auto* audio = static_cast<AVCodecContext*>(m_Audio);
    ZFfmpeg().avcodec_free_context(&audio);
    ZFfmpeg().sws_freeContext(static_cast<SwsContext*>(m_Scaler));
    auto* resampler = static_cast<SwrContext*>(m_Resampler);
    ZFfmpeg().swr_free(&resampler);
    auto* format = static_cast<AVFormatContext*>(m_Format);
    ZFfmpeg().avformat_close_input(&format);
    // Freed after the format context, which reads through it and does not free an I/O context
    // supplied by the caller. The buffer is taken from io because FFmpeg may have replaced the
    // first one.
    if (auto* io = static_cast<AVIOContext*>(m_Io)) {
        ZFfmpeg().av_freep(&io->buffer);
        ZFfmpeg().avio_context_free(&io);
    }
}

bool ZMovieFile::ConvertPicture()
{
    auto* frame = static_cast<AVFrame*>(m_Frame);
    if (frame->width != static_cast<int>(m_Width) || frame->height != static_cast<int>(m_Height) || frame->format < 0)
        return false;
    // Reuses the scaler while the size and pixel format stay the same; otherwise FFmpeg frees the
    // old one and makes a new one. The result must therefore replace m_Scaler even when it is
    // null, or the destructor would free the old one again.
    auto* scaler = ZFfmpeg().sws_getCachedContext(
        static_cast<SwsContext*>(m_Scaler), frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
        frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_Scaler = scaler;
    if (!scaler)
        return false;
    m_Picture.resize(static_cast<size_t>(m_Width) * m_Height * 4);
    uint8_t* planes[4] = {m_Picture.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {static_cast<int>(m_Width * 4), 0, 0, 0};
    if (ZFfmpeg().sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches) != frame->height)
        return false;
    // Without a time stamp the time comes from the count: picture 10 at 25 per second is at 0.4
    // seconds.
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE && m_VideoTimeBase > 0.0)
        m_PictureTime = static_cast<double>(frame->best_effort_timestamp) * m_VideoTimeBase;
    else
        m_PictureTime = static_cast<double>(m_PictureCount) / m_FrameRate;
    // Streams may start at a time other than 0: times count from the first picture.
    auto* format = static_cast<AVFormatContext*>(m_Format);
    const AVStream* video = format->streams[m_VideoStream];
    // Replaces the time set above when the start is known. In a time base of 1/25, stamp 50 with
    // start 10 gives 40/25 = 1.6 seconds.
    if (video->start_time != AV_NOPTS_VALUE && frame->best_effort_timestamp != AV_NOPTS_VALUE)
        m_PictureTime = static_cast<double>(frame->best_effort_timestamp - video->start_time) * m_VideoTimeBase;
    ++m_PictureCount;
    return true;
}

bool ZMovieFile::ConvertSound()
{
    auto* frame = static_cast<AVFrame*>(m_Frame);
    // A frame at another sample rate is dropped, so the sound given out keeps the rate fixed in
    // Setup.
    if (frame->nb_samples <= 0 || frame->sample_rate != static_cast<int>(m_SampleRate) ||
        frame->ch_layout.nb_channels <= 0)
        return false;
    // Every plane a frame of its shape must have is there.
    const int planes = ZFfmpeg().av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format))
                           ? frame->ch_layout.nb_channels
                           : 1;
    // The data array has only AV_NUM_DATA_POINTERS entries. A frame with more planes needs a
    // separate extended_data, or the loop below would read past the array.
    if (!frame->extended_data || (planes > AV_NUM_DATA_POINTERS && frame->extended_data == frame->data))
        return false;
    for (int plane = 0; plane < planes; ++plane)
        if (!frame->extended_data[plane])
            return false;
    auto* resampler = static_cast<SwrContext*>(m_Resampler);
    // A stream may change its channels or sample format part-way: the resampler follows.
    if (resampler && (m_ResamplerChannels != frame->ch_layout.nb_channels || m_ResamplerFormat != frame->format)) {
        ZFfmpeg().swr_free(&resampler);
        // Cleared at once, so that a failure to make the new resampler does not leave the
        // destructor a freed pointer.
        m_Resampler = nullptr;
    }
    if (!resampler) {
        AVChannelLayout out{};
        ZFfmpeg().av_channel_layout_default(&out, static_cast<int>(m_Channels));
        if (ZFfmpeg().swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, static_cast<int>(m_SampleRate),
                                          &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                          frame->sample_rate, 0, nullptr) < 0 ||
            ZFfmpeg().swr_init(resampler) < 0) {
            ZFfmpeg().swr_free(&resampler);
            return false;
        }
        m_Resampler = resampler;
        m_ResamplerChannels = frame->ch_layout.nb_channels;
        m_ResamplerFormat = frame->format;
    }
    // An upper bound in samples per channel: 1024 in stereo needs room for 2048 values. The buffer
    // is cut to what was really made after the conversion.
    const int capacity = ZFfmpeg().swr_get_out_samples(resampler, frame->nb_samples);
    if (capacity <= 0)
        return false;
    m_Sound.resize(static_cast<size_t>(capacity) * m_Channels);
    auto* out = reinterpret_cast<uint8_t*>(m_Sound.data());
    const int made = ZFfmpeg().swr_convert(resampler, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                           frame->nb_samples);
    if (made <= 0)
        return false;
    m_Sound.resize(static_cast<size_t>(made) * m_Channels);
    return true;
}

// Gives the next picture or sound in the order the decoders release them, so the kinds may
// alternate unevenly. The data stays in the members until the next item of its kind overwrites it.
// A frame that cannot be converted is skipped.
ZMovieFile::Item ZMovieFile::Next()
{
    auto* format = static_cast<AVFormatContext*>(m_Format);
    auto* video = static_cast<AVCodecContext*>(m_Video);
    auto* audio = static_cast<AVCodecContext*>(m_Audio);
    auto* frame = static_cast<AVFrame*>(m_Frame);
    auto* packet = static_cast<AVPacket*>(m_Packet);
    for (;;) {
        if (!m_VideoDrained) {
            const int result = ZFfmpeg().avcodec_receive_frame(video, frame);
            if (result == 0) {
                const bool made = ConvertPicture();
                ZFfmpeg().av_frame_unref(frame);
                if (made)
                    return Item::Picture;
                continue;
            }
            // EAGAIN means the decoder wants more input. Other errors are passed over while
            // packets remain, but after the input has ended they count as drained, so that the
            // loop can reach End.
            if (result == AVERROR_EOF || (result != AVERROR(EAGAIN) && m_InputEnded))
                m_VideoDrained = true;
        }
        if (audio && !m_AudioDrained) {
            const int result = ZFfmpeg().avcodec_receive_frame(audio, frame);
            if (result == 0) {
                const bool made = ConvertSound();
                ZFfmpeg().av_frame_unref(frame);
                if (made)
                    return Item::Sound;
                continue;
            }
            if (result == AVERROR_EOF || (result != AVERROR(EAGAIN) && m_InputEnded))
                m_AudioDrained = true;
        }
        if (m_InputEnded) {
            if (m_VideoDrained && (!audio || m_AudioDrained))
                return Item::End;
            continue;
        }
        if (ZFfmpeg().av_read_frame(format, packet) < 0) {
            // End of the file, or the rest cannot be read: let the decoders give what they still hold.
            m_InputEnded = true;
            // A null packet tells the decoder that no more input comes; it then hands out its held
            // frames and finally reports AVERROR_EOF.
            ZFfmpeg().avcodec_send_packet(video, nullptr);
            if (audio)
                ZFfmpeg().avcodec_send_packet(audio, nullptr);
            continue;
        }
        // A packet the decoder refuses (damaged data) is skipped.
        if (packet->stream_index == m_VideoStream)
            ZFfmpeg().avcodec_send_packet(video, packet);
        else if (audio && packet->stream_index == m_AudioStream)
            ZFfmpeg().avcodec_send_packet(audio, packet);
        // Runs for packets of unused streams too, or their data would leak.
        ZFfmpeg().av_packet_unref(packet);
    }
}

// On failure the decoders and the flags are left as they were.
bool ZMovieFile::Rewind()
{
    auto* format = static_cast<AVFormatContext*>(m_Format);
    // Asks for time 0 and accepts any position; if the container cannot seek by time, byte 0 is
    // tried.
    if (ZFfmpeg().avformat_seek_file(format, -1, INT64_MIN, 0, INT64_MAX, 0) < 0 &&
        ZFfmpeg().av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0)
        return false;
    // Drops frames from before the seek and lets a drained decoder take packets again.
    ZFfmpeg().avcodec_flush_buffers(static_cast<AVCodecContext*>(m_Video));
    if (m_Audio)
        ZFfmpeg().avcodec_flush_buffers(static_cast<AVCodecContext*>(m_Audio));
    // With these still set, Next would return End without reading.
    m_InputEnded = false;
    m_VideoDrained = false;
    m_AudioDrained = false;
    m_PictureCount = 0;
    return true;
}
