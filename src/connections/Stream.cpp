/*
 * Byte streams over a string or a file descriptor. TStream derives Size and WriteBuffer from the
 * virtual Read, Write and Seek. TStringStream keeps its bytes in a string, and its position may
 * lie past the end. TFileStream owns a descriptor that OpenRead opens only for regular files, and
 * it closes that descriptor on destruction. A file read error throws, while writes return a short
 * count that WriteBuffer turns into an exception.
 */
#include "connections/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

int64_t TStream::Size()
{
    // The current position is saved and restored around the seek to the end, so asking for the
    // size does not move the stream.
    const int64_t pos = Position();
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    SetPosition(pos);
    return size;
}

void TStream::WriteBuffer(const void *Buffer, size_t Count)
{
    // A zero count never calls Write; any short write throws.
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError("Stream write error");
}

size_t TStringStream::Read(void *Buffer, size_t Count)
{
    // At or past the end there is nothing to read, so the result is 0.
    if (FPos >= FData.size())
        return 0;
    const size_t n = std::min(Count, FData.size() - FPos);
    std::memcpy(Buffer, FData.data() + FPos, n);
    FPos += n;
    return n;
}

size_t TStringStream::Write(const void *Buffer, size_t Count)
{
    // Seek may leave the position past the end; the gap is filled with NUL bytes, so with size 3
    // and position 5, bytes 3 and 4 become zero.
    if (FPos > FData.size())
        FData.resize(FPos, '\0');
    // Existing bytes under the write are overwritten and the rest appended: with size 10, position
    // 8 and Count 5, two bytes are replaced and the size becomes 13.
    const size_t overlap = std::min(Count, FData.size() - FPos);
    FData.replace(FPos, overlap, static_cast<const char *>(Buffer), Count);
    FPos += Count;
    return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int64_t base = 0;
    if (Origin == TSeekOrigin::soCurrent)
        base = int64_t(FPos);
    else if (Origin == TSeekOrigin::soEnd)
        base = int64_t(FData.size());
    int64_t pos = base + Offset;
    // A negative result clamps to 0, while a position past the end is kept.
    FPos = size_t(pos < 0 ? 0 : pos);
    return int64_t(FPos);
}

TFileStream TFileStream::OpenRead(const std::string &FileName)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; regular files ignore it.
    int fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    // Directories, FIFOs and devices are refused like a failed open, and the descriptor is closed
    // first.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        throw EFOpenError("Cannot open file " + FileName);
    return TFileStream(fd);
}

TFileStream::~TFileStream()
{
    Close();
}

bool TFileStream::Close()
{
    // Closing twice is harmless; the destructor relies on this and ignores the result.
    if (FFd < 0)
        return true;
    const bool ok = ::close(FFd) == 0;
    FFd = -1;
    return ok;
}

size_t TFileStream::Read(void *Buffer, size_t Count)
{
    size_t done = 0;
    // Interrupted reads are retried, so the count comes back short only at end of file.
    while (done < Count) {
        ssize_t n = ::read(FFd, static_cast<char *>(Buffer) + done, Count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError("Stream read error");
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

size_t TFileStream::Write(const void *Buffer, size_t Count)
{
    size_t done = 0;
    while (done < Count) {
        ssize_t n = ::write(FFd, static_cast<const char *>(Buffer) + done, Count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // An error or a zero-byte write ends the loop with a short count rather than throwing.
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                 : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                    : SEEK_END;
    off_t pos = ::lseek(FFd, off_t(Offset), whence);
    // A backward relative seek that fails, such as Seek(-100, soEnd) on a 40-byte file, lands at
    // the start instead.
    if (pos < 0 && Offset < 0 && whence != SEEK_SET)
        pos = ::lseek(FFd, 0, SEEK_SET);
    return pos < 0 ? 0 : int64_t(pos);
}

} // namespace orvane
