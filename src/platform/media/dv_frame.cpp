#include "platform/media/dv_frame.h"

extern "C" {
#include <libavcodec/dv_profile.h>
}

namespace orvane::media {

namespace {

constexpr size_t kDifBlock = dv::kDifBlockSize;
constexpr size_t kDifSequence = dv::kDifSequenceSize;
constexpr uint8_t kAauxSource = 0x50;

// The shuffle tables of a frame the DV frame reader takes, only when they agree with it on
// the system and describe exactly Size bytes.
const AVDVProfile *ProfileOf(const uint8_t *Frame, size_t Size)
{
    dv::DVFrameInfo info;
    if (dv::CheckDVFrame(Frame, Size, &info) != dv::DVFrameError::None)
        return nullptr;
    const AVDVProfile *p = av_dv_frame_profile(nullptr, Frame, unsigned(Size));
    if (!p || size_t(p->frame_size) != Size || p->n_difchan != 1 ||
        (p->dsf == 1) != (info.standard == dv::DVStandard::PAL) ||
        size_t(p->difseg_size) * kDifSequence != Size)
        return nullptr;
    return p;
}

int RateIndex(uint32_t SampleRate)
{
    switch (SampleRate) {
    case 48000:
        return 0;
    case 44100:
        return 1;
    case 32000:
        return 2;
    default:
        return -1;
    }
}

// Calls F(block) for each audio DIF block of the first DIF channel, with its sequence number
// i and its number j within the sequence (9 per sequence).
template <typename F> void ForEachAudioBlock(uint8_t *Frame, const AVDVProfile *P, F f)
{
    for (int i = 0; i < P->difseg_size; ++i) {
        uint8_t *block = Frame + size_t(i) * kDifSequence + 6 * kDifBlock;
        for (int j = 0; j < 9; ++j, block += 16 * kDifBlock)
            f(block, i, j);
    }
}

} // namespace

int64_t FrameTimeOf(uint32_t Scale, uint32_t Rate)
{
    if (Rate == 0 || Scale == 0)
        return 0;
    // 1e7 * 2^32 fits in 64 bits, so the product cannot overflow.
    const uint64_t num = uint64_t(kUnitsPerSecond) * Scale;
    const uint64_t t = (num + Rate / 2) / Rate;
    return t > uint64_t(kUnitsPerSecond) * 3600 ? 0 : int64_t(t);
}

DVINFO MakeDvInfo(dv::DVStandard Standard, uint32_t SampleRate)
{
    const bool pal = Standard == dv::DVStandard::PAL;
    const int rate = RateIndex(SampleRate) < 0 ? 0 : RateIndex(SampleRate);
    const uint32_t system = pal ? 0x20 : 0x00;
    // AAUX source: samples above the minimum, stereo, the field system, 16-bit at the rate.
    const uint32_t afSize = pal ? 24 : 20;
    const uint32_t aauxSrc =
        (0x40 | afSize) | 0x00u << 8 | (0xC0 | system) << 16 | (0x80u | uint32_t(rate) << 3) << 24;
    // AAUX control: no copy protection, original recording, forward at normal speed.
    const uint32_t aauxCtl = 0x3Fu | 0xCFu << 8 | 0xA0u << 16 | 0xFFu << 24;
    // VAUX source and control: no channel information, the field system, 4:3.
    const uint32_t vauxSrc = 0xFFu | 0xFFu << 8 | (0x80 | system) << 16 | 0xFFu << 24;
    const uint32_t vauxCtl = 0x3Fu | 0xC8u << 8 | 0xFCu << 16 | 0xFFu << 24;
    DVINFO d;
    d.dwDVAAuxSrc = aauxSrc;
    d.dwDVAAuxCtl = aauxCtl;
    d.dwDVAAuxSrc1 = aauxSrc;
    d.dwDVAAuxCtl1 = aauxCtl;
    d.dwDVVAuxSrc = vauxSrc;
    d.dwDVVAuxCtl = vauxCtl;
    return d;
}

bool InjectDvAudio(uint8_t *Frame, size_t Size, const uint8_t *Pcm, int Samples,
                   uint32_t SampleRate)
{
    const AVDVProfile *p = ProfileOf(Frame, Size);
    const int rate = RateIndex(SampleRate);
    if (!p || rate < 0 || !Pcm || !p->audio_shuffle || p->audio_stride <= 0)
        return false;
    const int minimum = p->audio_min_samples[rate];
    // A count beyond what the audio blocks hold would announce samples the frame lacks.
    const dv::DVProfile &profile =
        dv::Profile(p->dsf == 1 ? dv::DVStandard::PAL : dv::DVStandard::NTSC);
    if (Samples < minimum || Samples > minimum + 63 || Samples > int(profile.audioCapacity))
        return false;
    int packs = 0;
    ForEachAudioBlock(Frame, p, [&](uint8_t *b, int, int) { packs += b[3] == kAauxSource; });
    if (packs == 0)
        return false;

    const size_t bytes = size_t(Samples) * 4;
    ForEachAudioBlock(Frame, p, [&](uint8_t *b, int i, int j) {
        if (b[3] == kAauxSource) {
            b[4] = uint8_t((b[4] & 0xC0) | (Samples - minimum));
            b[7] = uint8_t((b[7] & 0xC0) | rate << 3); // rate; 16-bit linear
        }
        // 36 16-bit words per block, shuffled over the frame; DV stores them big-endian.
        for (int d = 8; d < 80; d += 2) {
            const size_t word =
                size_t(p->audio_shuffle[i][j]) + size_t(d - 8) / 2 * p->audio_stride;
            if (word * 2 + 1 >= bytes)
                continue; // a slot beyond this frame's count keeps what it held
            b[d] = Pcm[word * 2 + 1];
            b[d + 1] = Pcm[word * 2];
        }
    });
    return true;
}

} // namespace orvane::media
