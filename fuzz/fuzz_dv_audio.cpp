// DV frames come from devices and files: any bytes must give packs, an audio format or a
// refusal, and audio samples only from inside the frame. Short inputs are spread over a frame
// of either size, so that the mutations reach the packs and the audio blocks.
#include "platform/media/dv_pack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace orvane::media;

namespace {

// Out[0, Size) filled with Body repeated; left as it is for an empty Body.
void FillRepeated(uint8_t *Out, size_t Size, const uint8_t *Body, size_t BodySize)
{
    if (BodySize == 0 || Size == 0)
        return;
    size_t filled = std::min(BodySize, Size);
    std::memcpy(Out, Body, filled);
    while (filled < Size) {
        const size_t n = std::min(filled, Size - filled);
        std::memcpy(Out + filled, Out, n);
        filled += n;
    }
}

const std::vector<uint8_t> &Skeleton(orvane::dv::DVStandard Standard)
{
    static const std::vector<uint8_t> pal = orvane::dv::MakeSkeletonDVFrame(
                                          orvane::dv::DVStandard::PAL),
                                      ntsc = orvane::dv::MakeSkeletonDVFrame(
                                          orvane::dv::DVStandard::NTSC);
    return Standard == orvane::dv::DVStandard::PAL ? pal : ntsc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const orvane::dv::DVStandard standard =
        data[0] & 1 ? orvane::dv::DVStandard::PAL : orvane::dv::DVStandard::NTSC;
    const size_t frameSize = orvane::dv::FrameSize(standard);
    // Built with block copies: a loop over the frame's bytes, instrumented for coverage, would
    // cost more than the code under test.
    std::vector<uint8_t> frame;
    if (size - 1 == orvane::dv::kPalFrameSize || size - 1 == orvane::dv::kNtscFrameSize) {
        frame.assign(data + 1, data + size);
    } else {
        // The input repeated over the frame, with the header blocks of the frame's system so
        // that the mutations reach the packs; the raw input itself is tried as a frame too.
        frame.assign(frameSize, 0);
        FillRepeated(frame.data(), frameSize, data + 1, size - 1);
        const std::vector<uint8_t> &skeleton = Skeleton(standard);
        for (size_t at = 0; at < frameSize; at += orvane::dv::kDifSequenceSize)
            std::memcpy(frame.data() + at, skeleton.data() + at, orvane::dv::kDifBlockSize);
    }
    const std::pair<const uint8_t *, size_t> inputs[] = {{frame.data(), frame.size()},
                                                         {data, size}};
    for (const auto &[bytes, n] : inputs) {
        orvane::DVINFO info;
        (void)DvReadDvInfo(bytes, n, &info);
        DvAudioFormat format;
        if (DvReadAudioFormat(bytes, n, &format)) {
            std::vector<int16_t> pcm(2 * kDvMaxAudioSamples);
            size_t pairs = DvExtractAudio(bytes, n, format, pcm.data(), kDvMaxAudioSamples);
            if (pairs > kDvMaxAudioSamples)
                __builtin_trap();
        }
        // A format the frame does not announce must not lead outside the frame either.
        DvAudioFormat wide{48000, (data[0] & 2) != 0, uint32_t(kDvMaxAudioSamples)};
        std::vector<int16_t> pcm(2 * kDvMaxAudioSamples);
        (void)DvExtractAudio(bytes, n, wide, pcm.data(), kDvMaxAudioSamples);
    }
    return 0;
}
