// The media detector: the streams of a media file with their major type, length and frame
// rate, in the shape of the platform detector the engine asks (a file name, then per stream).
//
// AVI files are read from their headers and index alone. A video stream's frame rate is
// 1e7 / its frame time, the frame time being round(1e7 * dwScale / dwRate) as the stream header
// states it; so 25 frames per second give exactly 25.0 and NTSC, whether written as
// 333667/10000000 or as 1001/30000, gives exactly 10000000 / 333667. Its length is the number
// of indexed frames times that frame time. An 'iavs' stream counts as a video stream. Other
// files go through libavformat, with their rate made exact the same way.
#pragma once

#include "platform/graph/hresult.h"
#include "platform/graph/media_type.h"

#include <string>
#include <vector>

namespace orvane::media {

class MediaDetector {
public:
    // S_OK, or a failure for a file that cannot be opened or holds no stream.
    HRESULT put_Filename(const std::string &FileName);
    HRESULT get_OutputStreams(long *Count) const;
    HRESULT put_CurrentStream(long Index);
    HRESULT get_StreamType(Guid *MajorType) const;
    // Seconds.
    HRESULT get_StreamLength(double *Length) const;
    // Frames per second of a video stream; 0 for other streams.
    HRESULT get_FrameRate(double *Rate) const;

private:
    struct StreamInfo {
        Guid majortype;
        double length = 0;
        double frameRate = 0;
    };
    bool ReadAvi(const std::string &FileName);
    bool ReadOther(const std::string &FileName);

    std::vector<StreamInfo> streams_;
    long current_ = -1;
};

} // namespace orvane::media
