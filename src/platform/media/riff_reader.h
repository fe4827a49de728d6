// A bounded reader of AVI files: the stream headers, the sample index (OpenDML 'indx'/'ix##',
// else 'idx1', else a walk over the 'movi' lists), extra data chunks, and single samples.
//
// Opening reads the headers and the index only, never the samples, so opening a file of many
// gigabytes costs a few reads. What the index makes it read is bounded by the file: an index
// that names its parts again and again, or more of them than the file can hold, is read as far
// as the file bears it. Every size read from the file is checked against the chunk
// that holds it and against the file's length. The index is used only as far as the sample
// lists bear it out; beyond that (a damaged index, none at all, or the unindexed tail of a
// file whose writer died, whose open RIFF and 'movi' sizes are still 0) the lists are walked.
// Either way sample N is the Nth chunk of its stream in the lists, and a file cut anywhere
// reads up to its last whole sample.
#pragma once

#include "platform/media/fourcc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::media {

// Opens a path for reading only when it names a regular file (after symbolic links): a FIFO,
// a device or a folder is refused at once, never waited on. The descriptor, or -1 with errno
// set (ENOENT and ENOTDIR for a file that is not there, EACCES for one that is not regular).
int OpenRegularFile(const std::string &Path);

enum class AviStatus {
    Ok,
    CannotOpen, // the file does not exist or cannot be read
    NotAvi,     // no RIFF 'AVI ' form at the start
    BadHeader,  // the header list is missing, truncated or holds impossible values
    NoStreams,  // no stream header
};

struct AviIndexEntry {
    uint64_t offset = 0; // of the sample's data in the file
    uint32_t size = 0;
    bool key = true;
};

struct AviStream {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    uint32_t flags = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t sampleSize = 0;
    std::vector<uint8_t> format; // the 'strf' chunk
    std::vector<AviIndexEntry> index;
};

class AviFile {
public:
    AviFile() = default;
    ~AviFile();
    AviFile(const AviFile &) = delete;
    AviFile &operator=(const AviFile &) = delete;

    // What Open reads: everything, or only the headers, the extra chunks and where the sample
    // lists stand (in the first RIFF form), for a caller that reads one or two chunks.
    enum class Reads { Everything, HeadersOnly };
    AviStatus Open(const std::string &Path, Reads What = Reads::Everything);
    void Close();

    const std::vector<AviStream> &Streams() const { return streams_; }
    // The index of the Nth stream of that type (fccType), or -1.
    int FindStream(uint32_t FccType, int Nth = 0) const;

    // An extra data chunk (outside the sample data) with that id; at most MaxSize bytes of
    // it. False when the file has no such chunk.
    bool ReadData(uint32_t ChunkId, std::vector<uint8_t> &Out, size_t MaxSize);

    // Reads sample N of a stream into Buf; the number of bytes read, or -1 when there is no
    // such sample, it is larger than Capacity, or the read fails.
    int64_t ReadSample(int Stream, size_t N, uint8_t *Buf, size_t Capacity);
    // The stream's first sample, found by walking the first chunks of the sample lists: the
    // same result as ReadSample(Stream, 0, ...) for a file whose first sample comes early,
    // without its index (a file opened for its headers has none).
    int64_t ReadFirstSample(int Stream, uint8_t *Buf, size_t Capacity);
    // Reads Size bytes at Offset; false on a short read.
    bool ReadAt(uint64_t Offset, void *Buf, size_t Size);

    uint64_t FileSize() const { return fileSize_; }
    // Bytes read from the file since it was opened (header, index and samples).
    uint64_t BytesRead() const { return bytesRead_; }

private:
    struct Chunk {
        uint32_t id = 0;
        uint64_t pos = 0; // of the chunk header
        uint32_t size = 0;
    };
    bool ReadChunkHeader(uint64_t Pos, uint64_t End, Chunk &C, uint32_t *ListType);
    bool ParseHeaderList(uint64_t Pos, uint64_t End);
    bool ParseStreamList(uint64_t Pos, uint64_t End);
    // An index entry as the file states it, before the file has borne it out.
    struct Candidate {
        uint64_t offset; // of the data; 0 when it cannot be true
        uint32_t size;
        uint32_t id; // the chunk id it names
        int stream;
        bool key;
    };
    void ReadOdmlIndex(int Stream, const std::vector<uint8_t> &Indx, std::vector<Candidate> &Out);
    void ReadStandardIndex(int Stream, const uint8_t *P, size_t Size, std::vector<Candidate> &Out);
    void ReadIdx1(const Chunk &Idx1, std::vector<Candidate> &Out);
    void BuildIndex(std::vector<Candidate> &Cand);
    void AddEntry(int Stream, uint64_t Offset, uint32_t Size, bool Key);

    int fd_ = -1;
    bool headersOnly_ = false;
    uint64_t fileSize_ = 0;
    uint64_t bytesRead_ = 0;
    std::vector<AviStream> streams_;
    std::vector<std::vector<uint8_t>> indx_; // per stream, the raw 'indx' chunk
    std::vector<Chunk> extra_;
    std::vector<std::pair<uint64_t, uint64_t>> movi_; // data ranges of the 'movi' lists
    uint64_t moviFourCC_ = 0; // position of the first 'movi' fourcc (idx1 offsets count from it)
};

} // namespace orvane::media
