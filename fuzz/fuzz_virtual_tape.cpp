// A virtual deck's tape is a raw DV file that any program may have written, named by the deck's
// file. Whatever the tape holds (cut frames, systems that change from frame to frame, a header
// that promises another system than the frame it starts), a capture from it gives whole frames of
// the system each announces, at increasing times, never more frames than the tape holds, and
// ends.
//
// Input: the deck's file text up to the first NUL (the default deck when it is refused), then a
// flags byte (simulated drop, stall and unplug), then the tape: with flag 0x80 the bytes as they
// are; else frame records of two bytes (bit 0 of the first: PAL; the second, when not 0, cuts the
// frame to that many kilobytes), whose frames are frame skeletons with the rest of the input
// written over them past their first header block.
#include "platform/dv/virtual_capture.h"
#include "platform/dv/virtual_device_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace orvane;
using namespace orvane::dv;

namespace {

const std::vector<uint8_t> &Skeleton(DVStandard Standard)
{
    static const std::vector<uint8_t> pal = MakeSkeletonDVFrame(DVStandard::PAL),
                                      ntsc = MakeSkeletonDVFrame(DVStandard::NTSC);
    return Standard == DVStandard::PAL ? pal : ntsc;
}

// The tape described by the frame records, in a buffer kept across inputs.
const std::vector<uint8_t> &BuildTape(const uint8_t *Data, size_t Size)
{
    static std::vector<uint8_t> tape;
    tape.clear();
    const size_t records = std::min<size_t>(Size / 2, 4);
    const uint8_t *body = Data + 2 * records;
    const size_t bodySize = Size - 2 * records;
    for (size_t r = 0; r < records; ++r) {
        const std::vector<uint8_t> &frame =
            Skeleton(Data[2 * r] & 1 ? DVStandard::PAL : DVStandard::NTSC);
        const size_t at = tape.size();
        tape.insert(tape.end(), frame.begin(), frame.end());
        const size_t over = std::min(bodySize, frame.size() - kDifBlockSize);
        std::memcpy(tape.data() + at + kDifBlockSize, body, over);
        if (Data[2 * r + 1] != 0)
            tape.resize(at + std::min(frame.size(), size_t(Data[2 * r + 1]) * 1024));
    }
    return tape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    if (!nul || nul + 1 >= data + size)
        return 0;
    VirtualDeviceConfig config;
    std::string error;
    const std::string_view text(reinterpret_cast<const char *>(data), size_t(nul - data));
    if (!ParseVirtualDeviceConfig(text, config, error) || config.disabled)
        config = DefaultVirtualDeck();
    const uint8_t flags = nul[1];
    const uint8_t *rest = nul + 2;
    const size_t restSize = size_t(data + size - rest);
    std::vector<uint8_t> raw;
    const std::vector<uint8_t> &tape =
        flags & 0x80 ? (raw.assign(rest, rest + restSize), raw) : BuildTape(rest, restSize);

    // One memory file for every input, rewritten in place.
    static const int fd = ::memfd_create("tape", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::pwrite(fd, tape.data(), tape.size(), 0) != ssize_t(tape.size()) ||
        ::ftruncate(fd, off_t(tape.size())) != 0)
        return 0;

    auto device = VirtualDevice::Create("fuzz", config, path, "");
    CaptureSimulation sim;
    sim.realTime = false;
    if (flags & 1)
        sim.dropFrames.insert(1);
    if (flags & 2) {
        sim.stallAtFrame = 1;
        sim.stall = std::chrono::milliseconds(flags & 0x70);
    }
    if (flags & 4)
        sim.unplugAtFrame = 2;
    device->SetCaptureSimulation(sim);
    std::unique_ptr<IDVCaptureStream> stream = device->OpenCapture();
    if (!stream) {
        if (device->LastError().empty())
            std::abort(); // a refused tape says why
        return 0;
    }
    if (stream->Start() != S_OK)
        std::abort();
    const size_t most = tape.size() / kNtscFrameSize;
    size_t frames = 0;
    int64_t last = -1;
    for (;;) {
        CapturedFrame frame;
        const HRESULT hr = stream->Next(frame);
        if (hr != S_OK)
            break;
        DVFrameInfo info;
        if (++frames > most ||
            CheckDVFrame(frame.data.data(), frame.data.size(), &info) != DVFrameError::None ||
            frame.start <= last || frame.stop <= frame.start)
            std::abort();
        last = frame.start;
    }
    return 0;
}
