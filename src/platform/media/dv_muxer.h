// The "DV Muxer": joins a DV video stream and a 16-bit stereo PCM stream into interleaved DV
// frames with the audio in the frames' audio DIF blocks.
//
// Each video frame waits until the audio of its time span has arrived (paired by the media
// times the splitter stamps: frame numbers and sample numbers), then leaves with that audio
// placed into it; everything else in the frame, its subcode timecode included, stays as
// recorded, so a frame reads the same after any seek. A frame whose audio does not come
// (missing, gap, end of stream) leaves with its own audio unchanged.
//
// A frame goes on in the upstream's own buffer, its audio placed into it, when the upstream's
// pool is larger than the pool agreed with downstream (the video input asks for that many);
// otherwise it goes in a copy in an output buffer.
//
// When its video input is connected and the upstream filter has an unconnected audio output,
// the muxer connects that pin to its audio input itself, so that a graph builder's Connect
// from a splitter's video pin joins both streams.
#pragma once

#include "platform/dv/dv_frame.h"
#include "platform/graph/filter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace orvane::media {

class DvMuxer : public BaseFilter {
public:
    static FilterPtr Create();
    ~DvMuxer() override;

    int GetPinCount() override { return 3; }
    BasePin *GetPin(int Index) override;
    HRESULT Stop() override;
    IMediaSeeking *GetSeeking() override { return &passThru_; }

private:
    DvMuxer();
    class VideoPin;
    class AudioPin;
    class OutputPin;
    friend class VideoPin;
    friend class AudioPin;
    friend class OutputPin;

    void Reset();
    // Each returns what downstream answered to a delivered frame (S_OK when none was due).
    HRESULT ReceiveVideo(const SamplePtr &Sample);
    HRESULT ReceiveAudio(const SamplePtr &Sample);
    void EndOfStream(bool Video);
    HRESULT TryComplete();
    HRESULT DeliverHeld(const uint8_t *Pcm, int Samples);
    // The video frames can go on in their own buffers: the video pool is larger than the one
    // agreed with downstream.
    bool InPlace() const;
    uint64_t AudioSampleOfFrame(int64_t N) const;
    dv::DVStandard Standard() const;
    int64_t FrameTime() const;
    uint32_t AudioRate() const;

    CritSec filterLock_;
    std::unique_ptr<VideoPin> video_;
    std::unique_ptr<AudioPin> audio_;
    std::unique_ptr<OutputPin> output_;
    PosPassThru passThru_;

    std::mutex streamMutex_; // the streaming state below; held while a frame is delivered
    SamplePtr held_;
    std::vector<uint8_t> fifo_;
    uint64_t fifoStart_ = 0; // sample number of the first sample in fifo_
    bool videoEnded_ = false;
    bool audioEnded_ = false;
};

} // namespace orvane::media
