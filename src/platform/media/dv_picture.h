// The picture of a DV frame, as a monitor shows it: decoded by libavcodec's DV decoder and
// turned into 32-bit RGB pixels (0xFFRRGGBB) that a toolkit paints without a further copy.
//
// The frame comes from a file another program writes, so it is checked by the DV frame reader
// (platform/dv/dv_frame.h) before the decoder sees it. One decoder per thread: it keeps its
// codec context between frames, so that a frame costs a decode and a conversion, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace orvane::media {

struct DvPicture {
    int width = 0;
    int height = 0;
    // The width the picture is shown at for its pixel aspect ratio (4:3 or 16:9).
    int displayWidth = 0;
    std::vector<uint32_t> pixels; // width * height, row by row
};

class DvPictureDecoder {
public:
    DvPictureDecoder();
    ~DvPictureDecoder();
    DvPictureDecoder(const DvPictureDecoder &) = delete;
    DvPictureDecoder &operator=(const DvPictureDecoder &) = delete;

    // Decodes the one frame in Data (Size bytes) into Picture, reusing its pixel buffer when
    // the size stays. False, with a reason in Error, for a buffer that is no whole DV frame or a
    // frame the decoder refuses.
    bool Decode(const uint8_t *Data, size_t Size, DvPicture &Picture, std::string &Error);

private:
    bool Open(std::string &Error);

    AVCodecContext *codec_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
};

} // namespace orvane::media
