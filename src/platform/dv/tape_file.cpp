/*
 * Opens a raw DV file as a tape, lazily and under a mutex. Frame n is read at n times the first
 * frame's size, and each read frame is checked.
 */
#include "platform/dv/tape_file.h"

#include "platform/files/read_at.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::dv {

int OpenTapeFile(const std::string &Path, std::string &Error)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting. It is cleared again once the file is known
    // to be regular.
    int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        // A descriptor that is not a regular file, or that cannot be stat'ed, is reported as
        // EACCES in Error.
        errno = EACCES;
    }
    if (fd < 0) {
        Error = "tape file " + Path + ": " + std::strerror(errno);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

TapeFile::TapeFile(std::string Path) : path_(std::move(Path)) {}

TapeFile::~TapeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TapeFile::Open(std::string &Error)
{
    // While the file cannot be opened, fd_ stays -1, so every Frames or Frame call tries the open
    // again.
    if (fd_ >= 0)
        return true;
    const int fd = OpenTapeFile(path_, Error);
    if (fd < 0)
        return false;
    uint8_t header[kDifBlockSize];
    DVFrameInfo probe;
    // Only the header block is read: Incomplete still tells the system.
    const DVFrameError e = files::ReadFullyAt(fd, header, sizeof header, 0)
                               ? ParseDVFrame(header, sizeof header, &probe)
                               : DVFrameError::TooShort;
    if (e != DVFrameError::Incomplete && e != DVFrameError::None) {
        ::close(fd);
        Error = "tape file " + path_ + " holds no raw DV frame";
        return false;
    }
    fd_ = fd;
    // The frame size comes from the standard in the first header. Every frame offset is based on
    // it.
    frameSize_ = FrameSize(HeaderStandard(header));
    return true;
}

uint64_t TapeFile::Frames()
{
    std::lock_guard<std::mutex> l(m_);
    std::string error;
    struct stat st {};
    if (!Open(error) || ::fstat(fd_, &st) != 0)
        return 0;
    // A partial frame at the end of the file is not counted. The result is 0 when the file cannot
    // be opened.
    return uint64_t(st.st_size) / frameSize_;
}

bool TapeFile::Frame(uint64_t Index, std::vector<uint8_t> &Data, DVFrameInfo &Info,
                     std::string &Error)
{
    std::lock_guard<std::mutex> l(m_);
    if (!Open(Error))
        return false;
    Data.resize(frameSize_);
    // A frame index past the end, or a file that was cut short, fails this read.
    if (!files::ReadFullyAt(fd_, Data.data(), frameSize_, Index * frameSize_)) {
        Error = "end of the tape in " + path_;
        return false;
    }
    if (CheckDVFrame(Data.data(), Data.size(), &Info) != DVFrameError::None) {
        Error = "tape file " + path_ + ": frame " + std::to_string(Index) + " is damaged";
        return false;
    }
    return true;
}

} // namespace orvane::dv
