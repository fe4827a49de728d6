// DIF frame checks on arbitrary bytes: whatever the buffer, the parser stays inside it, a frame
// it accepts fits the buffer, and a single frame it accepts is exactly its system's size.
#include "platform/dv/dv_frame.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    using namespace orvane::dv;
    DVFrameInfo info;
    if (ParseDVFrame(Data, Size, &info) == DVFrameError::None) {
        if (info.frameSize > Size || info.frameSize != FrameSize(info.standard))
            std::abort();
    }
    if (CheckDVFrame(Data, Size, &info) == DVFrameError::None) {
        if (Size != FrameSize(info.standard) || info.standard != HeaderStandard(Data))
            std::abort();
    }
    // Small inputs say little about whole frames: also try them as the header of a frame.
    if (Size >= 4 && Size < kDifBlockSize) {
        auto frame = MakeSkeletonDVFrame(Data[0] & 1 ? DVStandard::NTSC : DVStandard::PAL);
        for (size_t i = 0; i < Size; ++i)
            frame[i] = Data[i];
        ParseDVFrame(frame.data(), frame.size(), &info);
        CheckDVFrame(frame.data(), frame.size(), &info);
    }
    return 0;
}
