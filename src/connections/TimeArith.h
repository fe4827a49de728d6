// Sums of reference times as the sync arithmetic makes them: signed 64-bit, wrapping on
// overflow instead of being undefined, so that absurd times from a client give absurd but
// harmless positions.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"

#include <cstdint>

namespace orvane {

inline RefTime TimeAdd(RefTime A, RefTime B)
{
    return static_cast<RefTime>(static_cast<uint64_t>(A) + static_cast<uint64_t>(B));
}
inline RefTime TimeSub(RefTime A, RefTime B)
{
    return static_cast<RefTime>(static_cast<uint64_t>(A) - static_cast<uint64_t>(B));
}
inline RefTime TimeMul(int64_t A, int64_t B)
{
    return static_cast<RefTime>(static_cast<uint64_t>(A) * static_cast<uint64_t>(B));
}

} // namespace orvane
