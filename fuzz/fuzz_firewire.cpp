// What a FireWire device answers comes from outside: its configuration ROM (the label), its
// AV/C replies (the subunits, the transport state) and the frames it sends. Over the fake bus,
// whatever those are, the catalog lists exactly the nodes with a tape or camera subunit under
// their GUID's path, a transport command goes out unless Play meets a deck already playing, and a
// capture delivers exactly the complete whole frames, as sent, then ends as the bus does.
//
// Input: flags (bit 0 camera, bit 1 tape, bit 2 a second node, bits 3-4 the end of the capture:
// interrupted, stream failure, bus reset), the transport state (2 bytes), a mode byte, the GUID
// (8 bytes), the label's length and bytes, then up to four frame records (a byte: bit 0 PAL,
// bit 1 complete, bits 2-7 when not 0 cut the frame to that many kilobytes), whose frames are
// frame skeletons with the rest of the input written over them past their first header block.
#include "platform/dv/firewire_catalog.h"

#include "platform/dv/fake_firewire_bus.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace orvane;
using namespace orvane::dv;
using namespace orvane::dv::fw;

namespace {

constexpr long kModes[] = {ED_MODE_PLAY,
                           ED_MODE_STOP,
                           ED_MODE_FREEZE,
                           ED_MODE_FF,
                           ED_MODE_REW,
                           ED_MODE_RECORD,
                           ED_MODE_RECORD_FREEZE,
                           ED_MODE_STEP_FWD,
                           ED_MODE_STEP_REV,
                           0,
                           -1,
                           ED_MODE_PLAY + 1000};

const std::vector<uint8_t> &Skeleton(DVStandard Standard)
{
    static const std::vector<uint8_t> pal = MakeSkeletonDVFrame(DVStandard::PAL),
                                      ntsc = MakeSkeletonDVFrame(DVStandard::NTSC);
    return Standard == DVStandard::PAL ? pal : ntsc;
}

struct Reader {
    const uint8_t *p;
    size_t n;
    uint8_t Byte() { return n ? (--n, *p++) : 0; }
};

// Waits for Done, which the stream's thread brings about; a bus that never gets there fails.
template <class F> void WaitFor(test::FakeBus &Bus, F Done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            std::lock_guard<std::mutex> l(Bus.m);
            if (Done())
                return;
        }
        if (std::chrono::steady_clock::now() > until)
            std::abort();
        std::this_thread::yield();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    const uint8_t flags = in.Byte();
    auto bus = std::make_shared<test::FakeBus>();
    bus->iterateSleepMs = 0;
    bus->transportState = uint32_t(in.Byte()) << 8 | in.Byte();
    const long mode = kModes[in.Byte() % std::size(kModes)];
    test::FakeBus::Node node;
    for (int i = 0; i < 8; ++i)
        node.node.guid = node.node.guid << 8 | in.Byte();
    node.node.node = 2;
    const size_t labelSize = std::min<size_t>(in.Byte(), in.n);
    node.node.label.assign(reinterpret_cast<const char *>(in.p), labelSize);
    in.p += labelSize, in.n -= labelSize;
    node.camera = flags & 1;
    node.tape = flags & 2;
    bus->nodes.push_back(node);
    if (flags & 4) { // a second node, same GUID but the last bit: a tuner with no DV subunit
        test::FakeBus::Node other = node;
        other.node.guid ^= 1;
        other.node.node = 3;
        other.camera = other.tape = false;
        bus->nodes.push_back(other);
    }
    std::vector<uint8_t> records;
    for (size_t i = 0; i < 4 && in.n; ++i)
        records.push_back(in.Byte());
    size_t expected = 0;
    std::vector<std::vector<uint8_t>> valid;
    for (uint8_t r : records) {
        std::vector<uint8_t> frame = Skeleton(r & 1 ? DVStandard::PAL : DVStandard::NTSC);
        std::memcpy(frame.data() + kDifBlockSize, in.p,
                    std::min(in.n, frame.size() - kDifBlockSize));
        if (r >> 2)
            frame.resize(std::min(frame.size(), size_t(r >> 2) * 1024));
        const bool complete = r & 2;
        DVFrameInfo info;
        if (complete && CheckDVFrame(frame.data(), frame.size(), &info) == DVFrameError::None) {
            ++expected;
            valid.push_back(frame);
        }
        bus->incoming.emplace_back(std::move(frame), complete);
    }

    FireWireCatalog catalog(bus);
    catalog.Flush();
    const std::vector<DVDevicePtr> devices = catalog.Devices();
    const bool listed = node.camera || node.tape;
    if (devices.size() != (listed ? 1u : 0u))
        std::abort();
    if (!listed)
        return 0;
    const DVDevicePtr &device = devices[0];
    if (device->FriendlyName().empty() ||
        device->DevicePath() != FireWireDevicePath(node.node.guid) ||
        device->DeviceType() != DeviceTypeFromSubunits(node.camera, node.tape) ||
        (device->Transport() != nullptr) != node.tape)
        std::abort();

    if (IAMExtTransport *transport = device->Transport()) {
        uint32_t command = 0;
        const bool known = AvcCommandForMode(mode, command);
        if (transport->put_Mode(mode) != (known ? S_OK : E_INVALIDARG))
            std::abort();
        catalog.Flush();
        const bool playing = bus->transportState == (uint32_t(kOpPlay) << 8 | kPlayForward);
        const size_t sent = known && !(mode == ED_MODE_PLAY && playing) ? 1 : 0;
        if (bus->commands.size() != sent || (sent && bus->commands[0] != command))
            std::abort();
    }

    std::unique_ptr<IDVCaptureStream> capture = device->OpenCapture();
    if (!capture || capture->Start() != S_OK)
        std::abort();
    for (size_t i = 0; i < expected; ++i) {
        CapturedFrame frame;
        if (capture->Next(frame) != S_OK || frame.data != valid[i])
            std::abort();
    }
    const int end = (flags >> 3) % 3;
    HRESULT last = S_FALSE;
    if (end == 1) {
        std::lock_guard<std::mutex> l(bus->m);
        bus->streamsFail = true;
        last = VFW_E_DEVICE_LOST;
    } else if (end == 2) {
        // A fragment the stream counts and drops: once it is taken, the stream runs and knows
        // the generation before the reset.
        size_t reconnects;
        {
            std::lock_guard<std::mutex> l(bus->m);
            reconnects = bus->reconnects.size();
            bus->incoming.emplace_back(std::vector<uint8_t>(1), false);
        }
        WaitFor(*bus, [&] { return bus->incoming.empty(); });
        bus->BusReset(5);
        WaitFor(*bus, [&] { return bus->reconnects.size() > reconnects; });
    }
    if (end != 1)
        capture->Interrupt();
    CapturedFrame frame;
    if (capture->Next(frame) != last)
        std::abort();
    capture.reset();
    return 0;
}
