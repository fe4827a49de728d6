// Reads exactly Size bytes at Offset, going on after short reads and interrupted calls; false
// at the end of the file or on an error (errno tells which). Never moves the file offset, so
// threads may share the descriptor.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace orvane::files {

inline bool ReadFullyAt(int Fd, uint8_t *Data, size_t Size, uint64_t Offset)
{
    while (Size > 0) {
        const ssize_t n = ::pread(Fd, Data, Size, off_t(Offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        Data += n;
        Size -= size_t(n);
        Offset += uint64_t(n);
    }
    return true;
}

} // namespace orvane::files
