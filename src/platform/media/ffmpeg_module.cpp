// The one place of the program that calls FFmpeg: built as the module liborvane_ffmpeg.so.
#include "platform/media/ffmpeg_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/dv_profile.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstdio>
#include <memory>

namespace {

// Each deleter hands the address of its pointer to FFmpeg's free call; held in unique_ptr, they
// release the context, frame, packet or input on every early return of EncodeDv and ProbeStreams.
struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct InputClose {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};

// Writes "What: FFmpeg's text for Code", or What alone when Code is 0, into Error when a buffer is
// given; snprintf keeps it terminated within ErrorSize. The result is Code when it is negative and
// -1 otherwise, so a caller always sees a negative value.
int Fail(char *Error, unsigned ErrorSize, const char *What, int Code = 0)
{
    if (Error && ErrorSize) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        if (Code)
            av_strerror(Code, text, sizeof text);
        std::snprintf(Error, ErrorSize, Code ? "%s: %s" : "%s", What, text);
    }
    return Code < 0 ? Code : -1;
}

// A null P is how the library says it has no profile for the frame or size; it becomes -1 here.
// The shuffle pointer is not copied data: it points at the library's own table.
int ProfileInto(const AVDVProfile *P, OrvaneDvProfile *Out)
{
    if (!P || !Out)
        return -1;
    Out->frameSize = P->frame_size;
    Out->difChannels = P->n_difchan;
    Out->dsf = P->dsf;
    Out->difSegments = P->difseg_size;
    Out->audioStride = P->audio_stride;
    for (int i = 0; i < 3; ++i)
        Out->audioMinSamples[i] = P->audio_min_samples[i];
    Out->audioShuffle = P->audio_shuffle;
    return 0;
}

int ProbeStreams(const char *Path, void (*Take)(void *, const OrvaneStreamFacts *), void *Context)
{
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, Path, nullptr, nullptr) < 0)
        return -1;
    // ctx takes the context only after the open has succeeded, so the failing open above needs
    // nothing closed.
    std::unique_ptr<AVFormatContext, InputClose> ctx(opened);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0)
        return -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        OrvaneStreamFacts facts = {};
        // The stream's own duration wins, scaled by its time base (250 at 1/25 gives 10 s);
        // otherwise the container's, which counts AV_TIME_BASE units a second; when neither is
        // known seconds stays 0.
        if (st->duration != AV_NOPTS_VALUE && st->time_base.den > 0)
            facts.seconds = double(st->duration) * av_q2d(st->time_base);
        else if (ctx->duration != AV_NOPTS_VALUE)
            facts.seconds = double(ctx->duration) / AV_TIME_BASE;
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            facts.kind = kOrvaneStreamVideo;
            // The average rate is preferred; r_frame_rate serves when the average is unknown
            // (numerator 0).
            const AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            facts.rateNum = r.num;
            facts.rateDen = r.den;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.kind = kOrvaneStreamAudio;
        }
        // Take hears of every stream in order, also those neither video nor audio, whose kind
        // stays 0.
        Take(Context, &facts);
    }
    return 0;
}

int DvFrameProfile(const uint8_t *Frame, unsigned Size, OrvaneDvProfile *Out)
{
    return ProfileInto(av_dv_frame_profile(nullptr, Frame, Size), Out);
}

int DvCodecProfile(int Width, int Height, OrvaneDvProfile *Out)
{
    // The pixel format follows the height, 4:2:0 for 576 lines and 4:1:1 otherwise, so the profile
    // is the one the encoder would pick for that picture.
    return ProfileInto(
        av_dv_codec_profile(Width, Height, Height == 576 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P),
        Out);
}

int EncodeDv(int Width, int Height, int Count,
             void (*Paint)(void *, int, uint8_t *const[3], const int[3]),
             int (*Take)(void *, int, const uint8_t *, int), void *Context, char *Error,
             unsigned ErrorSize)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    if (!codec)
        return Fail(Error, ErrorSize, "this FFmpeg has no DV encoder");
    std::unique_ptr<AVCodecContext, CodecContextFree> c(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!c || !frame || !packet)
        return Fail(Error, ErrorSize, "out of memory");
    c->width = Width;
    c->height = Height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 25};
    c->sample_aspect_ratio = AVRational{16, 15};
    c->thread_count = 1;
    int r = avcodec_open2(c.get(), codec, nullptr);
    if (r < 0)
        return Fail(Error, ErrorSize, "cannot open the DV encoder", r);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = Width;
    frame->height = Height;
    if ((r = av_frame_get_buffer(frame.get(), 0)) < 0)
        return Fail(Error, ErrorSize, "no picture buffer", r);
    for (int n = 0; n < Count; ++n) {
        // The encoder may still hold a reference to the last picture's buffer; making it writable
        // first keeps Paint from changing a picture already sent.
        if ((r = av_frame_make_writable(frame.get())) < 0)
            return Fail(Error, ErrorSize, "no picture buffer", r);
        uint8_t *const planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
        const int strides[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
        Paint(Context, n, planes, strides);
        frame->pts = n;
        // The packet is asked for right after its picture is sent, so each picture must yield its
        // frame at once; any error, a not-yet-ready answer included, ends the encoding.
        if ((r = avcodec_send_frame(c.get(), frame.get())) < 0 ||
            (r = avcodec_receive_packet(c.get(), packet.get())) < 0)
            return Fail(Error, ErrorSize, "cannot encode", r);
        const int taken = Take(Context, n, packet->data, packet->size);
        // The packet's data is freed as soon as Take returns, so Take must copy whatever it keeps.
        av_packet_unref(packet.get());
        // A nonzero answer from Take stops the encoding with -1 and leaves Error untouched.
        if (taken != 0)
            return -1;
    }
    return 0;
}

// The order must match the fields of OrvaneFfmpeg, since the table is filled by position.
const OrvaneFfmpeg kTable = {ProbeStreams, DvFrameProfile, DvCodecProfile, EncodeDv};

} // namespace

extern "C" __attribute__((visibility("default"))) const OrvaneFfmpeg *
orvane_ffmpeg_module(unsigned Version)
{
    // A caller built for any other version gets null rather than a table whose layout may differ.
    return Version == orvane::media::kFfmpegModuleVersion ? &kTable : nullptr;
}
