/*
 * Passes each captured sample on unchanged while posting its start time to a window and a running
 * count of dropped frames. The start time goes out as a PAL message for a 144000-byte frame and as
 * NTSC for any other size. Transform learns the frame time once, then compares each frame's start
 * with the previous one. ResetCounters and NewBaseline make the next frame a baseline, and
 * AddDiskDropped adds to the same count.
 */
#include "capture/unOrvane_Capture_TC.h"

#include "engine/WindowMessages.h"
#include "engine/unOrvane_DSF_Util.h"

namespace orvane {

namespace {

constexpr long kPalFrameBytes = 144000;
constexpr long kNtscFrameBytes = 120000;

} // namespace

std::shared_ptr<TDVCaptureTC> TDVCaptureTC::Create(HWND Wnd)
{
    return std::shared_ptr<TDVCaptureTC>(new TDVCaptureTC(Wnd));
}

TDVCaptureTC::TDVCaptureTC(HWND Wnd)
    : TransInPlaceFilter("DVCaptureTC", CLSID_DVCaptureTC), FWnd(Wnd)
{
}

HRESULT TDVCaptureTC::CheckInputType(const MediaType *)
{
    return S_OK;
}

void TDVCaptureTC::ResetCounters()
{
    FPrevStart = 0;
    FDropped = 0;
    FBaseline = true;
}

void TDVCaptureTC::NewBaseline()
{
    FBaseline = true;
}

void TDVCaptureTC::AddDiskDropped()
{
    PostMessage(FWnd, TDroppedFrames{++FDropped, true});
}

HRESULT TDVCaptureTC::Transform(const SamplePtr &Sample)
{
    ++FFrames;
    REFERENCE_TIME start = 0, end = 0;
    // The frame is already counted in FFrames, but without times it is neither measured nor
    // reported.
    if (Sample->GetTime(&start, &end) != S_OK)
        return S_OK;
    const long length = Sample->GetActualDataLength();
    // While the frame time stays 0, later frames try again to set it, and gap measuring is
    // skipped.
    if (FFrameTime == 0) {
        if (end > start)
            FFrameTime = end - start;
        else if (length == kPalFrameBytes)
            FFrameTime = ::orvane::FrameTime(stdPAL);
        else if (length == kNtscFrameBytes)
            FFrameTime = ::orvane::FrameTime(stdNTSC);
    }
    FLastEnd = end;
    if (length == kPalFrameBytes)
        PostMessage(FWnd, TCaptureTimecodePAL{start});
    else
        PostMessage(FWnd, TCaptureTimecodeNTSC{start});

    const int64_t frameTime = FFrameTime;
    int64_t gap = 0;
    if (FBaseline.exchange(false)) {
        gap = 0; // nothing to measure against
    } else if (frameTime > 0) {
        // Example: with a frame time of 400000 and starts 1200000 apart, the gap is 800000, and
        // (800000 + 200000) / 400000 adds 2 dropped frames.
        gap = start - FPrevStart - frameTime;
        if (gap > 0)
            FDropped += int32_t((gap + frameTime / 2) / frameTime);
    }
    // A frame that arrives on time, once some drops have been counted, posts nothing. A negative
    // gap still posts the unchanged count.
    if (gap != 0 || FDropped == 0)
        PostMessage(FWnd, TDroppedFrames{FDropped.load(), false});
    FPrevStart = start;
    return S_OK;
}

} // namespace orvane
