// The monitor's picture of a published frame, whatever the file holds: the input is written over
// a frame skeleton past its first header block (bit 0 of the first byte: NTSC), or taken as it is
// when the first byte is 0xFF. A frame the decoder takes gives a whole picture of its system's
// size; anything else is refused with a reason, never read past its end.
#include "platform/media/dv_picture.h"

#include "platform/dv/dv_frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    using namespace orvane;
    if (Size < 1)
        return 0;
    static media::DvPictureDecoder decoder;
    std::vector<uint8_t> frame;
    if (Data[0] == 0xFF) {
        frame.assign(Data + 1, Data + Size);
    } else {
        frame = dv::MakeSkeletonDVFrame(Data[0] & 1 ? dv::DVStandard::NTSC : dv::DVStandard::PAL);
        std::memcpy(frame.data() + dv::kDifBlockSize, Data + 1,
                    std::min(Size - 1, frame.size() - dv::kDifBlockSize));
    }
    media::DvPicture picture;
    std::string error;
    if (decoder.Decode(frame.data(), frame.size(), picture, error)) {
        if (picture.width != 720 || (picture.height != 576 && picture.height != 480) ||
            picture.pixels.size() != size_t(picture.width) * size_t(picture.height) ||
            picture.displayWidth <= 0)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
