#include "platform/media/riff_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::media {

namespace {

// Limits against hostile files: nothing legitimate comes near them.
constexpr size_t kMaxStreams = 64;
constexpr uint32_t kMaxHeaderList = 16u << 20;
constexpr uint32_t kMaxFormat = 1u << 20;
constexpr uint32_t kMaxIndexChunk = 256u << 20;
// A super index entry names a standard index of thousands of samples; no file needs more.
constexpr size_t kMaxSuperEntries = 1u << 16;
// A standard index chunk with its header and no entry: what each super index entry costs the
// file at the least.
constexpr uint64_t kMinIndexChunk = 8 + 24;
// RIFF forms of one file: an 'AVIX' form holds up to a GiB.
constexpr int kMaxForms = 1 << 14;
// Chunks passed over while looking for a stream's first sample.
constexpr int kMaxFirstSampleChunks = 256;
// More than a day of frames of any stream; a file claiming more is cut there.
constexpr size_t kMaxIndexEntries = 4u << 20;
// Chunks of one RIFF form or header list.
constexpr int kMaxTopChunks = 1 << 16;
// Index entries read from a file, all streams together.
constexpr size_t kMaxCandidates = 4 * kMaxIndexEntries;
// Non-sample chunks passed over in the sample lists.
constexpr size_t kMaxOtherChunks = 1u << 20;
// Index entries whose chunk header is read to confirm it (from each end).
constexpr size_t kSpotChecks = 32;

uint16_t Le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Le64(const uint8_t *p)
{
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

// Chunk ids are four printable characters; anything else (zero-filled space of a file that was
// preallocated or cut) ends a walk, so a walk never crawls through such space eight bytes at a
// time.
bool IsChunkId(uint32_t id)
{
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = uint8_t(id >> (8 * i));
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// "00dc", "01wb", ...: the stream number of a sample chunk id, or -1.
int StreamOfChunk(uint32_t id)
{
    const int a = int(id & 0xFF) - '0', b = int((id >> 8) & 0xFF) - '0';
    if (a < 0 || a > 9 || b < 0 || b > 9)
        return -1;
    return a * 10 + b;
}

// DV video (an interleaved 'iavs' stream, or video whose handler or compression is a DV code)
// comes in frames of a few fixed sizes; a chunk of any other size is damage, not a frame.
bool IsDvStream(const AviStream &S)
{
    const auto dv = [](uint32_t fcc) { return ((fcc & 0xFFFF) | 0x2020) == 0x7664; }; // "dv"
    if (S.fccType == FourCC("iavs"))
        return true;
    return S.fccType == FourCC("vids") &&
           (dv(S.fccHandler) || (S.format.size() >= 20 && dv(Le32(&S.format[16]))));
}

bool IsDvFrameSize(uint32_t Size)
{
    for (uint32_t k : {1u, 2u, 4u})
        if (Size == 120000u * k || Size == 144000u * k)
            return true;
    return false;
}

// The two letters after the stream number that a chunk of the stream can carry: 'dc' and 'db'
// for video, 'wb' for audio ('__' too for interleaved DV). A chunk whose letters do not fit
// its stream's type has a damaged id.
bool FitsStream(const AviStream &S, uint32_t Id)
{
    const uint32_t tail = Id >> 16;
    const auto is = [&](const char(&t)[3]) {
        return tail == (uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8);
    };
    if (S.fccType == FourCC("vids"))
        return is("dc") || is("db");
    if (S.fccType == FourCC("auds"))
        return is("wb");
    if (S.fccType == FourCC("iavs"))
        return is("__") || is("dc") || is("db");
    return true;
}

} // namespace

int OpenRegularFile(const std::string &Path)
{
    // Without O_NONBLOCK the open itself waits for a writer on a FIFO, for good.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

AviFile::~AviFile()
{
    Close();
}

void AviFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    headersOnly_ = false;
    fileSize_ = 0;
    bytesRead_ = 0;
    streams_.clear();
    indx_.clear();
    extra_.clear();
    movi_.clear();
    moviFourCC_ = 0;
}

bool AviFile::ReadAt(uint64_t Offset, void *Buf, size_t Size)
{
    if (fd_ < 0 || Offset > fileSize_ || Size > fileSize_ - Offset)
        return false;
    auto *p = static_cast<uint8_t *>(Buf);
    while (Size > 0) {
        const ssize_t n = ::pread(fd_, p, Size, off_t(Offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytesRead_ += uint64_t(n);
        p += n;
        Offset += uint64_t(n);
        Size -= size_t(n);
    }
    return true;
}

bool AviFile::ReadChunkHeader(uint64_t Pos, uint64_t End, Chunk &C, uint32_t *ListType)
{
    uint8_t h[12];
    const size_t want = ListType ? 12 : 8;
    if (Pos + want > End || !ReadAt(Pos, h, want))
        return false;
    C.id = Le32(h);
    if (!IsChunkId(C.id))
        return false;
    C.pos = Pos;
    C.size = Le32(h + 4);
    if (ListType)
        *ListType = Le32(h + 8);
    return true;
}

AviStatus AviFile::Open(const std::string &Path, Reads What)
{
    Close();
    headersOnly_ = What == Reads::HeadersOnly;
    fd_ = OpenRegularFile(Path);
    if (fd_ < 0)
        return AviStatus::CannotOpen;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        Close();
        return AviStatus::CannotOpen;
    }
    fileSize_ = uint64_t(st.st_size);

    Chunk riff;
    uint32_t form = 0;
    if (!ReadChunkHeader(0, fileSize_, riff, &form) || riff.id != FourCC("RIFF") ||
        form != FourCC("AVI ")) {
        Close();
        return AviStatus::NotAvi;
    }

    // The first RIFF form holds the headers; OpenDML files continue in 'AVIX' forms. A form or
    // 'movi' list whose size is 0 is still being written (or its writer died): it runs to the
    // end of the file, and nothing follows it.
    bool haveHeader = false;
    Chunk idx1;
    bool haveIdx1 = false;
    uint64_t formPos = 0;
    const int forms = headersOnly_ ? 1 : kMaxForms;
    for (int form_no = 0; formPos + 12 <= fileSize_ && form_no < forms; ++form_no) {
        Chunk f;
        uint32_t type = 0;
        if (!ReadChunkHeader(formPos, fileSize_, f, &type) || f.id != FourCC("RIFF"))
            break;
        if (form_no > 0 && type != FourCC("AVIX"))
            break;
        const bool openForm = f.size == 0;
        const uint64_t formEnd =
            openForm ? fileSize_ : std::min<uint64_t>(formPos + 8 + f.size, fileSize_);
        uint64_t nextForm = formPos + 8 + uint64_t(f.size) + (f.size & 1);
        uint64_t pos = formPos + 12;
        for (int count = 0; pos + 8 <= formEnd && count < kMaxTopChunks; ++count) {
            Chunk c;
            uint32_t listType = 0;
            if (!ReadChunkHeader(pos, formEnd, c, nullptr))
                break;
            if (c.id == FourCC("RIFF")) { // an open form ends where the next one begins
                if (openForm)
                    nextForm = pos;
                break;
            }
            const bool isList = c.id == FourCC("LIST");
            if (isList && !ReadChunkHeader(pos, formEnd, c, &listType))
                break;
            const uint64_t dataEnd = std::min<uint64_t>(pos + 8 + uint64_t(c.size), formEnd);
            if (isList && listType == FourCC("hdrl") && form_no == 0 && !haveHeader) {
                if (c.size > kMaxHeaderList || pos + 8 + uint64_t(c.size) > formEnd ||
                    !ParseHeaderList(pos + 12, dataEnd)) {
                    Close();
                    return AviStatus::BadHeader;
                }
                haveHeader = true;
            } else if (isList && listType == FourCC("movi")) {
                if (movi_.empty())
                    moviFourCC_ = pos + 8;
                if (c.size == 0) {
                    movi_.emplace_back(pos + 12, formEnd);
                    break;
                }
                movi_.emplace_back(pos + 12, dataEnd);
            } else if (!isList && c.id == FourCC("idx1") && form_no == 0) {
                idx1 = c;
                haveIdx1 = pos + 8 + uint64_t(c.size) <= formEnd;
            } else if (!isList && c.id != FourCC("JUNK")) {
                extra_.push_back(c);
            }
            const uint64_t next = pos + 8 + uint64_t(c.size) + (c.size & 1);
            if (next <= pos)
                break;
            pos = next;
        }
        if (openForm && nextForm == formPos + 8)
            break;
        if (nextForm <= f.pos)
            break;
        formPos = nextForm;
    }
    if (!haveHeader) {
        Close();
        return AviStatus::BadHeader;
    }
    if (streams_.empty()) {
        Close();
        return AviStatus::NoStreams;
    }

    if (headersOnly_) {
        indx_.clear();
        return AviStatus::Ok;
    }
    // The index of the file's own making is used only where the file bears it out; the sample
    // lists, walked chunk by chunk, decide everything else.
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < streams_.size(); ++i)
        if (!indx_[i].empty())
            ReadOdmlIndex(int(i), indx_[i], candidates);
    if (candidates.empty() && haveIdx1)
        ReadIdx1(idx1, candidates);
    BuildIndex(candidates);
    indx_.clear();
    return AviStatus::Ok;
}

bool AviFile::ParseHeaderList(uint64_t Pos, uint64_t End)
{
    for (int count = 0; Pos + 8 <= End; ++count) {
        if (count >= kMaxTopChunks)
            return false;
        Chunk c;
        uint32_t listType = 0;
        if (!ReadChunkHeader(Pos, End, c, nullptr))
            return false;
        if (c.id == FourCC("LIST")) {
            if (!ReadChunkHeader(Pos, End, c, &listType))
                return false;
            if (listType == FourCC("strl")) {
                if (Pos + 8 + uint64_t(c.size) > End || c.size < 4)
                    return false;
                if (!ParseStreamList(Pos + 12, Pos + 8 + c.size))
                    return false;
            }
        } else if (c.id != FourCC("avih") && c.id != FourCC("JUNK")) {
            extra_.push_back(c);
        }
        Pos += 8 + uint64_t(c.size) + (c.size & 1);
    }
    return true;
}

bool AviFile::ParseStreamList(uint64_t Pos, uint64_t End)
{
    if (streams_.size() >= kMaxStreams)
        return false;
    AviStream s;
    std::vector<uint8_t> indx;
    bool haveStrh = false;
    for (int count = 0; Pos + 8 <= End; ++count) {
        if (count >= kMaxTopChunks)
            return false;
        Chunk c;
        if (!ReadChunkHeader(Pos, End, c, nullptr))
            return false;
        if (Pos + 8 + uint64_t(c.size) > End)
            return false;
        if (c.id == FourCC("strh")) {
            uint8_t h[48];
            if (c.size < sizeof h || !ReadAt(Pos + 8, h, sizeof h))
                return false;
            s.fccType = Le32(h);
            s.fccHandler = Le32(h + 4);
            s.flags = Le32(h + 8);
            s.scale = Le32(h + 20);
            s.rate = Le32(h + 24);
            s.start = Le32(h + 28);
            s.length = Le32(h + 32);
            s.suggestedBufferSize = Le32(h + 36);
            s.sampleSize = Le32(h + 44);
            haveStrh = true;
        } else if (c.id == FourCC("strf")) {
            if (c.size > kMaxFormat)
                return false;
            s.format.resize(c.size);
            if (c.size && !ReadAt(Pos + 8, s.format.data(), c.size))
                return false;
        } else if (c.id == FourCC("indx")) {
            if (c.size <= kMaxIndexChunk && !headersOnly_) {
                indx.resize(c.size);
                if (c.size && !ReadAt(Pos + 8, indx.data(), c.size))
                    indx.clear();
            }
        }
        Pos += 8 + uint64_t(c.size) + (c.size & 1);
    }
    if (!haveStrh)
        return false;
    streams_.push_back(std::move(s));
    indx_.push_back(std::move(indx));
    return true;
}

void AviFile::AddEntry(int Stream, uint64_t Offset, uint32_t Size, bool Key)
{
    auto &index = streams_[size_t(Stream)].index;
    if (index.size() < kMaxIndexEntries)
        index.push_back({Offset, Size, Key});
}

// Standard index ('ix##' or an 'indx' of chunks): wLongsPerEntry, bIndexSubType, bIndexType,
// nEntriesInUse, dwChunkId, qwBaseOffset, dwReserved, then {dwOffset, dwSize} pairs.
void AviFile::ReadStandardIndex(int Stream, const uint8_t *P, size_t Size,
                                std::vector<Candidate> &Out)
{
    if (Size < 24 || P[3] != 0x01 || Le16(P) != 2)
        return;
    const size_t n = std::min<size_t>(Le32(P + 4), (Size - 24) / 8);
    const uint32_t id = Le32(P + 8);
    const uint64_t base = Le64(P + 12);
    for (size_t i = 0; i < n && Out.size() < kMaxCandidates; ++i) {
        const uint8_t *e = P + 24 + i * 8;
        const uint32_t size = Le32(e + 4);
        const uint64_t off = base + Le32(e);
        Out.push_back(
            {off < base ? 0 : off, size & 0x7FFFFFFFu, id, Stream, (size & 0x80000000u) == 0});
    }
}

// Super index ('indx' of indexes): the same header, then {qwOffset, dwSize, dwDuration}.
void AviFile::ReadOdmlIndex(int Stream, const std::vector<uint8_t> &Indx,
                            std::vector<Candidate> &Out)
{
    if (Indx.size() < 24)
        return;
    const uint8_t type = Indx[3];
    if (type == 0x01) {
        ReadStandardIndex(Stream, Indx.data(), Indx.size(), Out);
        return;
    }
    if (type != 0x00 || Le16(Indx.data()) != 4)
        return;
    const size_t n = std::min<size_t>({Le32(&Indx[4]), (Indx.size() - 24) / 16, kMaxSuperEntries,
                                       size_t(fileSize_ / kMinIndexChunk)});
    // The standard indexes are parts of the file, one after the other: an entry that points
    // back into one already read (or before it) names nothing new, and what is read in all
    // stays within the file's size, however often the entries name the same part.
    uint64_t from = 0;
    std::vector<uint8_t> ix;
    for (size_t i = 0; i < n && Out.size() < kMaxCandidates; ++i) {
        const uint8_t *e = &Indx[24 + i * 16];
        const uint64_t off = Le64(e);
        if (off < from || off > fileSize_ - kMinIndexChunk)
            continue;
        from = off + kMinIndexChunk;
        Chunk c;
        if (!ReadChunkHeader(off, fileSize_, c, nullptr) || c.size > kMaxIndexChunk ||
            off + 8 + uint64_t(c.size) > fileSize_)
            continue;
        from = off + 8 + uint64_t(c.size);
        ix.resize(c.size);
        if (!ReadAt(off + 8, ix.data(), ix.size()))
            continue;
        ReadStandardIndex(Stream, ix.data(), ix.size(), Out);
    }
}

void AviFile::ReadIdx1(const Chunk &Idx1, std::vector<Candidate> &Out)
{
    const size_t n = std::min<size_t>(Idx1.size / 16, kMaxCandidates);
    if (n == 0)
        return;
    std::vector<uint8_t> buf(n * 16);
    if (!ReadAt(Idx1.pos + 8, buf.data(), buf.size()))
        return;
    // Offsets count from the 'movi' fourcc in most files, from the file's start in some:
    // the first sample entry whose header matches decides.
    uint64_t base = moviFourCC_;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t *e = &buf[i * 16];
        const uint32_t id = Le32(e);
        if (StreamOfChunk(id) < 0)
            continue;
        uint8_t h[4];
        const uint64_t off = Le32(e + 8);
        if (ReadAt(moviFourCC_ + off, h, 4) && Le32(h) == id)
            base = moviFourCC_;
        else if (ReadAt(off, h, 4) && Le32(h) == id)
            base = 0;
        break;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t *e = &buf[i * 16];
        const int stream = StreamOfChunk(Le32(e));
        if (stream < 0)
            continue;
        // An entry of a stream the file does not have still stands for a chunk of the lists.
        Out.push_back(
            {base + Le32(e + 8) + 8, Le32(e + 12), Le32(e), stream, (Le32(e + 4) & 0x10) != 0});
    }
}

// The index a file carries is trusted only as far as it agrees with the sample lists: its
// entries, in file order, must lie inside the 'movi' lists and follow one another chunk after
// chunk, with nothing but non-sample chunks (index chunks, padding) between them; a sample of
// them must find the stream's chunk of that size where they point. Where it stops agreeing
// (damaged offsets or sizes, a missing entry, the unindexed tail of a file whose writer died),
// the lists are walked from there on. So the result always equals a walk of the lists, while
// a sound index costs reads only at the few chunks it does not cover.
void AviFile::BuildIndex(std::vector<Candidate> &Cand)
{
    // Entries of streams the file lacks name chunks that the walk passes over anyway.
    std::erase_if(Cand, [&](const Candidate &c) {
        return c.stream < 0 || size_t(c.stream) >= streams_.size();
    });
    // Each stream's chunks carry one id, so that a damaged id (a frame filed under another
    // stream) is seen both in the index and in the lists.
    std::vector<uint32_t> ids(streams_.size(), 0);
    std::vector<bool> dv(streams_.size());
    for (size_t i = 0; i < streams_.size(); ++i)
        dv[i] = IsDvStream(streams_[i]);
    bool usable = true;
    {
        std::vector<uint64_t> last(streams_.size(), 0);
        for (const Candidate &c : Cand) {
            const size_t s = size_t(c.stream);
            if (c.offset < 8 || c.offset <= last[s])
                usable = false; // out of order: it would renumber the frames
            if (StreamOfChunk(c.id) != c.stream || (ids[s] != 0 && ids[s] != c.id) ||
                !FitsStream(streams_[s], c.id) || (dv[s] && !IsDvFrameSize(c.size)))
                usable = false;
            last[s] = c.offset;
            ids[s] = c.id;
        }
    }
    if (usable) {
        std::stable_sort(Cand.begin(), Cand.end(), [](const Candidate &a, const Candidate &b) {
            return a.offset < b.offset;
        });
        // Spot checks: the first entries, the last one in the file, and some in between.
        const size_t n = Cand.size();
        const size_t step = std::max<size_t>(1, n / kSpotChecks);
        for (size_t i = 0; i < n && usable; i += (i < 4 ? 1 : step)) {
            for (size_t k : {i, n - 1 - std::min(i, n - 1)}) {
                const Candidate &c = Cand[k];
                uint8_t h[8];
                if (c.offset + c.size > fileSize_ || !ReadAt(c.offset - 8, h, 8))
                    continue; // beyond a cut: the walk below ends there
                if (Le32(h) != c.id || Le32(h + 4) != c.size)
                    usable = false;
            }
        }
    }
    if (!usable) {
        Cand.clear();
        std::fill(ids.begin(), ids.end(), 0);
    }

    size_t next = 0; // the next index entry in file order
    bool walking = Cand.empty();
    size_t others = 0;
    for (size_t r = 0; r < movi_.size(); ++r) {
        uint64_t pos = movi_[r].first;
        const uint64_t end = movi_[r].second;
        while (pos + 8 <= end) {
            if (!walking) {
                if (next < Cand.size() && Cand[next].offset - 8 == pos) {
                    const Candidate &c = Cand[next];
                    if (c.offset > end || c.size > end - c.offset) {
                        walking = true; // beyond a cut, or a size the list cannot hold
                        continue;
                    }
                    AddEntry(c.stream, c.offset, c.size, c.key);
                    ++next;
                    pos = c.offset + c.size + (c.size & 1);
                    continue;
                }
                if (next < Cand.size() && Cand[next].offset - 8 < pos) {
                    walking = true; // it points into what lies behind us
                    continue;
                }
            }
            // A chunk the index does not name (or no index at all): read its header.
            Chunk c;
            if (!ReadChunkHeader(pos, end, c, nullptr))
                return; // damaged or cut: what lies beyond cannot be numbered
            const uint64_t after = pos + 8 + uint64_t(c.size) + (c.size & 1);
            const int stream = StreamOfChunk(c.id);
            if (c.id == FourCC("LIST")) {
                uint32_t listType = 0;
                if (!ReadChunkHeader(pos, end, c, &listType))
                    return;
                // The chunks of a 'rec ' list follow one another like those of 'movi'.
                pos = listType == FourCC("rec ") ? pos + 12 : after;
            } else if (c.id == FourCC("RIFF")) {
                return;
            } else if (stream >= 0) {
                if (size_t(stream) >= streams_.size() || pos + 8 + uint64_t(c.size) > end)
                    return; // a stream the header does not list (damage), or a chunk cut short
                uint32_t &id = ids[size_t(stream)];
                if ((id != 0 && id != c.id) || !FitsStream(streams_[size_t(stream)], c.id) ||
                    (dv[size_t(stream)] && !IsDvFrameSize(c.size)))
                    return; // a damaged id or size: what follows cannot be numbered
                id = c.id;
                walking = true;
                AddEntry(stream, pos + 8, c.size, true);
                pos = after;
            } else {
                // Index chunks and padding are passed over; any other id is damage, and
                // skipping it would renumber frames.
                const bool index = (c.id & 0xFFFF) == (FourCC("ix00") & 0xFFFF);
                if ((!index && c.id != FourCC("JUNK")) || ++others > kMaxOtherChunks)
                    return;
                pos = after;
            }
        }
        // Indexed chunks the list's end cut off (its size damaged, or the file cut) cannot be
        // passed over for the next list's: that would renumber every frame after them.
        const uint64_t nextList = r + 1 < movi_.size() ? movi_[r + 1].first : UINT64_MAX;
        if (!walking && next < Cand.size() && Cand[next].offset < nextList)
            return;
    }
}

int AviFile::FindStream(uint32_t FccType, int Nth) const
{
    for (size_t i = 0; i < streams_.size(); ++i)
        if (streams_[i].fccType == FccType && Nth-- == 0)
            return int(i);
    return -1;
}

bool AviFile::ReadData(uint32_t ChunkId, std::vector<uint8_t> &Out, size_t MaxSize)
{
    for (const Chunk &c : extra_) {
        if (c.id != ChunkId)
            continue;
        const size_t n = std::min<size_t>(c.size, MaxSize);
        Out.resize(n);
        return n == 0 || ReadAt(c.pos + 8, Out.data(), n);
    }
    return false;
}

int64_t AviFile::ReadFirstSample(int Stream, uint8_t *Buf, size_t Capacity)
{
    if (Stream < 0 || size_t(Stream) >= streams_.size())
        return -1;
    if (!streams_[size_t(Stream)].index.empty())
        return ReadSample(Stream, 0, Buf, Capacity);
    int chunks = 0;
    for (const auto &[begin, end] : movi_) {
        uint64_t pos = begin;
        while (pos + 8 <= end && ++chunks <= kMaxFirstSampleChunks) {
            Chunk c;
            if (!ReadChunkHeader(pos, end, c, nullptr))
                return -1;
            const uint64_t after = pos + 8 + uint64_t(c.size) + (c.size & 1);
            if (c.id == FourCC("LIST")) {
                uint32_t listType = 0;
                if (!ReadChunkHeader(pos, end, c, &listType))
                    return -1;
                pos = listType == FourCC("rec ") ? pos + 12 : after;
                continue;
            }
            const int stream = StreamOfChunk(c.id);
            if (stream == Stream) {
                // As the index would have it: a chunk that is cut short or whose letters do not
                // fit its stream is no sample.
                if (pos + 8 + uint64_t(c.size) > end ||
                    !FitsStream(streams_[size_t(Stream)], c.id) || c.size > Capacity)
                    return -1;
                if (c.size && !ReadAt(pos + 8, Buf, c.size))
                    return -1;
                return int64_t(c.size);
            }
            pos = after;
        }
    }
    return -1;
}

int64_t AviFile::ReadSample(int Stream, size_t N, uint8_t *Buf, size_t Capacity)
{
    if (Stream < 0 || size_t(Stream) >= streams_.size())
        return -1;
    const auto &index = streams_[size_t(Stream)].index;
    if (N >= index.size())
        return -1;
    const AviIndexEntry &e = index[N];
    if (e.size > Capacity)
        return -1;
    if (e.size && !ReadAt(e.offset, Buf, e.size))
        return -1;
    return int64_t(e.size);
}

} // namespace orvane::media
