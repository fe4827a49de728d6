// DIF frame checks on arbitrary bytes: whatever the buffer, the parser stays inside it, a frame
// it accepts fits the buffer, a single frame it accepts is exactly its system's size, and a
// timecode it reads from the subcode is a time of day.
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
    DVTimecode tc;
    if (ReadSubcodeTimecode(Data, Size, &tc)) {
        if (ParseDVFrame(Data, Size, &info) != DVFrameError::None || tc.hours > 23 ||
            tc.minutes > 59 || tc.seconds > 59 || tc.frames > 29 || TimecodeText(tc).size() != 11)
            std::abort();
    }
    // Small inputs say little about whole frames: also try them as the header of a frame.
    if (Size >= 4 && Size < kDifBlockSize) {
        auto frame = MakeSkeletonDVFrame(Data[0] & 1 ? DVStandard::NTSC : DVStandard::PAL);
        for (size_t i = 0; i < Size; ++i)
            frame[i] = Data[i];
        ParseDVFrame(frame.data(), frame.size(), &info);
        CheckDVFrame(frame.data(), frame.size(), &info);
        // ... and as the subcode of one.
        auto coded = MakeSkeletonDVFrame(Data[0] & 1 ? DVStandard::NTSC : DVStandard::PAL);
        for (size_t i = 0; i < Size; ++i)
            coded[kDifBlockSize + i] = Data[i];
        ReadSubcodeTimecode(coded.data(), coded.size(), &tc);
    }
    return 0;
}
