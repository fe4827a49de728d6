// The description of a virtual DV device, as kept in a small text file of the
// virtual-devices folder: one "key=value" a line, "#" starts a comment line.
//
//   name=Edit Suite Deck          shown as the friendly name (required)
//   description=Deck in room 2    the "Description" property
//   mode=VCR                      VCR, Camera, DVHS or empty
//   standard=PAL                  PAL or NTSC: the frames a capture gives
//   tape=tapes/reel1.dv           raw DV the capture plays; relative to the folder
//   dv-input=yes                  takes DV output (yes/no)
//   transport=yes                 has a tape transport (yes/no)
//   disabled=no                   yes: the file removes the device it describes
//
// Files come from the user, so the reader checks everything and says what is wrong.
#pragma once

#include "platform/dv/dv_frame.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::dv {

struct VirtualDeviceConfig {
    std::string name;
    std::string description;
    long deviceType = 0; // ED_DEVTYPE_* or 0
    DVStandard standard = DVStandard::PAL;
    std::string tape; // as written; empty: no tape
    bool dvInput = true;
    bool transport = true;
    bool disabled = false;
    friend bool operator==(const VirtualDeviceConfig &, const VirtualDeviceConfig &) = default;
};

// Largest file the reader takes.
inline constexpr size_t kMaxVirtualDeviceFileSize = 16 * 1024;

// Parses Text. On failure returns false and puts a one-line reason (with the line number)
// into Error.
bool ParseVirtualDeviceConfig(std::string_view Text, VirtualDeviceConfig &Config,
                              std::string &Error);

// Reads and parses the file at Path (a regular file of at most kMaxVirtualDeviceFileSize).
bool ReadVirtualDeviceFile(const std::string &Path, VirtualDeviceConfig &Config,
                           std::string &Error);

// The settings of the device that is there unless a file configures it away.
VirtualDeviceConfig DefaultVirtualDeck();

} // namespace orvane::dv
