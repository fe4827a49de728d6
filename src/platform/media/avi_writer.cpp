#include "platform/media/avi_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace orvane::media {
namespace {

constexpr size_t kBufferSize = size_t(1) << 20;
// Data this large goes to the system from where it is rather than through the buffer.
constexpr size_t kDirectSize = size_t(64) << 10;
constexpr uint32_t kStrhSize = 56;
constexpr uint32_t kAvihSize = 56;
constexpr uint32_t kDmlhSize = 248;
constexpr uint8_t AVI_INDEX_OF_INDEXES = 0;
constexpr uint8_t AVI_INDEX_OF_CHUNKS = 1;

void Store32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// 'ix##' for stream n, with the two digits of the stream number.
uint32_t IndexChunkId(int stream)
{
    return uint32_t('i') | uint32_t('x') << 8 | uint32_t('0' + stream / 10 % 10) << 16 |
           uint32_t('0' + stream % 10) << 24;
}

} // namespace

AviWriter::AviWriter(uint64_t RiffLimit, uint32_t SuperIndexEntries)
    // Offsets inside a RIFF are 32-bit in every index.
    : riffLimit_(std::clamp<uint64_t>(RiffLimit, 4096, 0xFFFF0000u)),
      superEntries_(std::max<uint32_t>(SuperIndexEntries, 1))
{
}

AviWriter::~AviWriter()
{
    if (fd_ >= 0)
        Close();
}

bool AviWriter::Open(const std::string &Path, bool Exclusive)
{
    if (fd_ >= 0 || headersWritten_)
        return Fail(EBUSY); // one file per writer
    // Without O_NONBLOCK, opening a FIFO waits for a reader for good; only regular files are
    // written.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW |
                (Exclusive ? O_EXCL : 0);
    const int fd = ::open(Path.c_str(), flags, 0666);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    return Adopt(fd);
}

bool AviWriter::Adopt(int Fd)
{
    if (fd_ >= 0 || headersWritten_) {
        ::close(Fd);
        return Fail(EBUSY);
    }
    struct stat st {};
    int err = 0;
    if (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode))
        err = EINVAL;
    else if (::ftruncate(Fd, 0) != 0 || ::lseek(Fd, 0, SEEK_SET) != 0)
        err = errno;
    if (err != 0) {
        ::close(Fd);
        error_ = err;
        return false;
    }
    fd_ = Fd;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    error_ = 0;
    buf_.clear();
    buf_.reserve(kBufferSize);
    bufStart_ = 0;
    return true;
}

int AviWriter::Release()
{
    if (fd_ < 0 || headersWritten_ || !buf_.empty() || bufStart_ != 0)
        return -1;
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void AviWriter::SetMainHeader(const AviMainHeader &Header)
{
    main_ = Header;
}

int AviWriter::AddStream(const AviStreamHeader &Header, const std::vector<uint8_t> &Format,
                         uint32_t ChunkId)
{
    if (headersWritten_ || streams_.size() >= 100)
        return -1;
    Stream s;
    s.header = Header;
    s.format = Format;
    s.chunkId = ChunkId;
    s.indexId = IndexChunkId(int(streams_.size()));
    streams_.push_back(std::move(s));
    return int(streams_.size()) - 1;
}

void AviWriter::AddExtraChunk(uint32_t Id, const std::vector<uint8_t> &Data)
{
    if (!headersWritten_)
        extra_.emplace_back(Id, Data);
}

uint32_t AviWriter::ChunksWritten(int Stream) const
{
    if (Stream < 0 || size_t(Stream) >= streams_.size())
        return 0;
    const auto &s = streams_[size_t(Stream)];
    // After a failure, chunks still in the buffer never reach the file.
    return error_ ? s.chunksOnDisk : s.chunks;
}

bool AviWriter::Fail(int err)
{
    if (error_ == 0)
        error_ = err;
    return false;
}

void AviWriter::Settle(uint64_t OnDisk)
{
    for (Stream &s : streams_) {
        size_t k = 0;
        while (k < s.pendingEnds.size() && s.pendingEnds[k] <= OnDisk)
            ++k;
        s.chunksOnDisk += uint32_t(k);
        s.pendingEnds.erase(s.pendingEnds.begin(), s.pendingEnds.begin() + long(k));
    }
}

bool AviWriter::Flush()
{
    size_t done = 0;
    while (done < buf_.size()) {
        ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            const int err = n < 0 ? errno : EIO;
            // A full disk takes part of the buffer: that part is in the file, and Salvage keeps
            // the chunks it holds whole.
            buf_.erase(buf_.begin(), buf_.begin() + long(done));
            bufStart_ += done;
            Settle(bufStart_);
            return Fail(err);
        }
        done += size_t(n);
    }
    bufStart_ += buf_.size();
    buf_.clear();
    Settle(bufStart_);
    return true;
}

bool AviWriter::Put(const void *Data, size_t Size)
{
    if (error_)
        return false;
    const auto *p = static_cast<const uint8_t *>(Data);
    if (Size >= kDirectSize)
        return PutDirect(p, Size);
    buf_.insert(buf_.end(), p, p + Size);
    return buf_.size() < kBufferSize || Flush();
}

bool AviWriter::PutDirect(const uint8_t *Data, size_t Size)
{
    // What is buffered and Data in one write, Data straight from where it is: a DV frame is
    // not copied once more on its way to the system.
    size_t done = 0; // of buf_ and then Data
    const size_t total = buf_.size() + Size;
    while (done < total) {
        iovec iov[2];
        int n = 0;
        if (done < buf_.size())
            iov[n++] = {buf_.data() + done, buf_.size() - done};
        const size_t inData = done > buf_.size() ? done - buf_.size() : 0;
        iov[n++] = {const_cast<uint8_t *>(Data) + inData, Size - inData};
        const ssize_t w = ::writev(fd_, iov, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            const int err = w < 0 ? errno : EIO;
            // As a failed Flush leaves it: the part written is in the file, the rest waits in
            // the buffer for Salvage.
            if (done >= buf_.size()) {
                buf_.assign(Data + inData, Data + Size);
            } else {
                buf_.erase(buf_.begin(), buf_.begin() + long(done));
                buf_.insert(buf_.end(), Data, Data + Size);
            }
            bufStart_ += done;
            Settle(bufStart_);
            return Fail(err);
        }
        done += size_t(w);
    }
    bufStart_ += total;
    buf_.clear();
    Settle(bufStart_);
    return true;
}

bool AviWriter::Put16(uint16_t v)
{
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return Put(b, 2);
}

bool AviWriter::Put32(uint32_t v)
{
    uint8_t b[4];
    Store32(b, v);
    return Put(b, 4);
}

bool AviWriter::Put64(uint64_t v)
{
    return Put32(uint32_t(v)) && Put32(uint32_t(v >> 32));
}

bool AviWriter::PatchAt(uint64_t Pos, const void *Data, size_t Size)
{
    if (error_)
        return false;
    if (Pos >= bufStart_ && Pos + Size <= bufStart_ + buf_.size()) {
        std::memcpy(buf_.data() + (Pos - bufStart_), Data, Size);
        return true;
    }
    if (!Flush())
        return false;
    const auto *p = static_cast<const uint8_t *>(Data);
    size_t done = 0;
    while (done < Size) {
        ssize_t n = ::pwrite(fd_, p + done, Size - done, off_t(Pos + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(EIO);
        done += size_t(n);
    }
    return true;
}

bool AviWriter::Patch32(uint64_t Pos, uint32_t v)
{
    uint8_t b[4];
    Store32(b, v);
    return PatchAt(Pos, b, 4);
}

bool AviWriter::WriteHeaders()
{
    headersWritten_ = true;
    const uint64_t start = bufStart_ + buf_.size();
    riffPos_ = start;
    Put32(FourCC("RIFF"));
    Put32(0); // open-ended until the RIFF is complete
    Put32(FourCC("AVI "));

    const uint64_t hdrl = bufStart_ + buf_.size();
    Put32(FourCC("LIST"));
    Put32(0);
    Put32(FourCC("hdrl"));

    avihPos_ = bufStart_ + buf_.size();
    Put32(FourCC("avih"));
    Put32(kAvihSize);
    Put32(main_.dwMicroSecPerFrame);
    Put32(main_.dwMaxBytesPerSec);
    Put32(0); // dwPaddingGranularity
    Put32(main_.dwFlags);
    Put32(0); // dwTotalFrames, at Close
    Put32(0); // dwInitialFrames
    Put32(uint32_t(streams_.size()));
    Put32(0); // dwSuggestedBufferSize, at Close
    Put32(main_.dwWidth);
    Put32(main_.dwHeight);
    for (int i = 0; i < 4; ++i)
        Put32(0);

    const uint32_t indxSize = 24 + 16 * superEntries_;
    for (Stream &s : streams_) {
        const uint64_t strl = bufStart_ + buf_.size();
        Put32(FourCC("LIST"));
        Put32(0);
        Put32(FourCC("strl"));

        s.strhPos = bufStart_ + buf_.size();
        const AviStreamHeader &h = s.header;
        Put32(FourCC("strh"));
        Put32(kStrhSize);
        Put32(h.fccType);
        Put32(h.fccHandler);
        Put32(h.dwFlags);
        Put16(h.wPriority);
        Put16(h.wLanguage);
        Put32(h.dwInitialFrames);
        Put32(h.dwScale);
        Put32(h.dwRate);
        Put32(h.dwStart);
        Put32(0); // dwLength, at Close
        Put32(h.dwSuggestedBufferSize);
        Put32(h.dwQuality);
        Put32(h.dwSampleSize);
        for (int16_t v : h.rcFrame)
            Put16(uint16_t(v));

        Put32(FourCC("strf"));
        Put32(uint32_t(s.format.size()));
        Put(s.format.data(), s.format.size());
        if (s.format.size() & 1)
            Put("", 1);

        s.indxPos = bufStart_ + buf_.size();
        Put32(FourCC("indx"));
        Put32(indxSize);
        Put16(4); // wLongsPerEntry
        const uint8_t kind[2] = {0, AVI_INDEX_OF_INDEXES};
        Put(kind, 2);
        Put32(0); // nEntriesInUse
        Put32(s.chunkId);
        std::vector<uint8_t> zeros(12 + 16 * size_t(superEntries_), 0);
        Put(zeros.data(), zeros.size());

        Patch32(strl + 4, uint32_t(bufStart_ + buf_.size() - strl - 8));
    }

    Put32(FourCC("LIST"));
    Put32(4 + 8 + kDmlhSize);
    Put32(FourCC("odml"));
    dmlhPos_ = bufStart_ + buf_.size();
    Put32(FourCC("dmlh"));
    Put32(kDmlhSize);
    std::vector<uint8_t> dmlh(kDmlhSize, 0);
    Put(dmlh.data(), dmlh.size());

    Patch32(hdrl + 4, uint32_t(bufStart_ + buf_.size() - hdrl - 8));

    for (const auto &[id, data] : extra_) {
        Put32(id);
        Put32(uint32_t(data.size()));
        Put(data.data(), data.size());
        if (data.size() & 1)
            Put("", 1);
    }

    moviPos_ = bufStart_ + buf_.size();
    Put32(FourCC("LIST"));
    Put32(0); // open-ended until the RIFF is complete
    Put32(FourCC("movi"));
    riffCount_ = 1;
    return error_ == 0;
}

bool AviWriter::StartRiff()
{
    riffPos_ = bufStart_ + buf_.size();
    Put32(FourCC("RIFF"));
    Put32(0);
    Put32(FourCC("AVIX"));
    moviPos_ = bufStart_ + buf_.size();
    Put32(FourCC("LIST"));
    Put32(0);
    Put32(FourCC("movi"));
    ++riffCount_;
    return error_ == 0;
}

uint64_t AviWriter::PendingIndexBytes() const
{
    uint64_t n = 0;
    for (const Stream &s : streams_)
        if (!s.riffIndex.empty())
            n += 32 + 8 * uint64_t(s.riffIndex.size());
    if (riffCount_ == 1)
        n += 8 + 16 * uint64_t(idx1_.size());
    return n;
}

bool AviWriter::EndRiff()
{
    for (size_t i = 0; i < streams_.size(); ++i) {
        Stream &s = streams_[i];
        if (s.riffIndex.empty())
            continue;
        const uint64_t pos = bufStart_ + buf_.size();
        const uint32_t cb = 24 + 8 * uint32_t(s.riffIndex.size());
        Put32(s.indexId);
        Put32(cb);
        Put16(2); // wLongsPerEntry
        const uint8_t kind[2] = {0, AVI_INDEX_OF_CHUNKS};
        Put(kind, 2);
        Put32(uint32_t(s.riffIndex.size()));
        Put32(s.chunkId);
        Put64(riffPos_); // qwBaseOffset
        Put32(0);
        for (const IndexEntry &e : s.riffIndex) {
            Put32(e.offset);
            Put32(e.size);
        }
        s.superIndex.push_back({pos, cb + 8, s.riffUnits});
    }
    const uint64_t end = bufStart_ + buf_.size();
    Patch32(moviPos_ + 4, uint32_t(end - moviPos_ - 8));
    if (riffCount_ == 1) {
        Put32(FourCC("idx1"));
        Put32(uint32_t(16 * idx1_.size()));
        for (const Idx1Entry &e : idx1_) {
            Put32(e.id);
            Put32(e.flags);
            Put32(e.offset);
            Put32(e.size);
        }
    }
    Patch32(riffPos_ + 4, uint32_t(bufStart_ + buf_.size() - riffPos_ - 8));
    return error_ == 0;
}

bool AviWriter::WriteChunk(int StreamNo, const void *Data, uint32_t Size, bool KeyFrame,
                           uint32_t Units)
{
    if (fd_ < 0)
        return Fail(EBADF);
    if (StreamNo < 0 || size_t(StreamNo) >= streams_.size())
        return Fail(EINVAL);
    if (error_)
        return false;
    if (!headersWritten_ && !WriteHeaders())
        return false;

    Stream &s = streams_[size_t(StreamNo)];
    const uint64_t chunkBytes = 8 + uint64_t(Size) + (Size & 1);
    uint64_t used = bufStart_ + buf_.size() - riffPos_;
    uint64_t indexGrowth = 8 + (s.riffIndex.empty() ? 32 : 0) + (riffCount_ == 1 ? 16 : 0);
    bool riffHasData = false;
    for (const Stream &t : streams_)
        riffHasData = riffHasData || !t.riffIndex.empty();
    if (riffHasData && used + chunkBytes + PendingIndexBytes() + indexGrowth > riffLimit_ &&
        !NextRiff())
        return false;

    const uint64_t pos = bufStart_ + buf_.size();
    Put32(s.chunkId);
    Put32(Size);
    Put(Data, Size);
    if (Size & 1)
        Put("", 1);
    if (error_)
        return false;

    s.riffIndex.push_back(
        {uint32_t(pos + 8 - riffPos_), Size | (KeyFrame ? 0u : 0x80000000u), Units});
    if (riffCount_ == 1) {
        idx1_.push_back(
            {s.chunkId, KeyFrame ? AVIIF_KEYFRAME : 0u, uint32_t(pos - (moviPos_ + 8)), Size});
        if (StreamNo == 0)
            ++firstRiffFrames_;
    }
    s.length += Units;
    s.riffUnits += Units;
    ++s.chunks;
    if (pos + 8 + Size <= bufStart_)
        ++s.chunksOnDisk; // flushed while it was put
    else
        s.pendingEnds.push_back(pos + 8 + Size);
    s.header.dwSuggestedBufferSize = std::max(s.header.dwSuggestedBufferSize, Size);
    maxChunk_ = std::max(maxChunk_, Size);
    return true;
}

bool AviWriter::NextRiff()
{
    // Ending this RIFF takes an entry of each super index it has chunks for; the next RIFF
    // needs one more.
    for (const Stream &s : streams_)
        if (s.superIndex.size() + (s.riffIndex.empty() ? 0 : 1) >= superEntries_) {
            Flush(); // what was taken stays in the file
            return Fail(EFBIG);
        }
    // The RIFF counts as ended only once its indexes and the next RIFF's header are in the
    // file; until then a failure reopens it, with its chunks, in Salvage.
    closing_.active = true;
    closing_.riffPos = riffPos_;
    closing_.moviPos = moviPos_;
    closing_.riffCount = riffCount_;
    closing_.superSizes.clear();
    for (const Stream &s : streams_)
        closing_.superSizes.push_back(s.superIndex.size());
    if (!EndRiff() || !StartRiff() || !Flush())
        return false;
    closing_.active = false;
    for (Stream &s : streams_) {
        s.riffIndex.clear();
        s.riffUnits = 0;
    }
    idx1_.clear();
    idx1_.shrink_to_fit();
    return true;
}

uint64_t AviWriter::ChunkEnd(const IndexEntry &E) const
{
    const uint32_t size = E.size & 0x7FFFFFFFu;
    return riffPos_ + E.offset + size + (size & 1);
}

bool AviWriter::Fits(uint64_t End, uint64_t Bytes) const
{
    // The free blocks of the disk, with a page of slack for the file system's own needs.
    struct statvfs fs;
    if (::fstatvfs(fd_, &fs) == 0 && uint64_t(fs.f_bavail) * fs.f_frsize < Bytes + 8192)
        return false;
    // A file size limit counts bytes.
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           End + Bytes <= limit.rlim_cur;
}

bool AviWriter::Salvage()
{
    if (closing_.active) {
        // The failure came while a RIFF was being ended: its indexes and the next RIFF's
        // header did not all reach the file, but its chunks did, as far as bufStart_.
        riffPos_ = closing_.riffPos;
        moviPos_ = closing_.moviPos;
        riffCount_ = closing_.riffCount;
        for (size_t i = 0; i < streams_.size(); ++i)
            streams_[i].superIndex.resize(closing_.superSizes[i]);
        closing_.active = false;
    }
    const uint64_t durable = bufStart_; // what is in buf_ did not reach the file
    if (!headersWritten_ || durable < moviPos_ + 12 || durable < riffPos_ + 12)
        return false;
    uint64_t end = durable;
    for (;;) {
        // Drop every chunk that ends beyond `end`.
        uint64_t last = moviPos_ + 12;
        for (Stream &s : streams_) {
            while (!s.riffIndex.empty() && ChunkEnd(s.riffIndex.back()) > end) {
                s.length -= s.riffIndex.back().units;
                s.riffUnits -= s.riffIndex.back().units;
                --s.chunks;
                s.riffIndex.pop_back();
            }
            if (!s.riffIndex.empty())
                last = std::max(last, ChunkEnd(s.riffIndex.back()));
        }
        while (!idx1_.empty()) {
            const Idx1Entry &e = idx1_.back();
            if (moviPos_ + 16 + e.offset + e.size + (e.size & 1) <= last)
                break;
            if (e.id == streams_[0].chunkId)
                --firstRiffFrames_;
            idx1_.pop_back();
        }
        if (::ftruncate(fd_, off_t(last)) != 0)
            return false;
        end = last;
        // The indexes of the RIFF are all that grows the file; the final headers are patched.
        if (Fits(end, PendingIndexBytes()) || last == moviPos_ + 12)
            break;
        end = last - 1; // the last chunk kept must go too
    }
    // An 'AVIX' left without chunks goes; the RIFFs before it are complete in the file.
    const bool riffEmpty = std::all_of(streams_.begin(), streams_.end(),
                                       [](const Stream &s) { return s.riffIndex.empty(); });
    if (riffCount_ > 1 && riffEmpty) {
        if (::ftruncate(fd_, off_t(riffPos_)) != 0)
            return false;
        end = riffPos_;
        --riffCount_;
        riffEnded_ = true;
    }
    // What stays in the file is all that counts as written, whatever Close meets next.
    for (Stream &s : streams_) {
        s.chunksOnDisk = std::min(s.chunksOnDisk, s.chunks);
        s.pendingEnds.clear();
    }
    // The failed write may have moved the file position past the new end.
    if (::lseek(fd_, off_t(end), SEEK_SET) != off_t(end))
        return false;
    buf_.clear();
    bufStart_ = end;
    error_ = 0;
    return true;
}

bool AviWriter::Close(bool Sync)
{
    if (fd_ < 0)
        return false;
    const int failure = error_;
    if (failure != 0 && !Salvage()) {
        Abandon();
        return false;
    }
    if (!headersWritten_)
        WriteHeaders();
    if (!riffEnded_)
        EndRiff();

    Patch32(avihPos_ + 8 + 16, firstRiffFrames_);
    Patch32(avihPos_ + 8 + 28, maxChunk_);
    for (Stream &s : streams_) {
        Patch32(s.strhPos + 8 + 32, uint32_t(std::min<uint64_t>(s.length, 0xFFFFFFFFu)));
        Patch32(s.strhPos + 8 + 36, s.header.dwSuggestedBufferSize);
        std::vector<uint8_t> entries(16 * s.superIndex.size());
        for (size_t i = 0; i < s.superIndex.size(); ++i) {
            uint8_t *p = entries.data() + 16 * i;
            Store32(p, uint32_t(s.superIndex[i].offset));
            Store32(p + 4, uint32_t(s.superIndex[i].offset >> 32));
            Store32(p + 8, s.superIndex[i].size);
            Store32(p + 12, s.superIndex[i].duration);
        }
        Patch32(s.indxPos + 8 + 4, uint32_t(s.superIndex.size()));
        if (!entries.empty())
            PatchAt(s.indxPos + 8 + 24, entries.data(), entries.size());
    }
    Patch32(dmlhPos_ + 8, streams_.empty() ? 0 : streams_[0].chunks);

    Flush();
    if (Sync && error_ == 0 && ::fsync(fd_) != 0)
        Fail(errno);
    if (::close(fd_) != 0)
        Fail(errno);
    fd_ = -1;
    if (failure != 0 && error_ == 0)
        error_ = failure; // the file is complete, but not with everything it was given
    return error_ == 0 && failure == 0;
}

void AviWriter::Abandon()
{
    if (fd_ < 0)
        return;
    if (error_ == 0)
        Flush(); // after a failure, nothing more is written
    ::close(fd_);
    fd_ = -1;
}

} // namespace orvane::media
