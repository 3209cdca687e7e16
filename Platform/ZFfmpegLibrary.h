#pragma once
// ZFfmpegLibrary: FFmpeg's libraries, loaded when the first movie is opened or written instead of with the engine.
// FFmpeg and the codec libraries it stands on are most of the modules a program of the engine would otherwise load
// and relocate at start, for movies that a player who skips the intro may never see. The movie reader and writer
// call FFmpeg through the table ZFfmpeg() gives, one member of the same name and type for each function they use;
// the headers give the types, the structures and the inline helpers as before.
//
// The libraries are the ones the engine was built against, by absolute path (libavutil, libswresample,
// libswscale, libavcodec, libavformat at the major versions of the headers) through ZDynamicLibrary, loaded once
// for the program and never given back. Any thread.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// The functions, each with its library: avutil, swresample, swscale, avcodec or avformat.
#define ZAVEX_FFMPEG_FUNCTIONS(F)                                                                                      \
    F(avutil, av_channel_layout_default)                                                                               \
    F(avutil, av_dict_free)                                                                                            \
    F(avutil, av_dict_set)                                                                                             \
    F(avutil, av_frame_alloc)                                                                                          \
    F(avutil, av_frame_free)                                                                                           \
    F(avutil, av_frame_get_buffer)                                                                                     \
    F(avutil, av_frame_make_writable)                                                                                  \
    F(avutil, av_frame_unref)                                                                                          \
    F(avutil, av_free)                                                                                                 \
    F(avutil, av_freep)                                                                                                \
    F(avutil, av_get_media_type_string)                                                                                \
    F(avutil, av_log_set_level)                                                                                        \
    F(avutil, av_malloc)                                                                                               \
    F(avutil, av_sample_fmt_is_planar)                                                                                 \
    F(avutil, av_strerror)                                                                                             \
    F(swresample, swr_alloc_set_opts2)                                                                                 \
    F(swresample, swr_convert)                                                                                         \
    F(swresample, swr_free)                                                                                            \
    F(swresample, swr_get_out_samples)                                                                                 \
    F(swresample, swr_init)                                                                                            \
    F(swscale, sws_freeContext)                                                                                        \
    F(swscale, sws_getCachedContext)                                                                                   \
    F(swscale, sws_getContext)                                                                                         \
    F(swscale, sws_scale)                                                                                              \
    F(avcodec, av_packet_alloc)                                                                                        \
    F(avcodec, av_packet_free)                                                                                         \
    F(avcodec, av_packet_rescale_ts)                                                                                   \
    F(avcodec, av_packet_unref)                                                                                        \
    F(avcodec, avcodec_alloc_context3)                                                                                 \
    F(avcodec, avcodec_find_decoder)                                                                                   \
    F(avcodec, avcodec_find_encoder)                                                                                   \
    F(avcodec, avcodec_flush_buffers)                                                                                  \
    F(avcodec, avcodec_free_context)                                                                                   \
    F(avcodec, avcodec_open2)                                                                                          \
    F(avcodec, avcodec_parameters_from_context)                                                                        \
    F(avcodec, avcodec_parameters_to_context)                                                                          \
    F(avcodec, avcodec_receive_frame)                                                                                  \
    F(avcodec, avcodec_receive_packet)                                                                                 \
    F(avcodec, avcodec_send_frame)                                                                                     \
    F(avcodec, avcodec_send_packet)                                                                                    \
    F(avformat, av_find_best_stream)                                                                                   \
    F(avformat, av_guess_frame_rate)                                                                                   \
    F(avformat, av_interleaved_write_frame)                                                                            \
    F(avformat, av_read_frame)                                                                                         \
    F(avformat, av_seek_frame)                                                                                         \
    F(avformat, av_write_trailer)                                                                                      \
    F(avformat, avformat_alloc_context)                                                                                \
    F(avformat, avformat_alloc_output_context2)                                                                        \
    F(avformat, avformat_close_input)                                                                                  \
    F(avformat, avformat_find_stream_info)                                                                             \
    F(avformat, avformat_free_context)                                                                                 \
    F(avformat, avformat_new_stream)                                                                                   \
    F(avformat, avformat_open_input)                                                                                   \
    F(avformat, avformat_seek_file)                                                                                    \
    F(avformat, avformat_write_header)                                                                                 \
    F(avformat, avio_alloc_context)                                                                                    \
    F(avformat, avio_closep)                                                                                           \
    F(avformat, avio_context_free)                                                                                     \
    F(avformat, avio_open)

struct ZFfmpegFunctions
{
#define ZAVEX_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    ZAVEX_FFMPEG_FUNCTIONS(ZAVEX_FFMPEG_MEMBER)
#undef ZAVEX_FFMPEG_MEMBER
};

// Loads the libraries the first time (later calls give the first answer): true when every function was found,
// else false with the reason in error.
bool ZFfmpegLoad(std::string& error);
// The functions; only after ZFfmpegLoad gave true.
const ZFfmpegFunctions& ZFfmpeg();
