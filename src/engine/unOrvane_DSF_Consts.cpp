/*
 * Defines the DV standards table, PAL then NTSC, each 720 pixels wide, with lines and frame period
 * taken from the dv profile.
 */
#include "engine/unOrvane_DSF_Consts.h"

#include "platform/dv/dv_frame.h"

#include <bit>

namespace orvane {

const TDVStandardInfo DVStandards[2] = {
    {720, dv::Profile(dv::DVStandard::PAL).lines, 25.0, dv::FramePeriod(dv::DVStandard::PAL)},
    {720, dv::Profile(dv::DVStandard::NTSC).lines,
     std::bit_cast<double>(uint64_t{0x403DF851EC05D715}), dv::FramePeriod(dv::DVStandard::NTSC)},
};

} // namespace orvane
