#include "platform/media/dv_picture.h"

#include "platform/dv/dv_frame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>

namespace orvane::media {

namespace {

std::string AvError(const char *What, int Code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(Code, text, sizeof text);
    return std::string(What) + ": " + text;
}

// Studio-range BT.601 to full-range RGB in 8-bit fixed point, the factors looked up per byte
// value so that a pixel costs three additions and three clamps.
struct YuvTables {
    std::array<int, 256> y, rv, gu, gv, bu;
    std::array<uint8_t, 1024> clamp; // index: value + 384
    YuvTables()
    {
        for (int i = 0; i < 256; ++i) {
            y[size_t(i)] = 298 * (i - 16) + 128;
            rv[size_t(i)] = 409 * (i - 128);
            gu[size_t(i)] = -100 * (i - 128);
            gv[size_t(i)] = -208 * (i - 128);
            bu[size_t(i)] = 516 * (i - 128);
        }
        for (int i = 0; i < 1024; ++i)
            clamp[size_t(i)] = uint8_t(std::clamp(i - 384, 0, 255));
    }
};

const YuvTables &Tables()
{
    static const YuvTables tables;
    return tables;
}

// Any planar 8-bit 4:x:x picture (the DV decoder gives 4:2:0 for the 625-line system and
// 4:1:1 for the 525-line one).
void ToRgb(const AVFrame &F, int ChromaShiftX, int ChromaShiftY, uint32_t *Out)
{
    const YuvTables &t = Tables();
    const uint8_t *clamp = t.clamp.data() + 384;
    for (int row = 0; row < F.height; ++row) {
        const uint8_t *y = F.data[0] + ptrdiff_t(row) * F.linesize[0];
        const uint8_t *u = F.data[1] + ptrdiff_t(row >> ChromaShiftY) * F.linesize[1];
        const uint8_t *v = F.data[2] + ptrdiff_t(row >> ChromaShiftY) * F.linesize[2];
        uint32_t *o = Out + ptrdiff_t(row) * F.width;
        for (int x = 0; x < F.width; ++x) {
            const int cx = x >> ChromaShiftX;
            const int l = t.y[y[x]];
            const int r = (l + t.rv[v[cx]]) >> 8;
            const int g = (l + t.gu[u[cx]] + t.gv[v[cx]]) >> 8;
            const int b = (l + t.bu[u[cx]]) >> 8;
            o[x] = 0xFF000000u | uint32_t(clamp[r]) << 16 | uint32_t(clamp[g]) << 8 | clamp[b];
        }
    }
}

} // namespace

DvPictureDecoder::DvPictureDecoder() = default;

DvPictureDecoder::~DvPictureDecoder()
{
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
}

bool DvPictureDecoder::Open(std::string &Error)
{
    if (codec_)
        return true;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    if (!codec) {
        Error = "this FFmpeg has no DV decoder";
        return false;
    }
    codec_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_) {
        Error = "out of memory";
        return false;
    }
    // One frame at a time, on the caller's thread: a monitor's decode is a small share of a
    // frame period, and more threads would only take CPU from the program that feeds the deck.
    codec_->thread_count = 1;
    const int r = avcodec_open2(codec_, codec, nullptr);
    if (r < 0) {
        Error = AvError("cannot open the DV decoder", r);
        avcodec_free_context(&codec_);
        return false;
    }
    return true;
}

bool DvPictureDecoder::Decode(const uint8_t *Data, size_t Size, DvPicture &Picture,
                              std::string &Error)
{
    dv::DVFrameInfo info;
    const dv::DVFrameError e = dv::CheckDVFrame(Data, Size, &info);
    if (e != dv::DVFrameError::None) {
        Error = std::string("no DV frame: ") + dv::DVFrameErrorText(e);
        return false;
    }
    if (!Open(Error))
        return false;
    // The decoder reads the packet in place; it does not keep it past the call.
    packet_->data = const_cast<uint8_t *>(Data);
    packet_->size = int(info.frameSize);
    int r = avcodec_send_packet(codec_, packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    if (r >= 0)
        r = avcodec_receive_frame(codec_, frame_);
    if (r < 0) {
        Error = AvError("the DV decoder refused the frame", r);
        avcodec_flush_buffers(codec_);
        return false;
    }
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame_->format));
    if (!desc || (desc->flags & AV_PIX_FMT_FLAG_PLANAR) == 0 || desc->nb_components != 3 ||
        desc->comp[0].depth != 8 || frame_->width <= 0 || frame_->height <= 0) {
        Error = "the DV decoder gave a picture format the monitor does not show";
        av_frame_unref(frame_);
        return false;
    }
    Picture.width = frame_->width;
    Picture.height = frame_->height;
    const AVRational sar = frame_->sample_aspect_ratio;
    Picture.displayWidth = sar.num > 0 && sar.den > 0
                               ? int(int64_t(frame_->width) * sar.num / sar.den)
                               : frame_->width;
    Picture.pixels.resize(size_t(frame_->width) * size_t(frame_->height));
    ToRgb(*frame_, desc->log2_chroma_w, desc->log2_chroma_h, Picture.pixels.data());
    av_frame_unref(frame_);
    return true;
}

} // namespace orvane::media
