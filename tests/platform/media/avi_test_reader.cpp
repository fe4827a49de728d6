/*
 * Loads a whole file into memory and walks its RIFF blocks in order. From the first block it takes
 * the main header, one stream entry per stream list, the OpenDML frame count, the idx1 entries and
 * the other top-level chunks. From the 'movi' list of every block it records data and 'ix' index
 * chunks with their offsets and block number. Data, Chunks and StandardIndex later read those
 * offsets back out of bytes. All reads are little-endian, and a read past the end yields 0.
 */
#include "platform/media/avi_test_reader.h"

#include <fstream>
#include <iterator>

namespace orvane::testing {
namespace {

uint32_t Rd32(const std::vector<uint8_t> &b, uint64_t at)
{
    // Bytes 01 00 00 00 read as 1; a read that would pass the end returns 0, so a cut-off field
    // reads as zero.
    if (at + 4 > b.size())
        return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

uint64_t Rd64(const std::vector<uint8_t> &b, uint64_t at)
{
    // Low half first, as the file stores it.
    return uint64_t(Rd32(b, at)) | uint64_t(Rd32(b, at + 4)) << 32;
}

std::string Str(uint32_t fcc)
{
    // The reverse of Fcc: the lowest byte becomes the first character.
    return std::string{char(fcc), char(fcc >> 8), char(fcc >> 16), char(fcc >> 24)};
}

// End of a list whose size field may be 0 (open-ended) or past the end of the file.
uint64_t ListEnd(const std::vector<uint8_t> &b, uint64_t at, uint32_t size)
{
    // At 0 with size 100 the list ends at 108; a size of 0, or an end past the file, gives the
    // file size.
    const uint64_t end = at + 8 + size;
    return size == 0 || end > b.size() ? b.size() : end;
}

void WalkStrl(AviFile *f, uint64_t at, uint64_t end)
{
    AviStreamInfo s;
    const auto &b = f->bytes;
    while (at + 8 <= end) {
        const uint32_t id = Rd32(b, at), size = Rd32(b, at + 4);
        // A chunk that runs past its list stops the walk, so later chunks in that list are
        // skipped.
        if (at + 8 + size > end)
            break;
        std::vector<uint8_t> body(b.begin() + long(at + 8), b.begin() + long(at + 8 + size));
        if (id == Fcc("strh"))
            s.strh = body;
        else if (id == Fcc("strf"))
            s.strf = body;
        else if (id == Fcc("indx")) {
            // Entry count at 4, chunk id at 8, then 16-byte entries from 24. With a count of 3 and
            // a 56-byte body, only 2 entries fit and are kept.
            const uint32_t n = Rd32(body, 4);
            s.indxChunkId = Rd32(body, 8);
            for (uint32_t i = 0; i < n && 24 + 16 * uint64_t(i + 1) <= body.size(); ++i)
                s.superIndex.push_back(
                    {Rd64(body, 24 + 16 * i), Rd32(body, 32 + 16 * i), Rd32(body, 36 + 16 * i)});
        }
        // Bodies are padded to an even length: a 5-byte chunk advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // One entry per stream list, even if it had no 'strh', so stream numbers follow list order.
    f->streams.push_back(s);
}

void WalkHdrl(AviFile *f, uint64_t at, uint64_t end)
{
    const auto &b = f->bytes;
    while (at + 8 <= end) {
        const uint32_t id = Rd32(b, at), size = Rd32(b, at + 4);
        if (at + 8 + size > end)
            break;
        if (id == Fcc("avih"))
            f->avih.assign(b.begin() + long(at + 8), b.begin() + long(at + 8 + size));
        else if (id == Fcc("LIST") && Rd32(b, at + 8) == Fcc("strl"))
            WalkStrl(f, at + 12, at + 8 + size);
        else if (id == Fcc("LIST") && Rd32(b, at + 8) == Fcc("odml") &&
                 Rd32(b, at + 12) == Fcc("dmlh")) {
            f->hasDmlh = true;
            // The frame count sits 20 bytes in: the LIST header (8), 'odml' (4), and the 'dmlh' id
            // and size (8).
            f->dmlhFrames = Rd32(b, at + 20);
        }
        at += 8 + size + (size & 1);
    }
}

void WalkMovi(AviFile *f, uint64_t at, uint64_t end, int riff)
{
    const auto &b = f->bytes;
    while (at + 8 <= end) {
        const uint32_t id = Rd32(b, at), size = Rd32(b, at + 4);
        if (at + 8 + size > end)
            break; // cut off
        AviChunk c{id, at, size, riff};
        // Index chunks are recognised by 'ix' in their low two bytes, whatever the stream number.
        if ((id & 0xFFFF) == ('i' | 'x' << 8))
            f->indexChunks.push_back(c);
        else
            f->data.push_back(c);
        at += 8 + size + (size & 1);
    }
}

} // namespace

uint32_t Fcc(const char (&s)[5])
{
    // The first character goes in the lowest byte, matching how the file stores a FOURCC.
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

uint32_t AviStreamInfo::U32(size_t at) const
{
    return Rd32(strh, at);
}

uint32_t AviFile::Avih(size_t field) const
{
    // Fields are 4 bytes each, so field 2 starts at byte 8.
    return Rd32(avih, 4 * field);
}

std::vector<uint8_t> AviFile::Data(const AviChunk &c) const
{
    return std::vector<uint8_t>(bytes.begin() + long(c.offset + 8),
                                bytes.begin() + long(c.offset + 8 + c.size));
}

std::vector<AviChunk> AviFile::Chunks(uint32_t id) const
{
    std::vector<AviChunk> out;
    for (const AviChunk &c : data)
        if (c.id == id)
            out.push_back(c);
    return out;
}

std::vector<AviIndexEntry> AviFile::StandardIndex(int stream) const
{
    std::vector<AviIndexEntry> out;
    for (const auto &sup : streams.at(size_t(stream)).superIndex) {
        const uint64_t at = sup.offset;
        // Each standard index holds its entry count at 12, a 64-bit base offset at 20, and 8-byte
        // entries from 32. A set top bit in the size marks a non-key frame: 0x80000010 means 16
        // bytes, not key.
        const uint32_t n = Rd32(bytes, at + 12);
        const uint64_t base = Rd64(bytes, at + 20);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t off = Rd32(bytes, at + 32 + 8 * uint64_t(i));
            const uint32_t size = Rd32(bytes, at + 36 + 8 * uint64_t(i));
            out.push_back({base + off, size & 0x7FFFFFFF, (size & 0x80000000) == 0});
        }
    }
    return out;
}

bool ReadAviFile(const std::string &path, AviFile *f)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    *f = AviFile{};
    f->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto &b = f->bytes;
    uint64_t at = 0;
    int riff = 0;
    // Consecutive RIFF blocks: the first is 'AVI ', later ones are numbered 1 upward.
    while (at + 12 <= b.size() && Rd32(b, at) == Fcc("RIFF")) {
        const uint32_t size = Rd32(b, at + 4);
        const uint64_t end = ListEnd(b, at, size);
        f->riffTypes.push_back(Str(Rd32(b, at + 8)));
        f->riffSizes.push_back(size);
        uint64_t p = at + 12;
        while (p + 8 <= end) {
            const uint32_t id = Rd32(b, p), csize = Rd32(b, p + 4);
            // The header, idx1 and extra chunks are read only from the first block.
            if (id == Fcc("LIST") && Rd32(b, p + 8) == Fcc("hdrl") && riff == 0) {
                WalkHdrl(f, p + 12, ListEnd(b, p, csize));
            } else if (id == Fcc("LIST") && Rd32(b, p + 8) == Fcc("movi")) {
                // Offset of the 'movi' FOURCC itself, 8 bytes past the LIST header.
                if (riff == 0)
                    f->firstMoviFourCC = p + 8;
                WalkMovi(f, p + 12, ListEnd(b, p, csize), riff);
                // An open-ended 'movi' runs to the end of the file, so nothing can follow it.
                if (csize == 0)
                    break;
            } else if (id == Fcc("idx1") && riff == 0) {
                f->hasIdx1 = true;
                // 16-byte entries, bounded both by the chunk's size and by the end of the file.
                for (uint64_t e = p + 8; e + 16 <= p + 8 + csize && e + 16 <= b.size(); e += 16)
                    f->idx1.push_back(
                        {Rd32(b, e), Rd32(b, e + 4), Rd32(b, e + 8), Rd32(b, e + 12)});
            } else if (riff == 0 && id != Fcc("LIST") && p + 8 + csize <= end) {
                f->extra[id].assign(b.begin() + long(p + 8), b.begin() + long(p + 8 + csize));
            }
            if (csize == 0 && id == Fcc("LIST"))
                break;
            p += 8 + uint64_t(csize) + (csize & 1);
        }
        if (size == 0)
            break;
        // The next block starts after the padded size; a size of 0 has already ended the walk.
        at += 8 + uint64_t(size) + (size & 1);
        ++riff;
    }
    // Walking may fill fields for any RIFF, but only a first block of type 'AVI ' counts as
    // success.
    return !f->riffTypes.empty() && f->riffTypes[0] == "AVI ";
}

} // namespace orvane::testing
