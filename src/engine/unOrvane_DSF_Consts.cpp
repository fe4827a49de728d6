#include "engine/unOrvane_DSF_Consts.h"

#include <bit>

namespace orvane {

const TDVStandardInfo DVStandards[2] = {
    {720, 576, 25.0, 400000},
    {720, 480, std::bit_cast<double>(uint64_t{0x403DF851EC05D715}), 333667},
};

} // namespace orvane
