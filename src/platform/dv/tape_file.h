// A raw DV file as a virtual deck's tape: frame n starts at n times the size of the file's
// first frame. The file is the user's (named by the deck's file) and may be missing, cut short
// or replaced while the deck runs, so every read is checked and a file that cannot be read is
// tried again at the next read.
#pragma once

#include "platform/dv/dv_tape.h"

#include <mutex>

namespace orvane::dv {

// Opens a tape file for reading when it is a regular file: a FIFO or a device would make the
// open, or every read, wait for good. The descriptor reads blocking; -1 with Error ("tape file
// PATH: reason") otherwise.
int OpenTapeFile(const std::string &Path, std::string &Error);

class TapeFile : public DVTape {
public:
    explicit TapeFile(std::string Path);
    ~TapeFile() override;
    TapeFile(const TapeFile &) = delete;
    TapeFile &operator=(const TapeFile &) = delete;

    uint64_t Frames() override;
    bool Frame(uint64_t Index, std::vector<uint8_t> &Data, DVFrameInfo &Info,
               std::string &Error) override;

private:
    bool Open(std::string &Error);

    const std::string path_;
    std::mutex m_;
    int fd_ = -1;
    size_t frameSize_ = 0;
};

} // namespace orvane::dv
