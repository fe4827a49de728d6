// DV stream knowledge shared by the splitter, the muxer and the media detector: frame times
// from AVI stream headers, the format blocks of DV streams, and the placing of PCM audio into
// the audio DIF blocks of a frame. What a frame is (its system, its size) is the DV frame
// reader's to say (platform/dv/dv_frame.h).
#pragma once

#include "platform/dv/dv_frame.h"
#include "platform/graph/media_type.h"

#include <cstddef>
#include <cstdint>

namespace orvane::media {

inline constexpr int64_t kUnitsPerSecond = 10000000;

// The frame time of an AVI stream as its header states it: round(1e7 * Scale / Rate), so a
// header of 333667/10000000 and one of 1001/30000 both give 333667. 0 for a header that
// states no rate or a frame time beyond any sensible value.
int64_t FrameTimeOf(uint32_t Scale, uint32_t Rate);

// The BITMAPINFOHEADER and VIDEOINFOHEADER of the video format block, WAVEFORMATEX of PCM.
#pragma pack(push, 1)
struct BitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
struct VideoInfoHeader {
    int32_t rcSource[4] = {0, 0, 0, 0};
    int32_t rcTarget[4] = {0, 0, 0, 0};
    uint32_t dwBitRate = 0;
    uint32_t dwBitErrorRate = 0;
    int64_t AvgTimePerFrame = 0;
    BitmapInfoHeader bmiHeader;
};
struct WaveFormatEx {
    uint16_t wFormatTag = 1;
    uint16_t nChannels = 2;
    uint32_t nSamplesPerSec = 48000;
    uint32_t nAvgBytesPerSec = 192000;
    uint16_t nBlockAlign = 4;
    uint16_t wBitsPerSample = 16;
    uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40 && sizeof(VideoInfoHeader) == 88 &&
              sizeof(WaveFormatEx) == 18);

// The DVINFO of a DV stream of the standard with 16-bit stereo audio at SampleRate: the audio
// and video auxiliary source and control packs.
DVINFO MakeDvInfo(dv::DVStandard Standard, uint32_t SampleRate);

// Places Samples stereo 16-bit little-endian PCM samples (Pcm, Samples * 4 bytes) into the
// audio DIF blocks of the first DIF channel of a DV frame, and sets the sample count, rate and
// quantisation in the frame's AAUX source packs. Everything else in the frame (video, subcode
// with its timecode, VAUX, the other AAUX packs) stays as it was. False, with the frame
// unchanged, when the frame is not DV, the rate is not 48000, 44100 or 32000, the count does
// not fit the frame's system (nor its audio blocks), or the frame carries no AAUX source pack.
bool InjectDvAudio(uint8_t *Frame, size_t Size, const uint8_t *Pcm, int Samples,
                   uint32_t SampleRate);

} // namespace orvane::media
