// The capture's timecode filter: a pass-through between the device and the file that leaves
// every frame as it is (the same sample goes on, nothing is copied) and reports each frame's
// start time and the running count of dropped frames to a window by posted messages.
//
// Dropped frames: the first frame after a Run is the baseline; after it, a frame that starts
// later than one frame time after the previous one adds the gap rounded to whole frames. Gaps
// that are negative (a device clock that steps back) add nothing, so the count never drops.
// The frame time is the first frame's duration, or, for a frame without one, the frame time of
// its size (144000 bytes PAL, 120000 NTSC). Frames without times pass unreported.
//
// Frames the disk could not take are added by AddDiskDropped.
//
// Transform runs on the streaming thread; the counters are atomics because the capture thread
// resets them for a Run and reads them at teardown, and the watchdog reads the frame count.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/desktop/message_loop.h"
#include "platform/graph/transform.h"

#include <atomic>

namespace orvane {

// {3F63DB48-8147-43C8-83BB-F791CA16A53F}
inline constexpr Guid CLSID_DVCaptureTC{
    0x3F63DB48, 0x8147, 0x43C8, {0x83, 0xBB, 0xF7, 0x91, 0xCA, 0x16, 0xA5, 0x3F}};

class TDVCaptureTC : public TransInPlaceFilter {
public:
    static std::shared_ptr<TDVCaptureTC> Create(HWND Wnd);

    HRESULT CheckInputType(const MediaType *Type) override; // every type
    HRESULT Transform(const SamplePtr &Sample) override;    // always S_OK, sample unchanged

    // A new capture: the count starts at 0 and the next frame is the baseline.
    void ResetCounters();
    // A Run after a pause: the next frame is the baseline; the count stays.
    void NewBaseline();
    // A frame that passed was dropped after it, because the disk could not take it in time:
    // counted and reported (DiskTooSlow). On the streaming thread, after that frame's Transform.
    void AddDiskDropped();

    int64_t LastEnd() const { return FLastEnd.load(); }
    int32_t Dropped() const { return FDropped.load(); }
    int64_t FrameTime() const { return FFrameTime.load(); }
    // Frames that passed since creation (for the capture's silence watch).
    uint64_t Frames() const { return FFrames.load(); }

private:
    explicit TDVCaptureTC(HWND Wnd);

    const HWND FWnd;
    std::atomic<int64_t> FPrevStart{0};
    std::atomic<int32_t> FDropped{0};
    std::atomic<int64_t> FFrameTime{0};
    std::atomic<int64_t> FLastEnd{0};
    std::atomic<bool> FBaseline{true};
    std::atomic<uint64_t> FFrames{0};
};

} // namespace orvane
