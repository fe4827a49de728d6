/*
 * Makes DV test media: ffmpeg is run through the shell for raw DV and Type-2 AVI, frames are read
 * back and checked by their subcode and DIF blocks, and AVI files are put together in memory by a
 * small little-endian RIFF writer. Open, Chunk and Close append to one shared byte vector. Open
 * reserves a size field, later chunks land inside it, and Close fills the size in afterwards.
 * BuildAvi lays out hdrl, extra chunks, movi and idx1 from an AviSpec. BuildSuperIndexAvi patches
 * index offsets once the layout is known.
 */
#include "platform/media/media_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvane::testing {

namespace {

// Little-endian, so 0x11223344 is written as 44 33 22 11.
void Put32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t> &b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Reads exactly four chars, putting s[0] in the lowest byte, so Put32 of the result writes the
// characters in their own order.
uint32_t FCC(const char *s)
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
void Set32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Appends a chunk header and returns the position of its size field.
size_t Open(std::vector<uint8_t> &b, const char *id, const char *listType = nullptr)
{
    Put32(b, FCC(id));
    const size_t at = b.size();
    Put32(b, 0);
    if (listType)
        Put32(b, FCC(listType));
    return at;
}
void Close(std::vector<uint8_t> &b, size_t at)
{
    // The size counts everything after the size field itself, so a list's size includes its list
    // type.
    Set32(b, at, uint32_t(b.size() - at - 4));
    // The pad byte comes after the size is set and is not counted in it, as RIFF wants; inner
    // chunks are already even, so this checks the chunk's end.
    if (b.size() & 1)
        b.push_back(0);
}
void Chunk(std::vector<uint8_t> &b, uint32_t id, const std::vector<uint8_t> &data)
{
    Put32(b, id);
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
}

// Single-quotes an argument for the shell; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool HaveFfmpeg()
{
    // std::system returns 0 only when the shell command exits with status 0.
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

bool RunFfmpeg(const std::vector<std::string> &Args)
{
    std::string cmd = "ffmpeg -nostdin -v error -y";
    for (const auto &a : Args)
        cmd.append(" ").append(Quote(a));
    cmd.append(" >/dev/null 2>&1");
    return std::system(cmd.c_str()) == 0;
}

bool MakeRawDv(const std::string &Path, bool Pal, int Seconds)
{
    const std::string size = Pal ? "720x576" : "720x480";
    const std::string rate = Pal ? "25" : "30000/1001";
    return RunFfmpeg({"-f",        "lavfi",
                      "-i",        "testsrc=size=" + size + ":rate=" + rate,
                      "-f",        "lavfi",
                      "-i",        "sine=frequency=440:sample_rate=48000",
                      "-t",        std::to_string(Seconds),
                      "-c:v",      "dvvideo",
                      "-pix_fmt",  Pal ? "yuv420p" : "yuv411p",
                      "-c:a",      "pcm_s16le",
                      "-ac",       "2",
                      "-timecode", "10:00:00:00",
                      "-f",        "dv",
                      Path});
}

bool MakeType2(const std::string &RawDv, const std::string &Path)
{
    return RunFfmpeg({"-i", RawDv, "-c", "copy", "-f", "avi", Path});
}

std::vector<uint8_t> ReadFile(const std::string &Path)
{
    std::ifstream f(Path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string &Path, const std::vector<uint8_t> &Bytes)
{
    std::ofstream f(Path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(Bytes.data()), std::streamsize(Bytes.size()));
}

std::vector<std::vector<uint8_t>> ReadRawFrames(const std::string &RawDv, bool Pal)
{
    // Whole frames only: a 300000-byte NTSC file gives two frames, and its last 60000 bytes are
    // dropped.
    const size_t size = Pal ? 144000 : 120000;
    const std::vector<uint8_t> all = ReadFile(RawDv);
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at + size <= all.size(); at += size)
        frames.emplace_back(all.begin() + long(at), all.begin() + long(at + size));
    return frames;
}

long TimecodeOf(const std::vector<uint8_t> &Frame)
{
    if (Frame.size() < 240)
        return -1;
    // Looks at DIF blocks 1 and 2, each holding six 8-byte packs starting 3 bytes in; the first
    // pack that matches wins.
    for (size_t block = 80; block < 240; block += 80)
        for (size_t s = 0; s < 6; ++s) {
            const uint8_t *p = &Frame[block + 3 + s * 8 + 3];
            if (p[0] != 0x13)
                continue;
            // The mask drops the flag bits above the tens digit: 0x25 with mask 0x3F gives 2*10+5
            // = 25.
            auto bcd = [](uint8_t v, uint8_t mask) {
                return long((v & mask) >> 4) * 10 + (v & 0x0F);
            };
            // Packed as HHMMSSFF, so 10:00:00:00 becomes 10000000.
            return bcd(p[4], 0x3F) * 1000000 + bcd(p[3], 0x7F) * 10000 + bcd(p[2], 0x7F) * 100 +
                   bcd(p[1], 0x3F);
        }
    return -1;
}

bool SameExceptAudio(const std::vector<uint8_t> &A, const std::vector<uint8_t> &B)
{
    if (A.size() != B.size())
        return false;
    // Blocks are 80 bytes and a DIF sequence holds 150 of them; positions 6, 22, …, 134 (nine per
    // sequence) count as audio and are skipped.
    for (size_t block = 0; block * 80 < A.size(); ++block) {
        const size_t inSeq = block % 150;
        if (inSeq >= 6 && (inSeq - 6) % 16 == 0)
            continue; // an audio block
        if (std::memcmp(&A[block * 80], &B[block * 80], 80) != 0)
            return false;
    }
    return true;
}

// 40 bytes in all: size, width, height, one plane, 24 bits, compression, an image size of w*h*3,
// and four zero fields.
std::vector<uint8_t> BitmapFormat(int Width, int Height, uint32_t Compression)
{
    std::vector<uint8_t> f;
    Put32(f, 40);
    Put32(f, uint32_t(Width));
    Put32(f, uint32_t(Height));
    Put16(f, 1);
    Put16(f, 24);
    Put32(f, Compression);
    Put32(f, uint32_t(Width * Height * 3));
    for (int i = 0; i < 4; ++i)
        Put32(f, 0);
    return f;
}

std::vector<uint8_t> BuildAvi(const AviSpec &Spec)
{
    std::vector<uint8_t> b;
    const size_t riff = Open(b, "RIFF", "AVI ");
    const size_t hdrl = Open(b, "LIST", "hdrl");
    {
        std::vector<uint8_t> avih;
        // dwTotalFrames is the first stream's sample count, or 0 with no streams.
        const uint32_t frames =
            Spec.streams.empty() ? 0 : uint32_t(Spec.streams.front().samples.size());
        // The avih fields in order, with 40000 µs per frame, flags 0x10, and a fixed 720x576 size
        // whatever the streams hold.
        for (uint32_t v : {40000u, 0u, 0u, 0x10u, frames, 0u, uint32_t(Spec.streams.size()), 0u,
                           720u, 576u, 0u, 0u, 0u, 0u})
            Put32(avih, v);
        Chunk(b, FCC("avih"), avih);
    }
    for (const auto &s : Spec.streams) {
        const size_t strl = Open(b, "LIST", "strl");
        std::vector<uint8_t> strh;
        // Fourteen dwords make the 56-byte strh; dwScale and dwRate sit at data offsets 20 and 24,
        // which PatchVideoRate relies on.
        for (uint32_t v : {s.fccType, s.fccHandler, 0u, 0u, 0u, s.scale, s.rate, 0u,
                           uint32_t(s.samples.size()), 0u, 0xFFFFFFFFu, s.sampleSize, 0u, 0u})
            Put32(strh, v);
        Chunk(b, FCC("strh"), strh);
        Chunk(b, FCC("strf"), s.format);
        if (!s.indx.empty())
            Chunk(b, FCC("indx"), s.indx);
        Close(b, strl);
    }
    Close(b, hdrl);
    // Extra chunks go after hdrl is closed, at the top level of the RIFF, before movi.
    for (const auto &[id, data] : Spec.extraChunks)
        Chunk(b, id, data);

    struct Entry {
        uint32_t id, offset, size;
    };
    std::vector<Entry> index;
    const size_t movi = Open(b, "LIST", "movi");
    // idx1 offsets count from the 'movi' list type, which sits 4 bytes after the list's size
    // field.
    const size_t moviFourCC = movi + 4;
    size_t most = 0;
    for (const auto &s : Spec.streams)
        most = std::max(most, s.samples.size());
    // Interleaves by sample number, and a stream that has run out is skipped: with 3 and 1 samples
    // the order is 00, 01, 00, 00.
    for (size_t n = 0; n < most; ++n)
        for (size_t i = 0; i < Spec.streams.size(); ++i) {
            const auto &s = Spec.streams[i];
            if (n >= s.samples.size())
                continue;
            // Two decimal digits of the stream index plus the suffix: stream 12 with "wb" gives
            // "12wb". The suffix needs at least two chars.
            char id[5] = {char('0' + i / 10 % 10), char('0' + i % 10), s.chunkSuffix[0],
                          s.chunkSuffix[1], 0};
            // The offset is taken before Chunk writes, so it points at the chunk's id.
            index.push_back(
                {FCC(id), uint32_t(b.size() - moviFourCC), uint32_t(s.samples[n].size())});
            Chunk(b, FCC(id), s.samples[n]);
        }
    Close(b, movi);
    if (Spec.withIdx1) {
        std::vector<uint8_t> idx;
        for (const auto &e : index) {
            Put32(idx, e.id);
            // Every entry gets the same flags, 0x10.
            Put32(idx, 0x10);
            Put32(idx, e.offset);
            Put32(idx, e.size);
        }
        Chunk(b, FCC("idx1"), idx);
    }
    Close(b, riff);
    return b;
}

std::vector<uint8_t> BuildType1(const std::vector<std::vector<uint8_t>> &Frames, bool Pal,
                                uint32_t Scale, uint32_t Rate)
{
    AviSpec spec;
    AviSpec::Stream s;
    s.fccType = FCC("iavs");
    s.fccHandler = FCC("dvsd");
    s.scale = Scale;
    s.rate = Rate;
    s.chunkSuffix = "__";
    // The format block is eight dwords; only the fifth depends on Pal.
    for (uint32_t v : {0xD1A03040u, 0xFFA0CF3Fu, 0xD1A03040u, 0xFFA0CF3Fu,
                       Pal ? 0xFFA0FFFFu : 0xFF80FFFFu, 0xFFFCC83Fu, 0u, 0u})
        Put32(s.format, v);
    s.samples = Frames;
    spec.streams.push_back(std::move(s));
    return BuildAvi(spec);
}

std::vector<uint8_t> BuildSuperIndexAvi(uint32_t Entries, uint32_t IndexEntries,
                                        const std::string &Tag)
{
    std::vector<uint8_t> tag(Tag.begin(), Tag.end());
    tag.push_back(0);
    AviSpec spec;
    AviSpec::Stream s;
    s.fccType = FCC("vids");
    s.fccHandler = FCC("ORVB");
    s.format = BitmapFormat(720, 576, FCC("ORVB"));
    // The one frame is the tag with its terminating NUL.
    s.samples = {tag};
    // Super index: wLongsPerEntry 4, sub-type 0, type 0 (of indexes), entries, chunk id, then
    // {qwOffset, dwSize, dwDuration} each; the offsets are set below.
    Put16(s.indx, 4);
    s.indx.push_back(0);
    s.indx.push_back(0);
    Put32(s.indx, Entries);
    Put32(s.indx, FCC("00dc"));
    // A 24-byte header, then 16 zeroed bytes per entry; the zeros also fill the reserved header
    // words.
    s.indx.resize(24 + size_t(Entries) * 16, 0);
    spec.streams.push_back(std::move(s));
    spec.withIdx1 = false;
    // Standard index: wLongsPerEntry 2, type 1 (of chunks), base 0, {dwOffset, dwSize} each.
    std::vector<uint8_t> ix;
    Put16(ix, 2);
    ix.push_back(0);
    ix.push_back(1);
    Put32(ix, IndexEntries);
    Put32(ix, FCC("00dc"));
    ix.resize(24 + size_t(IndexEntries) * 8, 0);
    spec.extraChunks = {{FCC("ORVA"), tag}, {FCC("ix00"), ix}};
    std::vector<uint8_t> b = BuildAvi(spec);

    const auto find = [&](const char *what, size_t from) {
        const auto it = std::search(b.begin() + ptrdiff_t(from), b.end(), what, what + 4);
        return size_t(it - b.begin());
    };
    // Each search starts after the previous find, so the order matters; a FOURCC that is not found
    // gives b.size().
    const size_t indx = find("indx", 0), ixAt = find("ix00", indx), movi = find("movi", ixAt);
    // 'movi' (4 bytes) plus the first chunk's 8-byte header gives that chunk's data offset in the
    // file.
    const uint32_t frame = uint32_t(movi + 4 + 8); // the data of the first chunk of 'movi'
    for (uint32_t i = 0; i < Entries; ++i) {
        // The +8 skips the indx id and size and the +24 skips the header; only the low half of
        // qwOffset is set, and the high half stays zero.
        const size_t e = indx + 8 + 24 + size_t(i) * 16;
        Set32(b, e, uint32_t(ixAt));
        // dwSize covers the whole ix00 chunk, including its 8-byte header.
        Set32(b, e + 8, uint32_t(ix.size() + 8));
        Set32(b, e + 12, IndexEntries);
    }
    for (uint32_t i = 0; i < IndexEntries; ++i) {
        // The base offset is 0, so every dwOffset is the absolute file position of the single
        // frame's data.
        Set32(b, ixAt + 8 + 24 + size_t(i) * 8, frame);
        Set32(b, ixAt + 8 + 24 + size_t(i) * 8 + 4, uint32_t(tag.size()));
    }
    return b;
}

bool PatchVideoRate(const std::string &Path, uint32_t Scale, uint32_t Rate)
{
    std::vector<uint8_t> b = ReadFile(Path);
    // The bound leaves room for the writes up to i+31.
    for (size_t i = 0; i + 32 < b.size(); ++i) {
        if (std::memcmp(&b[i], "strh", 4) != 0)
            continue;
        if (std::memcmp(&b[i + 8], "vids", 4) != 0 && std::memcmp(&b[i + 8], "iavs", 4) != 0)
            continue;
        // Only the first matching header changes, and the whole file is then rewritten.
        Set32(b, i + 8 + 20, Scale);
        Set32(b, i + 8 + 24, Rate);
        WriteFile(Path, b);
        return true;
    }
    return false;
}

} // namespace orvane::testing
