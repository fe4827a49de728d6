// DV frames with a known picture, made by libavcodec's DV encoder, and a reference decode that
// does not go through the monitor's own decoder: for the monitor's tests and its benchmark.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "platform/dv/dv_frame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::testing {

// A PAL (720x576, 4:2:0) or NTSC (720x480, 4:1:1) frame whose luma is a horizontal ramp with a
// white box at (BoxX, BoxY), 64 by 64 pixels, and whose chroma is flat grey. Empty on failure.
inline std::vector<uint8_t> EncodeDvFrame(dv::DVStandard Standard, int BoxX, int BoxY)
{
    const bool pal = Standard == dv::DVStandard::PAL;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    AVCodecContext *c = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *f = av_frame_alloc();
    AVPacket *p = av_packet_alloc();
    std::vector<uint8_t> out;
    if (c && f && p) {
        c->width = 720;
        c->height = pal ? 576 : 480;
        c->pix_fmt = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
        c->time_base = pal ? AVRational{1, 25} : AVRational{1001, 30000};
        c->sample_aspect_ratio = pal ? AVRational{16, 15} : AVRational{8, 9};
        f->format = c->pix_fmt;
        f->width = c->width;
        f->height = c->height;
        if (avcodec_open2(c, codec, nullptr) >= 0 && av_frame_get_buffer(f, 0) >= 0) {
            const int cw = pal ? 360 : 180, ch = pal ? 288 : 480;
            for (int y = 0; y < c->height; ++y)
                for (int x = 0; x < c->width; ++x) {
                    const bool box = x >= BoxX && x < BoxX + 64 && y >= BoxY && y < BoxY + 64;
                    f->data[0][y * f->linesize[0] + x] = uint8_t(box ? 235 : 16 + x * 200 / 720);
                }
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    f->data[1][y * f->linesize[1] + x] = f->data[2][y * f->linesize[2] + x] = 128;
            f->pts = 0;
            if (avcodec_send_frame(c, f) >= 0 && avcodec_receive_packet(c, p) >= 0)
                out.assign(p->data, p->data + p->size);
        }
    }
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

// The luma plane libavcodec decodes from Frame, row by row (Width * Height bytes).
struct Luma {
    int width = 0, height = 0;
    std::vector<uint8_t> y;
};
inline Luma DecodeLuma(const std::vector<uint8_t> &Frame)
{
    Luma out;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    AVCodecContext *c = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *f = av_frame_alloc();
    AVPacket *p = av_packet_alloc();
    if (c && f && p && avcodec_open2(c, codec, nullptr) >= 0) {
        p->data = const_cast<uint8_t *>(Frame.data());
        p->size = int(Frame.size());
        if (avcodec_send_packet(c, p) >= 0 && avcodec_receive_frame(c, f) >= 0) {
            out.width = f->width;
            out.height = f->height;
            for (int y = 0; y < f->height; ++y)
                out.y.insert(out.y.end(), f->data[0] + y * f->linesize[0],
                             f->data[0] + y * f->linesize[0] + f->width);
        }
        p->data = nullptr;
        p->size = 0;
    }
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

} // namespace orvane::testing
