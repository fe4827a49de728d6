/*
 * Locates the AAUX and VAUX packs of a DV frame and pulls its first stereo pair out of the
 * shuffled audio blocks. Every public routine first has the frame checked by CheckDVFrame through
 * ProfileOf or Sequences and returns its empty result for a frame the check rejects, so the
 * offsets below are taken within a whole frame of the profile's sequence count. DvReadAudioFormat
 * decodes the AAUX source pack into a DvAudioFormat, which DvExtractAudio needs for the sample
 * count and the quantisation.
 */
#include "platform/media/dv_pack.h"

namespace orvane::media {
namespace {

constexpr size_t kBlock = dv::kDifBlockSize;
constexpr size_t kSequence = dv::kDifSequenceSize;
// Returned as the 32-bit "no information" value; a pack that is found but whose four payload bytes
// are all 0xFF reads the same.
constexpr size_t kPackNone = 0xFFFFFFFF;

// The frame's profile, or null when the bytes are not one whole DV frame.
const dv::DVProfile *ProfileOf(const uint8_t *frame, size_t size)
{
    dv::DVFrameInfo info;
    if (dv::CheckDVFrame(frame, size, &info) != dv::DVFrameError::None)
        return nullptr;
    return &dv::Profile(info.standard);
}

size_t Sequences(const uint8_t *frame, size_t size)
{
    const dv::DVProfile *p = ProfileOf(frame, size);
    return p ? p->sequences : 0;
}

// Offset of audio block a (0..8) of sequence s.
size_t AudioBlock(size_t s, size_t a)
{
    // Audio blocks are every 16th block from block 6, so a = 8 lands on block 134, the last audio
    // block of the sequence's 150.
    return s * kSequence + (6 + 16 * a) * kBlock;
}

uint32_t Payload(const uint8_t *pack)
{
    // PC1 becomes the low byte; the header byte at pack[0] is not part of the result.
    return uint32_t(pack[1]) | uint32_t(pack[2]) << 8 | uint32_t(pack[3]) << 16 |
           uint32_t(pack[4]) << 24;
}

constexpr uint32_t kRates[3] = {48000, 44100, 32000};

// 12-bit nonlinear code to 16-bit linear: codes below 512 are linear, every further 256 codes
// double the step; negative codes mirror the positive ones around -1. 0x800 marks a sample the
// recorder could not write and is played as silence.
int16_t Expand12(uint16_t code)
{
    if (code == 0x800)
        return 0;
    const int v = code & 0x800 ? int(code) - 0x1000 : int(code);
    // -1 maps to 0 and -2047 to 2046, so the negative side is expanded with the same segments as
    // the positive one.
    const int p = v < 0 ? -1 - v : v;
    int r = p;
    if (p >= 512) {
        const int k = p >> 8; // 2..7
        // p = 767 gives k = 2 and r = 511 << 1 = 1022; p = 768 gives k = 3 and r = 256 << 2 =
        // 1024, so each segment carries on from the one before with twice the step.
        r = (p - 256 * (k - 1)) << (k - 1);
    }
    return int16_t(v < 0 ? -1 - r : r);
}

} // namespace

uint32_t DvFindAAuxPack(const uint8_t *Frame, size_t Size, uint8_t PackType, bool SecondHalf)
{
    const size_t n = Sequences(Frame, Size);
    if (n == 0)
        return uint32_t(kPackNone);
    // Channel block 1 is the first n / 2 sequences and block 2 the rest; with 12 sequences
    // SecondHalf searches sequences 6 to 11.
    const size_t first = SecondHalf ? n / 2 : 0;
    for (size_t s = first; s < first + n / 2; ++s)
        for (size_t a = 0; a < 9; ++a) {
            // The pack follows the 3-byte block ID; the first match in sequence and block order is
            // returned.
            const uint8_t *pack = Frame + AudioBlock(s, a) + 3;
            if (pack[0] == PackType)
                return Payload(pack);
        }
    return uint32_t(kPackNone);
}

uint32_t DvFindVAuxPack(const uint8_t *Frame, size_t Size, uint8_t PackType)
{
    const size_t n = Sequences(Frame, Size);
    if (n == 0)
        return uint32_t(kPackNone);
    for (size_t s = 0; s < n; ++s)
        for (size_t b = 3; b < 6; ++b)
            for (size_t k = 0; k < 15; ++k) {
                // Each VAUX block holds 15 packs after its 3-byte ID; the last ends at byte 3 + 5
                // * 15 = 78 of the 80.
                const uint8_t *pack = Frame + s * kSequence + b * kBlock + 3 + 5 * k;
                if (pack[0] == PackType)
                    return Payload(pack);
            }
    return uint32_t(kPackNone);
}

bool DvReadDvInfo(const uint8_t *Frame, size_t Size, DVINFO *Info)
{
    if (Sequences(Frame, Size) == 0)
        return false;
    *Info = DVINFO{};
    // Zeroing above first leaves every DVINFO field that is not filled here at zero.
    Info->dwDVAAuxSrc = DvFindAAuxPack(Frame, Size, 0x50, false);
    Info->dwDVAAuxCtl = DvFindAAuxPack(Frame, Size, 0x51, false);
    Info->dwDVAAuxSrc1 = DvFindAAuxPack(Frame, Size, 0x50, true);
    Info->dwDVAAuxCtl1 = DvFindAAuxPack(Frame, Size, 0x51, true);
    Info->dwDVVAuxSrc = DvFindVAuxPack(Frame, Size, 0x60);
    Info->dwDVVAuxCtl = DvFindVAuxPack(Frame, Size, 0x61);
    return true;
}

bool DvReadAudioFormat(const uint8_t *Frame, size_t Size, DvAudioFormat *Format)
{
    const dv::DVProfile *profile = ProfileOf(Frame, Size);
    if (!profile)
        return false;
    const uint32_t src = DvFindAAuxPack(Frame, Size, 0x50, false);
    if (src == kPackNone)
        return false;
    // AF_SIZE in the low 6 bits is added to the profile's minimum for the rate; SMP in bits 27-29
    // indexes kRates, and QU in bits 24-26 is 0 for 16-bit and 1 for 12-bit.
    const uint32_t afSize = src & 0x3F;
    const uint32_t smp = (src >> 27) & 0x07;
    const uint32_t qu = (src >> 24) & 0x07;
    if (smp > 2 || qu > 1)
        return false;
    DvAudioFormat f;
    f.sampleRate = kRates[smp];
    f.twelveBit = qu == 1;
    f.samples = profile->minAudioSamples[smp] + afSize;
    // What the shuffle of one channel block can hold: 9 blocks of 36 (16-bit) or 24 (12-bit
    // pairs) samples in each of its sequences.
    const uint32_t capacity =
        f.twelveBit ? profile->audioCapacity / 36 * 24 : profile->audioCapacity;
    if (f.samples > capacity)
        return false;
    *Format = f;
    return true;
}

size_t DvExtractAudio(const uint8_t *Frame, size_t Size, const DvAudioFormat &Format, int16_t *Out,
                      size_t MaxPairs)
{
    const dv::DVProfile *profile = ProfileOf(Frame, Size);
    if (!Out || !profile)
        return 0;
    const size_t half = profile->sequences / 2; // the sequences of one channel block
    const size_t perByte = 9 * half;            // samples between two byte positions of a block
    const size_t count = Format.samples < MaxPairs ? Format.samples : MaxPairs;
    for (size_t n = 0; n < count; ++n) {
        // For 625/50, half = 6 and perByte = 54: n = 1 goes to sequence 2, block 3; n = 3 to
        // sequence 1, block 0; n = 20 to sequence (6 + 4) % 6 = 4, block 6 + 20 / 18 = 7; n = 54
        // returns to sequence 0, block 0 at the next byte position.
        const size_t seq = (n / 3 + 2 * (n % 3)) % half;
        const size_t block = 3 * (n % 3) + (n % perByte) / (perByte / 3);
        if (Format.twelveBit) {
            // Byte 8 follows the ID and the pack; a 12-bit pair takes 3 bytes, the high bytes of
            // the left and right codes then their low nibbles, all from the channel block 1
            // sequence.
            const size_t at = 8 + 3 * (n / perByte);
            // Stops at the first byte position that would run past the 80-byte block.
            if (at + 3 > kBlock)
                break;
            const uint8_t *p = Frame + AudioBlock(seq, block) + at;
            Out[2 * n] = Expand12(uint16_t(p[0] << 4 | p[2] >> 4));
            Out[2 * n + 1] = Expand12(uint16_t(p[1] << 4 | (p[2] & 0x0F)));
        } else {
            const size_t at = 8 + 2 * (n / perByte);
            if (at + 2 > kBlock)
                break;
            const uint8_t *l = Frame + AudioBlock(seq, block) + at;
            // The 16-bit right channel sits at the same place in the matching sequence of the
            // second half; both samples are stored big-endian.
            const uint8_t *r = Frame + AudioBlock(seq + half, block) + at;
            Out[2 * n] = int16_t(uint16_t(l[0] << 8 | l[1]));
            Out[2 * n + 1] = int16_t(uint16_t(r[0] << 8 | r[1]));
        }
    }
    return count;
}

} // namespace orvane::media
