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
inline constexpr uint32_t AM_SEEKING_IncrementalPositioning = 3;
inline constexpr uint32_t AM_SEEKING_PositioningBitsMask = 3;
inline constexpr uint32_t AM_SEEKING_SeekToKeyFrame = 4;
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
