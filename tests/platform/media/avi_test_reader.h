// A small AVI walker for tests: lays the chunks of a written file open so that tests can check
// headers, indexes and data against what was written. Sizes of 0 in a RIFF or 'movi' header
// mean "to the end of the file" (a file cut off while it was written); a chunk cut off by the
// end of the file is not listed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvane::testing {

struct AviChunk {
    uint32_t id = 0;
    uint64_t offset = 0; // of the chunk header
    uint32_t size = 0;
    int riff = 0; // 0 for the 'AVI ' RIFF, 1.. for 'AVIX'
};

struct AviIndexEntry {
    uint64_t dataOffset = 0; // absolute
    uint32_t size = 0;
    bool keyFrame = true;
};

struct AviStreamInfo {
    std::vector<uint8_t> strh; // 56 bytes
    std::vector<uint8_t> strf;
    struct Super {
        uint64_t offset;
        uint32_t size;
        uint32_t duration;
    };
    std::vector<Super> superIndex;
    uint32_t indxChunkId = 0;
    uint32_t U32(size_t at) const;
};

struct AviFile {
    std::vector<uint8_t> bytes;
    std::vector<std::string> riffTypes;
    std::vector<uint32_t> riffSizes;
    std::vector<uint8_t> avih;
    std::vector<AviStreamInfo> streams;
    uint32_t dmlhFrames = 0;
    bool hasDmlh = false;
    std::map<uint32_t, std::vector<uint8_t>> extra; // top-level chunks of the first RIFF
    std::vector<AviChunk> data;                     // 'movi' chunks other than indexes
    std::vector<AviChunk> indexChunks;              // 'ix##'
    bool hasIdx1 = false;
    struct Idx1 {
        uint32_t id, flags, offset, size;
    };
    std::vector<Idx1> idx1;
    uint64_t firstMoviFourCC = 0; // offset of the first 'movi' FOURCC

    uint32_t Avih(size_t field) const; // field index of MainAVIHeader
    std::vector<uint8_t> Data(const AviChunk &c) const;
    std::vector<AviChunk> Chunks(uint32_t id) const;
    // The 'ix##' entries of a stream in file order, resolved through its super index.
    std::vector<AviIndexEntry> StandardIndex(int stream) const;
};

// Reads and walks the file; false when it is not a RIFF AVI at all.
bool ReadAviFile(const std::string &path, AviFile *file);

uint32_t Fcc(const char (&s)[5]);

} // namespace orvane::testing
