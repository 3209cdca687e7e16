/*
 * Turns 32-bit pictures and mono samples into an MPEG program stream through FFmpeg. Create builds
 * the encoders, the muxer and the reusable frames and writes the file header; WritePicture and
 * WriteSound then fill a frame and pass it to Encode, which moves the finished packets into the
 * muxer. Finish flushes the encoders and writes the trailer, after which both write calls return
 * false. The two streams share one packet and one muxer.
 */
#include "ZMovieWriter.h"

#include "ZFfmpegLibrary.h"

#include <cstring>
#include <vector>

// Objects go into the writer soon after they exist, so on a failure deleting the writer releases
// whatever was built so far.
ZMovieWriter* ZMovieWriter::Create(const std::string& path, uint32_t width, uint32_t height, uint32_t rate,
                                   uint32_t sampleRate, std::string& error)
{
    if (!ZFfmpegLoad(error))
        return nullptr;
    // FFmpeg's own messages stay quiet: failures are reported through error.
    ZFfmpeg().av_log_set_level(AV_LOG_QUIET);
    // The lowest bit of width | height is set when either is odd, so 320 x 241 is refused; YUV
    // 4:2:0 keeps one colour sample for each 2 x 2 pixels.
    if (width == 0 || height == 0 || (width | height) & 1 || rate == 0) {
        error = "unusable picture size or rate";
        return nullptr;
    }
    auto* writer = new ZMovieWriter();
    writer->m_Width = width;
    writer->m_Height = height;
    AVFormatContext* format = nullptr;
    if (ZFfmpeg().avformat_alloc_output_context2(&format, nullptr, "mpeg", path.c_str()) < 0 || !format) {
        error = "no MPEG program stream writer";
        delete writer;
        return nullptr;
    }
    writer->m_Format = format;
    format->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodec* videoCodec = ZFfmpeg().avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    AVCodecContext* video = videoCodec ? ZFfmpeg().avcodec_alloc_context3(videoCodec) : nullptr;
    AVStream* videoStream = video ? ZFfmpeg().avformat_new_stream(format, nullptr) : nullptr;
    // One test covers three failures, as a null encoder leaves the context and the stream null
    // too. The context is not in the writer yet, so it is freed here.
    if (!videoStream) {
        error = "no MPEG-1 video encoder";
        ZFfmpeg().avcodec_free_context(&video);
        delete writer;
        return nullptr;
    }
    writer->m_Video = video;
    writer->m_VideoStream = videoStream;
    video->width = static_cast<int>(width);
    video->height = static_cast<int>(height);
    // One tick is one picture, which lets WritePicture use its counter as the timestamp: at rate
    // 25, picture 50 is at 2 seconds.
    video->time_base = AVRational{1, static_cast<int>(rate)};
    video->framerate = AVRational{static_cast<int>(rate), 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = static_cast<int>(rate);
    video->max_b_frames = 0;
    video->bit_rate = 800000;
    video->flags |= AV_CODEC_FLAG_BITEXACT;
    video->thread_count = 1;
    // The fields above must be set before the encoder opens; the stream's parameters are copied
    // afterwards, once the encoder has filled in its own.
    if (ZFfmpeg().avcodec_open2(video, videoCodec, nullptr) < 0 ||
        ZFfmpeg().avcodec_parameters_from_context(videoStream->codecpar, video) < 0) {
        error = "the MPEG-1 video encoder did not start";
        delete writer;
        return nullptr;
    }
    videoStream->time_base = video->time_base;

    if (sampleRate > 0) {
        const AVCodec* audioCodec = ZFfmpeg().avcodec_find_encoder(AV_CODEC_ID_MP2);
        AVCodecContext* audio = audioCodec ? ZFfmpeg().avcodec_alloc_context3(audioCodec) : nullptr;
        AVStream* audioStream = audio ? ZFfmpeg().avformat_new_stream(format, nullptr) : nullptr;
        if (!audioStream) {
            error = "no MPEG audio encoder";
            ZFfmpeg().avcodec_free_context(&audio);
            delete writer;
            return nullptr;
        }
        writer->m_Audio = audio;
        writer->m_AudioStream = audioStream;
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->sample_rate = static_cast<int>(sampleRate);
        ZFfmpeg().av_channel_layout_default(&audio->ch_layout, 1);
        audio->bit_rate = 64000;
        audio->time_base = AVRational{1, static_cast<int>(sampleRate)};
        audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (ZFfmpeg().avcodec_open2(audio, audioCodec, nullptr) < 0 ||
            ZFfmpeg().avcodec_parameters_from_context(audioStream->codecpar, audio) < 0) {
            error = "the MPEG audio encoder did not start (sample rate " + std::to_string(sampleRate) + ")";
            delete writer;
            return nullptr;
        }
        audioStream->time_base = audio->time_base;
        AVFrame* sound = ZFfmpeg().av_frame_alloc();
        writer->m_SoundFrame = sound;
        sound->format = AV_SAMPLE_FMT_S16;
        sound->nb_samples = audio->frame_size;
        sound->sample_rate = audio->sample_rate;
        ZFfmpeg().av_channel_layout_default(&sound->ch_layout, 1);
        if (ZFfmpeg().av_frame_get_buffer(sound, 0) < 0) {
            error = "out of memory";
            delete writer;
            return nullptr;
        }
        writer->m_Pending = new int16_t[static_cast<size_t>(audio->frame_size)];
    }

    // Opened after the encoders have started, so a sample rate they refuse does not truncate an
    // existing file.
    if (ZFfmpeg().avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = "cannot write " + path;
        delete writer;
        return nullptr;
    }
    if (ZFfmpeg().avformat_write_header(format, nullptr) < 0) {
        error = "cannot write the header of " + path;
        delete writer;
        return nullptr;
    }
    AVFrame* picture = ZFfmpeg().av_frame_alloc();
    writer->m_Picture = picture;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    // Allocated after the header is written: the destructor takes a non-null packet as the sign
    // that a trailer is due.
    writer->m_Packet = ZFfmpeg().av_packet_alloc();
    if (ZFfmpeg().av_frame_get_buffer(picture, 0) < 0 || !writer->m_Packet) {
        error = "out of memory";
        delete writer;
        return nullptr;
    }
    writer->m_Scaler =
        ZFfmpeg().sws_getContext(static_cast<int>(width), static_cast<int>(height), AV_PIX_FMT_BGRA,
                                 static_cast<int>(width), static_cast<int>(height), AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!writer->m_Scaler) {
        error = "no picture converter";
        delete writer;
        return nullptr;
    }
    return writer;
}

// Sends one frame, or null to start the flush, then takes packets until the encoder has none
// ready. One frame may yield no packet, or several.
bool ZMovieWriter::Encode(void* codec, void* frame, void* stream)
{
    auto* context = static_cast<AVCodecContext*>(codec);
    auto* packet = static_cast<AVPacket*>(m_Packet);
    auto* target = static_cast<AVStream*>(stream);
    if (ZFfmpeg().avcodec_send_frame(context, static_cast<AVFrame*>(frame)) < 0)
        return false;
    for (;;) {
        const int result = ZFfmpeg().avcodec_receive_packet(context, packet);
        // EAGAIN asks for more input and EOF ends a flush; neither is a failure.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        // avformat_write_header may replace the time base asked for in Create, so timestamps are
        // converted: from 1/25 to 1/90000, tick 2 becomes 7200.
        ZFfmpeg().av_packet_rescale_ts(packet, context->time_base, target->time_base);
        packet->stream_index = target->index;
        // Takes over the packet's data and leaves the packet blank, so the loop can reuse it
        // without an unref.
        if (ZFfmpeg().av_interleaved_write_frame(static_cast<AVFormatContext*>(m_Format), packet) < 0)
            return false;
    }
}

bool ZMovieWriter::WritePicture(const uint8_t* pixels)
{
    if (m_Finished || !pixels)
        return false;
    auto* picture = static_cast<AVFrame*>(m_Picture);
    // The encoder may still hold the buffer of the last picture; this gives the frame a buffer of
    // its own before it is overwritten.
    if (ZFfmpeg().av_frame_make_writable(picture) < 0)
        return false;
    const uint8_t* planes[1] = {pixels};
    const int pitches[1] = {static_cast<int>(m_Width * 4)};
    ZFfmpeg().sws_scale(static_cast<SwsContext*>(m_Scaler), planes, pitches, 0, static_cast<int>(m_Height),
                        picture->data, picture->linesize);
    picture->pts = m_PictureCount++;
    return Encode(m_Video, picture, m_VideoStream);
}

bool ZMovieWriter::WriteSound(const int16_t* samples, size_t count)
{
    if (m_Finished || !m_Audio)
        return false;
    auto* audio = static_cast<AVCodecContext*>(m_Audio);
    auto* sound = static_cast<AVFrame*>(m_SoundFrame);
    const auto frameSize = static_cast<size_t>(audio->frame_size);
    // Samples left in m_Pending wait for the next call: with the 1152 samples of a layer II frame,
    // two calls of 1000 encode one frame and keep 848.
    for (size_t i = 0; i < count; ++i) {
        m_Pending[m_PendingCount++] = samples[i];
        if (m_PendingCount == frameSize) {
            if (ZFfmpeg().av_frame_make_writable(sound) < 0)
                return false;
            std::memcpy(sound->data[0], m_Pending, frameSize * sizeof(int16_t));
            sound->pts = m_SampleCount;
            m_SampleCount += static_cast<int64_t>(frameSize);
            m_PendingCount = 0;
            if (!Encode(m_Audio, sound, m_AudioStream))
                return false;
        }
    }
    return true;
}

bool ZMovieWriter::Finish()
{
    if (m_Finished)
        return true;
    // Set before the work so that the destructor does not flush a second time after a failure.
    m_Finished = true;
    bool ok = Encode(m_Video, nullptr, m_VideoStream);
    // Encode stands before && ok, so the sound is flushed even when the pictures failed; the
    // trailer is likewise attempted.
    if (m_Audio)
        ok = Encode(m_Audio, nullptr, m_AudioStream) && ok;
    auto* format = static_cast<AVFormatContext*>(m_Format);
    ok = ZFfmpeg().av_write_trailer(format) >= 0 && ok;
    return ok;
}

ZMovieWriter::~ZMovieWriter()
{
    // Also runs for a writer that Create gave up on, so members may be null. Finish comes before
    // the encoders are freed because it flushes them.
    auto* format = static_cast<AVFormatContext*>(m_Format);
    if (format && format->pb && !m_Finished && m_Packet)
        Finish();
    auto* video = static_cast<AVCodecContext*>(m_Video);
    ZFfmpeg().avcodec_free_context(&video);
    auto* audio = static_cast<AVCodecContext*>(m_Audio);
    ZFfmpeg().avcodec_free_context(&audio);
    auto* picture = static_cast<AVFrame*>(m_Picture);
    ZFfmpeg().av_frame_free(&picture);
    auto* sound = static_cast<AVFrame*>(m_SoundFrame);
    ZFfmpeg().av_frame_free(&sound);
    auto* packet = static_cast<AVPacket*>(m_Packet);
    ZFfmpeg().av_packet_free(&packet);
    ZFfmpeg().sws_freeContext(static_cast<SwsContext*>(m_Scaler));
    delete[] m_Pending;
    // The file is closed first, as avformat_free_context does not close it; the streams go with
    // the context.
    if (format) {
        if (format->pb)
            ZFfmpeg().avio_closep(&format->pb);
        ZFfmpeg().avformat_free_context(format);
    }
}
