/*
 * Implements MediaSample's accessors for the data length, the stream and media time pairs, the
 * three flags and the optional media type change that travel with a buffer. Each time pair is held
 * as two optionals. A missing end reads back as start + 1, and a missing start makes the getters
 * report VFW_E_NOT_FOUND. Every setter returns S_OK except the length check. ResetProperties
 * clears everything but the buffer pointer and its size.
 */
#include "platform/graph/media_sample.h"

namespace orvane {

HRESULT MediaSample::SetActualDataLength(long length)
{
    // The full size is allowed: a 4096-byte buffer takes lengths 0 through 4096.
    if (length < 0 || length > size_)
        return VFW_E_BUFFER_OVERFLOW;
    actual_ = length;
    return S_OK;
}

HRESULT MediaSample::GetTime(REFERENCE_TIME *start, REFERENCE_TIME *end) const
{
    if (!start || !end)
        return E_POINTER;
    if (!start_)
        return VFW_E_NOT_FOUND;
    *start = *start_;
    *end = end_ ? *end_ : *start_ + 1;
    return S_OK;
}

HRESULT MediaSample::SetTime(const REFERENCE_TIME *start, const REFERENCE_TIME *end)
{
    if (!start) {
        // Clearing the start also clears the end, so an end is never kept without its start.
        start_.reset();
        end_.reset();
        return S_OK;
    }
    start_ = *start;
    if (end)
        end_ = *end;
    else
        end_.reset();
    return S_OK;
}

HRESULT MediaSample::GetMediaTime(int64_t *start, int64_t *end) const
{
    if (!start || !end)
        return E_POINTER;
    if (!mediaStart_)
        return VFW_E_NOT_FOUND;
    *start = *mediaStart_;
    *end = mediaEnd_ ? *mediaEnd_ : *mediaStart_ + 1;
    return S_OK;
}

HRESULT MediaSample::SetMediaTime(const int64_t *start, const int64_t *end)
{
    if (!start) {
        mediaStart_.reset();
        mediaEnd_.reset();
        return S_OK;
    }
    mediaStart_ = *start;
    if (end)
        mediaEnd_ = *end;
    else
        mediaEnd_.reset();
    return S_OK;
}

HRESULT MediaSample::SetSyncPoint(bool value)
{
    sync_ = value;
    return S_OK;
}

HRESULT MediaSample::SetDiscontinuity(bool value)
{
    discontinuity_ = value;
    return S_OK;
}

HRESULT MediaSample::SetPreroll(bool value)
{
    preroll_ = value;
    return S_OK;
}

HRESULT MediaSample::GetMediaType(MediaType *type) const
{
    if (!type)
        return E_POINTER;
    // S_FALSE with the caller's type left untouched, so callers must test for S_OK before reading
    // it.
    if (!type_)
        return S_FALSE;
    *type = *type_;
    return S_OK;
}

HRESULT MediaSample::SetMediaType(const MediaType *type)
{
    if (type)
        type_ = *type;
    else
        type_.reset();
    return S_OK;
}

void MediaSample::ResetProperties()
{
    actual_ = 0;
    start_.reset();
    end_.reset();
    mediaStart_.reset();
    mediaEnd_.reset();
    sync_ = discontinuity_ = preroll_ = false;
    type_.reset();
}

} // namespace orvane
