// A RIFF/AVI writer with OpenDML extensions.
//
// The file is laid out as one 'RIFF AVI ' with the headers ('hdrl': avih, one 'strl' per stream
// with strh, strf and an 'indx' super index, 'odml'/'dmlh'), the extra data chunks, a 'movi'
// list and an 'idx1'; once that RIFF reaches the size limit, further data goes into
// 'RIFF AVIX' lists. Every RIFF's 'movi' ends with one 'ix##' standard index per stream that
// has chunks in it; the super indexes point at them.
//
// Headers and indexes are final only after Close(). Until then the size fields of the open
// RIFF and 'movi' list are written as 0 ("up to the end of the file"), so that a file cut off
// by a crash reads up to its last whole chunk by scanning the chunks.
#pragma once

#include "platform/media/fourcc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::media {

inline constexpr uint32_t AVIF_HASINDEX = 0x10;
inline constexpr uint32_t AVIF_ISINTERLEAVED = 0x100;
inline constexpr uint32_t AVIF_TRUSTCKTYPE = 0x800;
inline constexpr uint32_t AVISF_DISABLED = 0x1;
inline constexpr uint32_t AVIIF_KEYFRAME = 0x10;

// The stream header ('strh') as stored. dwLength is kept by the writer (chunks written for
// streams without a sample size, dwSampleSize units otherwise).
struct AviStreamHeader {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    uint32_t dwFlags = 0;
    uint16_t wPriority = 0;
    uint16_t wLanguage = 0;
    uint32_t dwInitialFrames = 0;
    uint32_t dwScale = 1;
    uint32_t dwRate = 1;
    uint32_t dwStart = 0;
    uint32_t dwLength = 0;
    uint32_t dwSuggestedBufferSize = 0; // raised to the largest chunk written
    uint32_t dwQuality = 0;
    uint32_t dwSampleSize = 0;
    int16_t rcFrame[4] = {0, 0, 0, 0};
};

// The main header ('avih') fields that the caller chooses; dwStreams, dwTotalFrames and
// dwSuggestedBufferSize are the writer's.
struct AviMainHeader {
    uint32_t dwMicroSecPerFrame = 0;
    uint32_t dwMaxBytesPerSec = 0;
    uint32_t dwFlags = AVIF_HASINDEX;
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
};

class AviWriter {
public:
    // The OpenDML limit of a RIFF list; a parameter so that tests reach 'AVIX' with small files.
    static constexpr uint64_t kDefaultRiffLimit = uint64_t(1) << 30;
    static constexpr uint32_t kDefaultSuperIndexEntries = 256;

    explicit AviWriter(uint64_t RiffLimit = kDefaultRiffLimit,
                       uint32_t SuperIndexEntries = kDefaultSuperIndexEntries);
    ~AviWriter(); // Close() when still open
    AviWriter(const AviWriter &) = delete;
    AviWriter &operator=(const AviWriter &) = delete;

    // Creates the file (truncating an existing one, or refusing it when Exclusive). A writer
    // writes one file. A link at Path is never followed.
    bool Open(const std::string &Path, bool Exclusive);
    // Writes the file Fd is open on (for writing, a regular file), from its start; the writer
    // owns Fd from here, also when this fails. For a file the caller has made itself
    // (exclusively, locked), so that nothing is opened again by name.
    bool Adopt(int Fd);
    // Lets go of a file nothing has been written to yet: its descriptor, which the caller then
    // owns, or -1 (nothing open, or something written already).
    int Release();

    // Before the first chunk: the main header, the streams (in stream-number order) and the
    // extra data chunks (top level of the first RIFF, between 'hdrl' and 'movi').
    void SetMainHeader(const AviMainHeader &Header);
    // ChunkId is the id of the stream's data chunks, e.g. '00dc'. Returns the stream number.
    int AddStream(const AviStreamHeader &Header, const std::vector<uint8_t> &Format,
                  uint32_t ChunkId);
    void AddExtraChunk(uint32_t Id, const std::vector<uint8_t> &Data);

    // Appends one chunk to the stream; the headers are written before the first one.
    // Units: how much dwLength grows (1 per chunk for video, bytes / dwSampleSize for audio).
    bool WriteChunk(int Stream, const void *Data, uint32_t Size, bool KeyFrame, uint32_t Units = 1);

    // Hands the buffered data to the system now, so that a process killed afterwards leaves
    // every chunk written so far in the file.
    bool FlushData() { return error_ == 0 && fd_ >= 0 && Flush(); }

    // Writes the indexes and the final headers; with Sync, the data reaches the disk.
    // After a write error (a full disk, a file size limit) it still makes a complete file of
    // the chunks that reached the disk whole: a cut-off chunk is cut away, and so are as many
    // of the last chunks as it takes to make room for the indexes. It returns false then.
    bool Close(bool Sync = false);
    // Closes the file as it stands (no final headers); for a file that is thrown away.
    void Abandon();

    bool IsOpen() const { return fd_ >= 0; }
    int Error() const { return error_; } // errno of the first failure, 0 if none
    // Chunks taken for the stream; after a write error, those that reached the file whole.
    uint32_t ChunksWritten(int Stream) const;
    int RiffCount() const { return riffCount_; }

private:
    struct IndexEntry {
        uint32_t offset; // data offset from the RIFF start
        uint32_t size;   // bit 31 set for a chunk that is not a key frame
        uint32_t units;  // what the chunk added to dwLength
    };
    struct SuperEntry {
        uint64_t offset;
        uint32_t size;
        uint32_t duration;
    };
    struct Stream {
        AviStreamHeader header;
        std::vector<uint8_t> format;
        uint32_t chunkId = 0;
        uint32_t indexId = 0; // 'ix##'
        uint64_t strhPos = 0;
        uint64_t indxPos = 0;
        uint64_t length = 0; // dwLength units so far
        uint32_t chunks = 0;
        uint32_t chunksOnDisk = 0;
        std::vector<uint64_t> pendingEnds; // file ends of chunks still in the buffer
        uint32_t riffUnits = 0;            // units in the current RIFF
        std::vector<IndexEntry> riffIndex;
        std::vector<SuperEntry> superIndex;
    };
    struct Idx1Entry {
        uint32_t id, flags, offset, size;
    };

    bool Fail(int err);
    // After a failed write: forgets the chunks that did not reach the file whole, and then the
    // last ones until the indexes fit; cuts the file after the last chunk kept. False when not
    // even the headers reached the file.
    bool Salvage();
    uint64_t ChunkEnd(const IndexEntry &E) const;
    // Whether Bytes more after End fit on the disk and under the file size limit.
    bool Fits(uint64_t End, uint64_t Bytes) const;
    bool Put(const void *Data, size_t Size);
    // Writes the buffer and then Data, without copying Data into the buffer.
    bool PutDirect(const uint8_t *Data, size_t Size);
    bool Put32(uint32_t v);
    bool Put16(uint16_t v);
    bool Put64(uint64_t v);
    bool PatchAt(uint64_t Pos, const void *Data, size_t Size);
    bool Patch32(uint64_t Pos, uint32_t v);
    bool Flush();
    // Counts the chunks that lie wholly below OnDisk as written to the file.
    void Settle(uint64_t OnDisk);
    bool WriteHeaders();
    bool StartRiff();
    // Writes the RIFF's indexes (keeping its index entries, for Close and for Salvage).
    bool EndRiff();
    // Ends the RIFF and starts the next, with both in the file before it returns true.
    bool NextRiff();
    uint64_t PendingIndexBytes() const;

    uint64_t riffLimit_;
    uint32_t superEntries_;
    int fd_ = -1;
    int error_ = 0;
    bool headersWritten_ = false;
    AviMainHeader main_;
    std::vector<Stream> streams_;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> extra_;
    std::vector<Idx1Entry> idx1_;

    std::vector<uint8_t> buf_;
    uint64_t bufStart_ = 0; // file offset of buf_[0]
    uint64_t avihPos_ = 0;
    uint64_t dmlhPos_ = 0;
    uint64_t riffPos_ = 0; // offset of the current RIFF's header
    uint64_t moviPos_ = 0; // offset of the current 'movi' LIST header
    int riffCount_ = 0;
    uint32_t firstRiffFrames_ = 0;
    bool riffEnded_ = false; // the last RIFF is complete in the file (after Salvage)
    // The RIFF NextRiff is ending, as it was before.
    struct {
        bool active = false;
        uint64_t riffPos = 0, moviPos = 0;
        int riffCount = 0;
        std::vector<size_t> superSizes;
    } closing_;
    uint32_t maxChunk_ = 0;
};

} // namespace orvane::media
