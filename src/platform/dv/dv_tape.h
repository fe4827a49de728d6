// A tape a virtual deck plays: frames by their number on the tape. The built-in test tape and a
// raw DV file are the two kinds; the transport moves over either the same way.
#pragma once

#include "platform/dv/dv_frame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::dv {

class DVTape {
public:
    virtual ~DVTape() = default;
    // Frames on the tape now (0 when it cannot be read).
    virtual uint64_t Frames() = 0;
    // Frame Index (0-based) into Data; false, with the reason in Error, past the end of the
    // tape or when the tape cannot be read there.
    virtual bool Frame(uint64_t Index, std::vector<uint8_t> &Data, DVFrameInfo &Info,
                       std::string &Error) = 0;
};

} // namespace orvane::dv
