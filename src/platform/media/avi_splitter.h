// The "AVI Splitter": parses a DV AVI file named by the file source upstream and pushes its
// samples on one streaming thread.
//
// Output pins appear once the input is connected: a Type-1 file ('iavs' stream) gives one
// interleaved DV pin with a DVINFO format; a Type-2 file gives a 'vids' DV pin and, when it
// has one, an 'auds' PCM pin. Other AVI files give their first video stream as a 'vids' pin
// of their own compression, which no DV filter accepts.
//
// Positions are frame-exact by frame index, with the frame time the stream header states
// unless the owner of the graph gives the frame time of the standard the file is played in
// (SetFrameTime): frame N then lies at N times that frame time for every sample, position and
// duration, whatever the header says.
// SetPositions to a time inside frame N starts a new segment at that time and delivers frame
// N first, stamped with its true start relative to the segment; a time at or past the end
// delivers only end-of-stream. Samples carry their frame (video) or sample (audio) numbers
// as media times, which the DV muxer uses to pair audio with its frame.
//
// On demand (IFrameDelivery) the splitter starts no streaming thread when it runs: each call
// reads one video frame and the audio chunks that hold its samples, audio first, and delivers
// them on the caller's thread; it reads nothing ahead.
#pragma once

#include "platform/graph/filter.h"
#include "platform/media/riff_reader.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::media {

class AviSplitter : public BaseFilter, private IMediaSeeking, private IFrameDelivery {
public:
    static FilterPtr Create();
    ~AviSplitter() override;

    int GetPinCount() override;
    BasePin *GetPin(int Index) override;

    HRESULT Stop() override;
    HRESULT Pause() override;

    IMediaSeeking *GetSeeking() override { return this; }
    IFrameDelivery *GetFrameDelivery() override { return this; }

    // The frame time of the files opened from now on (when the input connects); 0 for the
    // one each file's header states.
    void SetFrameTime(int64_t FrameTime) { givenFrameTime_ = FrameTime; }

    // For tests and diagnostics: the open file (null while the input is unconnected).
    AviFile *File() { return file_.get(); }
    int64_t FrameTime() const { return frameTime_; }
    int64_t FrameCount() const { return frameCount_; }

private:
    AviSplitter();
    class InputPin;
    class OutputPin;
    friend class InputPin;
    friend class OutputPin;

    HRESULT OpenFile(const std::string &FileName);
    void CloseFile();

    // IMediaSeeking, shared by every output pin.
    HRESULT GetDuration(REFERENCE_TIME *Duration) override;
    HRESULT GetCurrentPosition(REFERENCE_TIME *Current) override;
    HRESULT GetStopPosition(REFERENCE_TIME *Stop) override;
    HRESULT SetPositions(REFERENCE_TIME *Current, uint32_t CurrentFlags, REFERENCE_TIME *Stop,
                         uint32_t StopFlags) override;

    // IFrameDelivery.
    void SetOnDemand(bool On) override { onDemand_ = On; }
    HRESULT DeliverFrameAt(REFERENCE_TIME Position) override;
    HRESULT DeliverNextFrame() override;
    uint64_t BytesRead() const override { return bytesRead_.load(); }
    // Delivers the next frame of the on-demand segment; under seekMutex_.
    HRESULT DeliverOnDemand();

    // The streaming thread lives as long as the filter and waits between runs, so that a seek
    // (stop, reposition, run) costs no thread start.
    void WorkerMain();
    void StartStreaming();
    // Ends a run in progress: Flush also flushes downstream and leaves the allocators
    // committed for the next run (a seek while active); without it the caller decommits.
    void StopStreaming(bool Flush);
    void StreamLoop();
    // Delivers sample N of the pin's stream; false when streaming must end.
    bool DeliverSample(OutputPin *Pin, size_t N, bool First);
    // The number of the first audio sample that belongs to video frame N.
    uint64_t AudioSampleOfFrame(int64_t N) const;

    CritSec filterLock_;
    std::mutex seekMutex_; // serialises SetPositions with start and stop of the worker
    std::unique_ptr<InputPin> input_;
    std::vector<std::unique_ptr<OutputPin>> outputs_;
    std::unique_ptr<AviFile> file_;

    int videoStream_ = -1;
    int audioStream_ = -1;
    int64_t frameTime_ = 0;
    std::atomic<int64_t> givenFrameTime_{0};
    int64_t frameCount_ = 0;
    uint32_t audioRate_ = 0;
    uint32_t audioBlockAlign_ = 0;
    std::vector<uint64_t> audioFirstSample_; // per audio chunk, its first sample number

    REFERENCE_TIME segmentStart_ = 0;
    REFERENCE_TIME stopPosition_ = 0;

    std::thread worker_;
    std::mutex workerMutex_;
    std::condition_variable workerCv_;
    bool runRequested_ = false;
    bool streaming_ = false;
    bool quit_ = false;
    std::atomic<bool> stopWorker_{false};

    // On-demand delivery: where the segment goes on (under seekMutex_).
    std::atomic<bool> onDemand_{false};
    int64_t nextFrame_ = 0;
    size_t nextAudio_ = 0;
    bool firstVideo_ = true;
    bool firstAudio_ = true;
    bool audioEnded_ = false;
    std::atomic<uint64_t> bytesRead_{0};
};

} // namespace orvane::media
