#include "platform/dv/builtin_tape.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace orvane::dv {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 576;

struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

std::string AvError(const char *What, int Code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(Code, text, sizeof text);
    return std::string("test tape: ") + What + ": " + text;
}

// Picture N: a diagonal ramp that slides, a light bar that crosses the screen, and colours
// that turn, so that every frame differs from the one before it.
void Paint(AVFrame &F, int N)
{
    const int bar = (N * kWidth / BuiltInTape::kPictures);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = F.data[0] + ptrdiff_t(y) * F.linesize[0];
        for (int x = 0; x < kWidth; ++x) {
            int v = 32 + ((x + y + N * 16) % 192);
            if (x >= bar && x < bar + kWidth / BuiltInTape::kPictures)
                v = 235;
            row[x] = uint8_t(v);
        }
    }
    for (int y = 0; y < kHeight / 2; ++y) {
        uint8_t *cb = F.data[1] + ptrdiff_t(y) * F.linesize[1];
        uint8_t *cr = F.data[2] + ptrdiff_t(y) * F.linesize[2];
        for (int x = 0; x < kWidth / 2; ++x) {
            cb[x] = uint8_t(128 + ((x / 45 + N) % 8 - 4) * 12);
            cr[x] = uint8_t(128 + ((y / 36 + N) % 8 - 4) * 12);
        }
    }
}

uint8_t Bcd(unsigned V)
{
    return uint8_t(((V / 10) << 4) | (V % 10));
}

} // namespace

std::shared_ptr<BuiltInTape> BuiltInTape::Get()
{
    static const std::shared_ptr<BuiltInTape> tape = std::make_shared<BuiltInTape>();
    return tape;
}

bool BuiltInTape::Encode(std::string &Error)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    if (!codec) {
        Error = "test tape: this FFmpeg has no DV encoder";
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecContextFree> c(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!c || !frame || !packet) {
        Error = "test tape: out of memory";
        return false;
    }
    c->width = kWidth;
    c->height = kHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 25};
    c->sample_aspect_ratio = AVRational{16, 15};
    c->thread_count = 1;
    int r = avcodec_open2(c.get(), codec, nullptr);
    if (r < 0) {
        Error = AvError("cannot open the DV encoder", r);
        return false;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if ((r = av_frame_get_buffer(frame.get(), 0)) < 0) {
        Error = AvError("no picture buffer", r);
        return false;
    }
    std::vector<std::vector<uint8_t>> pictures;
    for (int n = 0; n < kPictures; ++n) {
        if ((r = av_frame_make_writable(frame.get())) < 0) {
            Error = AvError("no picture buffer", r);
            return false;
        }
        Paint(*frame, n);
        frame->pts = n;
        if ((r = avcodec_send_frame(c.get(), frame.get())) < 0 ||
            (r = avcodec_receive_packet(c.get(), packet.get())) < 0) {
            Error = AvError("cannot encode", r);
            return false;
        }
        std::vector<uint8_t> data(packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
        DVFrameInfo info;
        if (CheckDVFrame(data.data(), data.size(), &info) != DVFrameError::None ||
            info.standard != DVStandard::PAL) {
            Error = "test tape: the encoder made no PAL DV frame";
            return false;
        }
        pictures.push_back(std::move(data));
    }
    pictures_ = std::move(pictures);
    return true;
}

bool BuiltInTape::Frame(uint64_t Index, std::vector<uint8_t> &Data, DVFrameInfo &Info,
                        std::string &Error)
{
    if (Index >= kFrames) {
        Error = "end of the test tape";
        return false;
    }
    {
        std::lock_guard<std::mutex> l(m_);
        if (!tried_) {
            tried_ = true;
            Encode(error_);
        }
        if (pictures_.empty()) {
            Error = error_;
            return false;
        }
        Data = pictures_[size_t(Index % kPictures)];
    }
    Info.standard = DVStandard::PAL;
    Info.frameSize = Data.size();
    StampTimecode(Data.data(), Data.size(), Index);
    return true;
}

void BuiltInTape::StampTimecode(uint8_t *Frame, size_t Size, uint64_t Index)
{
    const unsigned frames = unsigned(Index % 25), seconds = unsigned(Index / 25 % 60),
                   minutes = unsigned(Index / 25 / 60 % 60),
                   hours = unsigned(Index / 25 / 3600 % 24);
    // Each sequence has two subcode blocks (the 2nd and 3rd block) of six sync blocks: a
    // 3-byte block ID, then per sync block 3 ID bytes and a 5-byte pack.
    for (size_t seq = 0; seq + kDifSequenceSize <= Size; seq += kDifSequenceSize)
        for (size_t block = 1; block <= 2; ++block)
            for (size_t s = 0; s < 6; ++s) {
                uint8_t *pack = Frame + seq + block * kDifBlockSize + 3 + s * 8 + 3;
                pack[0] = 0x13;
                pack[1] = Bcd(frames);
                pack[2] = Bcd(seconds);
                pack[3] = Bcd(minutes);
                pack[4] = Bcd(hours);
            }
}

} // namespace orvane::dv
