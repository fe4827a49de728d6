// Reading the auxiliary packs and the PCM audio of standard-definition (25 Mbit/s) DV frames.
//
// A frame is 10 (525/60) or 12 (625/50) DIF sequences of 150 blocks of 80 bytes. Each sequence
// holds a header block, two subcode blocks, three VAUX blocks (15 packs of 5 bytes each) and
// 135 blocks of which every 16th, starting at block 6, is an audio block: a 5-byte AAUX pack
// and 72 bytes of shuffled samples. The first half of the sequences carries audio channel
// block 1, the second half block 2.
//
// Frames come from devices and files: every routine reads only frames that the DV frame
// reader takes as one whole frame (platform/dv/dv_frame.h), and only inside the frame.
#pragma once

#include "platform/dv/dv_frame.h"
#include "platform/graph/media_type.h"

#include <cstddef>
#include <cstdint>

namespace orvane::media {

// The pack with the given header byte: its four payload bytes as PC1 | PC2 << 8 | PC3 << 16 |
// PC4 << 24, or 0xFFFFFFFF ("no information") when the frame has none. SecondHalf selects the
// sequences of audio channel block 2 for AAUX packs.
uint32_t DvFindAAuxPack(const uint8_t *Frame, size_t Size, uint8_t PackType, bool SecondHalf);
uint32_t DvFindVAuxPack(const uint8_t *Frame, size_t Size, uint8_t PackType);

// The DVINFO block of an interleaved DV stream, from this frame's packs.
bool DvReadDvInfo(const uint8_t *Frame, size_t Size, DVINFO *Info);

struct DvAudioFormat {
    uint32_t sampleRate = 0; // 48000, 44100 or 32000
    bool twelveBit = false;  // 12-bit nonlinear (channels 1+2 in block 1), else 16-bit linear
    uint32_t samples = 0;    // samples per channel in this frame
};

// The audio of channel block 1 as the AAUX source pack describes it; false when the frame has
// no usable audio (no pack, an unknown rate or quantisation, a sample count out of range).
bool DvReadAudioFormat(const uint8_t *Frame, size_t Size, DvAudioFormat *Format);

// The frame's first stereo pair as interleaved 16-bit samples (left, right), Format.samples
// pairs written to Out, which holds at least MaxPairs pairs. Returns the pairs written.
size_t DvExtractAudio(const uint8_t *Frame, size_t Size, const DvAudioFormat &Format, int16_t *Out,
                      size_t MaxPairs);

// The most samples per channel that a frame can carry (the 48 kHz 625/50 maximum).
inline constexpr size_t kDvMaxAudioSamples = 1944;

} // namespace orvane::media
