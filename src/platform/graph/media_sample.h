// A media sample: one buffer of a memory allocator with the data length, the stream and media
// times, the flags and an optional change of media type that travel with it.
//
// Samples are shared: whoever holds a SamplePtr keeps the buffer; when the last reference goes
// the buffer returns to its allocator.
#pragma once

#include "platform/graph/hresult.h"
#include "platform/graph/media_type.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace orvane {

using REFERENCE_TIME = int64_t;

class MediaSample {
public:
    MediaSample(uint8_t *buffer, long size) : buffer_(buffer), size_(size) {}
    MediaSample(const MediaSample &) = delete;
    MediaSample &operator=(const MediaSample &) = delete;

    uint8_t *GetPointer() const { return buffer_; }
    long GetSize() const { return size_; }

    long GetActualDataLength() const { return actual_; }
    // VFW_E_BUFFER_OVERFLOW for a length beyond the buffer or below 0; nothing changes then.
    HRESULT SetActualDataLength(long length);

    // VFW_E_SAMPLE_TIME_NOT_SET (as VFW_E_NOT_FOUND here) when the sample has no time.
    HRESULT GetTime(REFERENCE_TIME *start, REFERENCE_TIME *end) const;
    // A null start clears the times; a null end sets start only (end = start + 1).
    HRESULT SetTime(const REFERENCE_TIME *start, const REFERENCE_TIME *end);
    HRESULT GetMediaTime(int64_t *start, int64_t *end) const;
    HRESULT SetMediaTime(const int64_t *start, const int64_t *end);

    // S_OK when set, S_FALSE when not.
    HRESULT IsSyncPoint() const { return sync_ ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(bool value);
    HRESULT IsDiscontinuity() const { return discontinuity_ ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(bool value);
    HRESULT IsPreroll() const { return preroll_ ? S_OK : S_FALSE; }
    HRESULT SetPreroll(bool value);

    // S_OK and a copy of the type when the sample carries a type change, else S_FALSE.
    HRESULT GetMediaType(MediaType *type) const;
    // A null type clears the change.
    HRESULT SetMediaType(const MediaType *type);

    // Back to the state of a fresh buffer: no length, times, flags or type.
    void ResetProperties();

private:
    uint8_t *buffer_;
    long size_;
    long actual_ = 0;
    std::optional<REFERENCE_TIME> start_, end_;
    std::optional<int64_t> mediaStart_, mediaEnd_;
    bool sync_ = false;
    bool discontinuity_ = false;
    bool preroll_ = false;
    std::optional<MediaType> type_;
};

using SamplePtr = std::shared_ptr<MediaSample>;

} // namespace orvane
