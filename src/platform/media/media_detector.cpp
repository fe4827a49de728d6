/*
 * Collects the major type, length in seconds and frame rate of each stream of one file. It first
 * reads the file as AVI through the RIFF reader and, failing that, through the FFmpeg module.
 * put_Filename must come first and clears any earlier result. put_CurrentStream then picks an
 * entry, and the three getters read that entry.
 */
#include "platform/media/media_detector.h"

#include "platform/media/dv_stream_format.h"
#include "platform/media/media_ids.h"
#include "platform/media/riff_reader.h"

#include <unistd.h>

#include "platform/media/ffmpeg_loader.h"

namespace orvane::media {

namespace {

double RateOfFrameTime(int64_t FrameTime)
{
    // A frame time of zero or less gives a rate of 0 rather than a division by zero or a negative
    // rate.
    return FrameTime > 0 ? double(kUnitsPerSecond) / double(FrameTime) : 0.0;
}

} // namespace

HRESULT MediaDetector::put_Filename(const std::string &FileName)
{
    streams_.clear();
    // Resetting the choice makes the getters return E_UNEXPECTED until put_CurrentStream picks a
    // stream of the new file.
    current_ = -1;
    if (ReadAvi(FileName) || ReadOther(FileName))
        return S_OK;
    // ReadOther can push some streams and still fail, so the list is emptied again to leave
    // nothing half-read behind.
    streams_.clear();
    return VFW_E_INVALID_FILE_FORMAT;
}

bool MediaDetector::ReadAvi(const std::string &FileName)
{
    AviFile file;
    if (file.Open(FileName) != AviStatus::Ok)
        return false;
    for (const AviStream &s : file.Streams()) {
        StreamInfo info;
        // The frame count comes from the index the reader built, not from the header's stated
        // length.
        const double frames = double(s.index.size());
        if (s.fccType == FourCC("vids") || s.fccType == FourCC("iavs")) {
            const int64_t ft = FrameTimeOf(s.scale, s.rate);
            info.majortype = MEDIATYPE_Video;
            info.frameRate = RateOfFrameTime(ft);
            // For example, 250 indexed frames with a frame time of 400000 give 250 * 400000 / 1e7
            // = 10 seconds.
            info.length = frames * double(ft) / double(kUnitsPerSecond);
        } else if (s.fccType == FourCC("auds")) {
            info.majortype = MEDIATYPE_Audio;
            uint64_t bytes = 0;
            for (const auto &e : s.index)
                bytes += e.size;
            // nAvgBytesPerSec of the WAVEFORMATEX
            const uint32_t perSec = s.format.size() >= 12
                                        ? uint32_t(s.format[8]) | uint32_t(s.format[9]) << 8 |
                                              uint32_t(s.format[10]) << 16 |
                                              uint32_t(s.format[11]) << 24
                                        : 0;
            // For example, 1920000 indexed bytes at 192000 per second give 10 seconds; a missing
            // or zero byte rate gives 0.
            info.length = perSec ? double(bytes) / perSec : 0.0;
        } else {
            // Streams of any other type keep a length and frame rate of 0.
            info.majortype = FourCCGuid(s.fccType);
        }
        streams_.push_back(info);
    }
    return !streams_.empty();
}

bool MediaDetector::ReadOther(const std::string &FileName)
{
    // Other containers are FFmpeg's to read, in the module loaded on first use; without the
    // module the file is simply not one we can read (the loader has logged why).
    const OrvaneFfmpeg *ffmpeg = FfmpegModule();
    if (!ffmpeg)
        return false;
    // libavformat opens by name and would wait on a FIFO for good: it is given the regular
    // file we opened ourselves, by its descriptor's name.
    const int fd = OpenRegularFile(FileName);
    if (fd < 0)
        return false;
    // libavformat reopens the file through this path, so it reads the regular file that was
    // checked here.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const auto take = [](void *Context, const OrvaneStreamFacts *Facts) {
        StreamInfo info;
        info.length = Facts->seconds > 0 ? Facts->seconds : 0.0;
        if (Facts->kind == kOrvaneStreamVideo) {
            info.majortype = MEDIATYPE_Video;
            if (Facts->rateNum > 0 && Facts->rateDen > 0)
                info.frameRate = RateOfFrameTime(
                    FrameTimeOf(uint32_t(Facts->rateDen), uint32_t(Facts->rateNum)));
        } else if (Facts->kind == kOrvaneStreamAudio) {
            info.majortype = MEDIATYPE_Audio;
        }
        // Context is the streams_ vector passed to ProbeStreams below.
        static_cast<std::vector<StreamInfo> *>(Context)->push_back(info);
    };
    const int read = ffmpeg->ProbeStreams(path.c_str(), take, &streams_);
    ::close(fd);
    // A nonzero result counts as failure even if some streams were already pushed.
    return read == 0 && !streams_.empty();
}

HRESULT MediaDetector::get_OutputStreams(long *Count) const
{
    if (!Count)
        return E_POINTER;
    *Count = long(streams_.size());
    return S_OK;
}

HRESULT MediaDetector::put_CurrentStream(long Index)
{
    if (Index < 0 || size_t(Index) >= streams_.size())
        return E_INVALIDARG;
    current_ = Index;
    return S_OK;
}

HRESULT MediaDetector::get_StreamType(Guid *MajorType) const
{
    if (!MajorType)
        return E_POINTER;
    if (current_ < 0)
        return E_UNEXPECTED;
    *MajorType = streams_[size_t(current_)].majortype;
    return S_OK;
}

HRESULT MediaDetector::get_StreamLength(double *Length) const
{
    if (!Length)
        return E_POINTER;
    if (current_ < 0)
        return E_UNEXPECTED;
    *Length = streams_[size_t(current_)].length;
    return S_OK;
}

HRESULT MediaDetector::get_FrameRate(double *Rate) const
{
    if (!Rate)
        return E_POINTER;
    if (current_ < 0)
        return E_UNEXPECTED;
    *Rate = streams_[size_t(current_)].frameRate;
    return S_OK;
}

} // namespace orvane::media
