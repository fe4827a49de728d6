// What every allocator makes of a request: the sizes it refuses and the alignment it keeps, and
// where a buffer's data starts in storage with room for the prefix and the alignment.
#pragma once

#include "platform/graph/allocator.h"

#include <cstdint>

namespace orvane {

// S_OK with the alignment to keep in Align (none asked for is 1), or why Request is refused.
inline HRESULT CheckAllocatorRequest(const AllocatorProperties &Request, long &Align)
{
    if (Request.cBuffers <= 0 || Request.cbBuffer <= 0 || Request.cbPrefix < 0 ||
        Request.cbAlign < 0)
        return E_INVALIDARG;
    Align = Request.cbAlign == 0 ? 1 : Request.cbAlign;
    if ((Align & (Align - 1)) != 0 || Align > 4096)
        return VFW_E_BADALIGN;
    return S_OK;
}

// A buffer's data in Storage: past the prefix, rounded up to the alignment of Props.
inline uint8_t *AlignedBufferData(void *Storage, const AllocatorProperties &Props)
{
    auto base = reinterpret_cast<uintptr_t>(Storage) + uintptr_t(Props.cbPrefix);
    base = (base + uintptr_t(Props.cbAlign) - 1) & ~uintptr_t(Props.cbAlign - 1);
    return reinterpret_cast<uint8_t *>(base);
}

} // namespace orvane
