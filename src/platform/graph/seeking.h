// Position control of a stream: IMediaSeeking and the pass-through with which a filter that
// does not read a file itself answers position queries from its upstream filter.
#pragma once

#include "platform/graph/hresult.h"

#include <cstdint>

namespace orvane {

using REFERENCE_TIME = int64_t;

// SetPositions flags.
inline constexpr uint32_t AM_SEEKING_NoPositioning = 0;
inline constexpr uint32_t AM_SEEKING_AbsolutePositioning = 1;
inline constexpr uint32_t AM_SEEKING_RelativePositioning = 2;
inline constexpr uint32_t AM_SEEKING_PositioningBitsMask = 3;
inline constexpr uint32_t AM_SEEKING_ReturnTime = 8;

class IMediaSeeking {
public:
    virtual ~IMediaSeeking() = default;
    virtual HRESULT GetDuration(REFERENCE_TIME *Duration) = 0;
    virtual HRESULT GetCurrentPosition(REFERENCE_TIME *Current) = 0;
    virtual HRESULT GetStopPosition(REFERENCE_TIME *Stop) = 0;
    // Either pointer may be null with its flags AM_SEEKING_NoPositioning.
    virtual HRESULT SetPositions(REFERENCE_TIME *Current, uint32_t CurrentFlags,
                                 REFERENCE_TIME *Stop, uint32_t StopFlags) = 0;
};

// A source that delivers on demand. While on demand, running its graph starts no streaming
// thread: each call reads and delivers, on the calling thread, one frame and the audio that
// belongs to it, so nothing is read that is not delivered. A downstream refusal (S_FALSE) ends
// the call; the next one goes on after the refused frame.
class IFrameDelivery {
public:
    virtual ~IFrameDelivery() = default;
    // Set while the filter is stopped; it holds from the next run on.
    virtual void SetOnDemand(bool On) = 0;
    // Starts a new segment at Position and delivers the frame that holds it. S_OK when
    // downstream took the frame, S_FALSE when it refused it or Position is past the end,
    // VFW_E_NOT_COMMITTED while stopped or not on demand.
    virtual HRESULT DeliverFrameAt(REFERENCE_TIME Position) = 0;
    // Delivers the frame after the last one the segment delivered; results as above.
    virtual HRESULT DeliverNextFrame() = 0;
    // Bytes read from the file so far, in either mode.
    virtual uint64_t BytesRead() const = 0;
};

class BasePin;

// Answers every query through the seeking of the pin connected to Pin (an input pin).
// E_NOTIMPL while Pin is unconnected or its peer cannot seek.
class PosPassThru : public IMediaSeeking {
public:
    explicit PosPassThru(BasePin *Pin) : pin_(Pin) {}
    HRESULT GetDuration(REFERENCE_TIME *Duration) override;
    HRESULT GetCurrentPosition(REFERENCE_TIME *Current) override;
    HRESULT GetStopPosition(REFERENCE_TIME *Stop) override;
    HRESULT SetPositions(REFERENCE_TIME *Current, uint32_t CurrentFlags, REFERENCE_TIME *Stop,
                         uint32_t StopFlags) override;

private:
    IMediaSeeking *Upstream() const;
    BasePin *pin_;
};

} // namespace orvane
