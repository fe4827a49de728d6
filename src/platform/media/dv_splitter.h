// "DV Splitter": takes interleaved DV frames and gives them on as a DV video stream
// ("DVVidOut0", the same samples, not copied) and an audio stream ("AudOut00", the frame's
// first stereo pair as 16-bit PCM, in a buffer of its own with the frame's times).
//
// The audio of every frame goes out before the frame itself, so a downstream writer knows a
// frame's audio when the frame arrives. The first frame after the filter leaves the stopped
// state fixes the audio rate (48 kHz when it has no usable audio); when that differs from the
// connected type, its audio sample carries the new type. A later frame without usable audio,
// or with another rate, gives silence of its nominal length, so audio keeps step with video.
#pragma once

#include "platform/graph/filter.h"
#include "platform/graph/filter_classes.h"

#include <memory>
#include <vector>

namespace orvane::media {

// {4EB31670-9FC6-11CF-AF6E-00AA00B67A42}
inline constexpr Guid CLSID_DVSplitter{
    0x4EB31670, 0x9FC6, 0x11CF, {0xAF, 0x6E, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};

class DvSplitter : public BaseFilter {
public:
    static std::shared_ptr<DvSplitter> Create();
    ~DvSplitter() override;

    int GetPinCount() override { return 3; }
    BasePin *GetPin(int Index) override;

private:
    class InputPin;
    class VideoPin;
    class AudioPin;
    DvSplitter();
    HRESULT Receive(const SamplePtr &Sample);
    HRESULT DeliverAudio(const uint8_t *Frame, size_t Size, const SamplePtr &Video);

    CritSec lock_;
    std::unique_ptr<InputPin> input_;
    std::unique_ptr<VideoPin> video_;
    std::unique_ptr<AudioPin> audio_;
    // Streaming state (the upstream's thread only).
    bool first_ = true;
    uint32_t rate_ = 0;
    uint64_t frames_ = 0;
    uint64_t samples_ = 0;
    std::vector<int16_t> pcm_;
};

// The PCM type of a 16-bit stereo stream at Rate.
MediaType DvPcmMediaType(uint32_t Rate);

} // namespace orvane::media

namespace orvane::media {

// The filter classes a capture graph makes its filters from: the DV splitter.
FilterClassesPtr CaptureFilterClasses();

} // namespace orvane::media
