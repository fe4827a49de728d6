#include "platform/media/dv_stream_format.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/media/ffmpeg_loader.h"

#include <optional>

namespace orvane::media {

namespace {

constexpr size_t kDifBlock = dv::kDifBlockSize;
constexpr size_t kDifSequence = dv::kDifSequenceSize;
constexpr uint8_t kAauxSource = 0x50;

// The shuffle tables of a frame the DV frame reader takes, only when they agree with it on
// the system and describe exactly Size bytes.
// The tables are FFmpeg's, from the module; none when it cannot be loaded.
std::optional<OrvaneDvProfile> ProfileOf(const uint8_t *Frame, size_t Size)
{
    dv::DVFrameInfo info;
    if (dv::CheckDVFrame(Frame, Size, &info) != dv::DVFrameError::None)
        return std::nullopt;
    const OrvaneFfmpeg *ffmpeg = FfmpegModule();
    OrvaneDvProfile p;
    if (!ffmpeg || ffmpeg->DvFrameProfile(Frame, unsigned(Size), &p) != 0 ||
        size_t(p.frameSize) != Size || p.difChannels != 1 ||
        (p.dsf == 1) != (info.standard == dv::DVStandard::PAL) ||
        size_t(p.difSegments) * kDifSequence != Size)
        return std::nullopt;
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
template <typename F> void ForEachAudioBlock(uint8_t *Frame, const OrvaneDvProfile &P, F f)
{
    for (int i = 0; i < P.difSegments; ++i) {
        uint8_t *block = Frame + size_t(i) * kDifSequence + 6 * kDifBlock;
        for (int j = 0; j < 9; ++j, block += 16 * kDifBlock)
            f(block, i, j);
    }
}

// Where each audio word of a frame goes: block (i, j) of the first DIF channel holds the
// 16-bit words shuffle[i][j] + k * stride, k = 0..35, in order. Seen from the PCM side, row k
// of the interleaved samples (words k * stride .. k * stride + stride - 1) spreads over one
// word slot of every audio block, and column c of the rows fills block column[c] whole. The
// column positions are worked out once per shuffle table; the frame then takes its words by
// transposing 8 x 8 tiles of the PCM instead of one word at a time.
struct AudioColumns {
    const uint8_t (*shuffle)[9] = nullptr;
    int stride = 0;
    int sequences = 0;
    uint32_t column[12 * 9] = {}; // byte offset of the audio block that column c fills
};

AudioColumns ColumnsOf(const std::optional<OrvaneDvProfile> &P)
{
    AudioColumns t;
    if (!P || !P->audioShuffle || P->audioStride != P->difSegments * 9 || P->difSegments > 12)
        return t;
    bool seen[12 * 9] = {};
    for (int i = 0; i < P->difSegments; ++i)
        for (int j = 0; j < 9; ++j) {
            const int c = P->audioShuffle[i][j];
            if (c >= P->audioStride || seen[c])
                return t; // not a permutation: the word-by-word way serves it
            seen[c] = true;
            t.column[c] = uint32_t(size_t(i) * kDifSequence + (6 + 16 * size_t(j)) * kDifBlock);
        }
    t.shuffle = P->audioShuffle;
    t.stride = P->audioStride;
    t.sequences = P->difSegments;
    return t;
}

// The columns of the frame's profile, when its shuffle is one of the two the library uses for
// 25 Mbit/s frames; null for any other.
std::optional<OrvaneDvProfile> CodecProfile(int Width, int Height)
{
    const OrvaneFfmpeg *ffmpeg = FfmpegModule();
    OrvaneDvProfile p;
    if (!ffmpeg || ffmpeg->DvCodecProfile(Width, Height, &p) != 0)
        return std::nullopt;
    return p;
}

const AudioColumns *ColumnsFor(const OrvaneDvProfile &P)
{
    static const AudioColumns tables[2] = {
        ColumnsOf(CodecProfile(720, 576)),
        ColumnsOf(CodecProfile(720, 480)),
    };
    for (const AudioColumns &t : tables)
        if (t.shuffle && t.shuffle == P.audioShuffle && t.stride == P.audioStride &&
            t.sequences == P.difSegments)
            return &t;
    return nullptr;
}

inline void PutWord(uint8_t *Out, const uint8_t *Pcm, size_t Word)
{
    // DV stores the words big-endian.
    uint16_t v;
    std::memcpy(&v, Pcm + Word * 2, 2);
    v = __builtin_bswap16(v);
    std::memcpy(Out, &v, 2);
}

#if defined(__SSE2__)
inline __m128i SwapBytes(__m128i X)
{
    return _mm_or_si128(_mm_slli_epi16(X, 8), _mm_srli_epi16(X, 8));
}

// Rows K..K+7, columns C..C+7: each column's eight words go to its block in one store.
inline void Tile8(uint8_t *Frame, const AudioColumns &T, const uint8_t *Pcm, size_t K, size_t C)
{
    const size_t rowBytes = size_t(T.stride) * 2;
    const uint8_t *src = Pcm + (K * size_t(T.stride) + C) * 2;
    __m128i r[8];
    for (int n = 0; n < 8; ++n)
        r[n] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + size_t(n) * rowBytes));
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    const __m128i col[8] = {
        _mm_unpacklo_epi64(u0, u4), _mm_unpackhi_epi64(u0, u4), _mm_unpacklo_epi64(u1, u5),
        _mm_unpackhi_epi64(u1, u5), _mm_unpacklo_epi64(u2, u6), _mm_unpackhi_epi64(u2, u6),
        _mm_unpacklo_epi64(u3, u7), _mm_unpackhi_epi64(u3, u7),
    };
    for (int n = 0; n < 8; ++n)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(Frame + T.column[C + size_t(n)] + 8 + K * 2),
                         SwapBytes(col[n]));
}

// Rows K..K+3, columns C..C+7: four words a column.
inline void Tile4(uint8_t *Frame, const AudioColumns &T, const uint8_t *Pcm, size_t K, size_t C)
{
    const size_t rowBytes = size_t(T.stride) * 2;
    const uint8_t *src = Pcm + (K * size_t(T.stride) + C) * 2;
    __m128i r[4];
    for (int n = 0; n < 4; ++n)
        r[n] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + size_t(n) * rowBytes));
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i pairs[4] = {
        SwapBytes(_mm_unpacklo_epi32(t0, t2)),
        SwapBytes(_mm_unpackhi_epi32(t0, t2)),
        SwapBytes(_mm_unpacklo_epi32(t1, t3)),
        SwapBytes(_mm_unpackhi_epi32(t1, t3)),
    };
    for (int n = 0; n < 4; ++n) {
        uint8_t *even = Frame + T.column[C + 2 * size_t(n)] + 8 + K * 2;
        uint8_t *odd = Frame + T.column[C + 2 * size_t(n) + 1] + 8 + K * 2;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(even), pairs[n]);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(odd), _mm_unpackhi_epi64(pairs[n], pairs[n]));
    }
}
#endif

// Writes the words below Limit by columns: the rows that are whole go by tiles, the one row
// the count ends in word by word.
void PlaceByColumns(uint8_t *Frame, const AudioColumns &T, const uint8_t *Pcm, size_t Limit)
{
    const size_t stride = size_t(T.stride);
    const size_t whole = std::min<size_t>(36, Limit / stride);
    size_t done = 0; // whole rows written
#if defined(__SSE2__)
    // A tile that would reach past the last column or the last whole row is moved back to end
    // there; the words it writes twice are the same words.
    const auto rowOfTiles = [&](auto Tile, size_t K) {
        for (size_t c = 0; c + 8 <= stride; c += 8)
            Tile(Frame, T, Pcm, K, c);
        if (stride % 8 != 0)
            Tile(Frame, T, Pcm, K, stride - 8);
    };
    if (stride >= 8 && whole >= 4) {
        for (; done + 8 <= whole; done += 8)
            rowOfTiles(Tile8, done);
        if (done < whole) {
            rowOfTiles(Tile4, std::min(done, whole - 4));
            if (done + 4 < whole)
                rowOfTiles(Tile4, whole - 4);
            done = whole;
        }
    }
#endif
    for (size_t c = 0; c < stride; ++c) {
        uint8_t *out = Frame + T.column[c] + 8;
        for (size_t k = done, word = k * stride + c; k < 36 && word < Limit; ++k, word += stride)
            PutWord(out + k * 2, Pcm, word);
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
    const std::optional<OrvaneDvProfile> found = ProfileOf(Frame, Size);
    const int rate = RateIndex(SampleRate);
    if (!found || rate < 0 || !Pcm || !found->audioShuffle || found->audioStride <= 0)
        return false;
    const OrvaneDvProfile &p = *found;
    const int minimum = p.audioMinSamples[rate];
    // A count beyond what the audio blocks hold would announce samples the frame lacks.
    const dv::DVProfile &profile =
        dv::Profile(p.dsf == 1 ? dv::DVStandard::PAL : dv::DVStandard::NTSC);
    if (Samples < minimum || Samples > minimum + 63 || Samples > int(profile.audioCapacity))
        return false;
    int packs = 0;
    ForEachAudioBlock(Frame, p, [&](uint8_t *b, int, int) { packs += b[3] == kAauxSource; });
    if (packs == 0)
        return false;

    const uint8_t nibble = uint8_t(Samples - minimum), rateBits = uint8_t(rate << 3);
    ForEachAudioBlock(Frame, p, [&](uint8_t *b, int, int) {
        if (b[3] == kAauxSource) {
            b[4] = uint8_t((b[4] & 0xC0) | nibble);
            b[7] = uint8_t((b[7] & 0xC0) | rateBits); // rate; 16-bit linear
        }
    });
    // Only the words below the frame's count are written: the slots beyond it keep what they
    // held.
    const size_t limit = size_t(Samples) * 2;
    if (const AudioColumns *columns = ColumnsFor(p)) {
        PlaceByColumns(Frame, *columns, Pcm, limit);
        return true;
    }
    const size_t stride = size_t(p.audioStride);
    ForEachAudioBlock(Frame, p, [&](uint8_t *b, int i, int j) {
        uint8_t *out = b + 8;
        size_t word = p.audioShuffle[i][j];
        for (int k = 0; k < 36 && word < limit; ++k, word += stride, out += 2)
            PutWord(out, Pcm, word);
    });
    return true;
}

} // namespace orvane::media
