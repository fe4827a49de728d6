// The terminal's output sending to a FireWire device over a fake bus whose progress the test
// holds: a frame that comes while the bus is mid-frame goes out at the next frame boundary
// (the stream's slot), a newer frame that comes before the slot takes the older one's place,
// frames keep their order, and a frame kept to repeat is sent again once per slot, not as
// fast as the worker can loop.
#include "engine/unOrvane_Terminal_Out.h"
#include "platform/dv/dv_device_filter.h"
#include "platform/dv/fake_firewire_bus.h"
#include "platform/dv/firewire_catalog.h"
#include "platform/graph/filter_graph.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using dv::DVStandard;

constexpr size_t kPacket = 480;
constexpr size_t kPerFrame = 300; // packets of a PAL frame

bool WaitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout = 10s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A whole PAL frame, told apart from the others by Fill.
std::vector<uint8_t> Frame(uint8_t Fill)
{
    return dv::MakeSkeletonDVFrame(DVStandard::PAL, Fill);
}

class FireWireOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus_->packetBudget = 0; // the bus is held until the test lets it go on
        {
            std::lock_guard<std::mutex> l(bus_->m);
            bus_->nodes.push_back({dv::fw::FwNode{0, 2, 7, "Deck"}, false, true});
        }
        catalog_.Rescan();
        catalog_.Flush();
        auto devices = catalog_.Devices();
        ASSERT_EQ(devices.size(), 1u);
        device_ = std::dynamic_pointer_cast<dv::DVDeviceFilter>(devices[0]->CreateFilter());
        ASSERT_TRUE(device_);

        AllocatorProperties req{1, 144000, 1, 0}, actual;
        ASSERT_EQ(queue_.SetProperties(req, actual), S_OK);
        HRESULT hr = E_FAIL;
        out_ = TTermOut::Create(&queue_, stdPAL, &hr);
        ASSERT_EQ(hr, S_OK);
        graph_.AddFilter(out_, "DV Terminal Output");
        graph_.AddFilter(device_, "DV Out");
        ASSERT_EQ(graph_.Connect(out_->Pin(), device_->InputPin()), S_OK);

        ASSERT_EQ(frames_->SetProperties(req = {4, 144000, 1, 0}, actual), S_OK);
        ASSERT_EQ(frames_->Commit(), S_OK);
    }
    void TearDown() override
    {
        queue_.Stop(); // releases the worker's wait before the graph stops
        graph_.Clear();
    }
    void Start()
    {
        queue_.Start();
        ASSERT_EQ(graph_.Run(), S_OK);
    }
    // As the terminal's reading side does: handed over to an idle output when the device takes
    // it at once, else queued. True when it was handed over.
    bool Ask(const std::vector<uint8_t> &Data)
    {
        SamplePtr s;
        EXPECT_EQ(frames_->GetBuffer(s, nullptr, nullptr, 0), S_OK);
        std::memcpy(s->GetPointer(), Data.data(), Data.size());
        s->SetActualDataLength(long(Data.size()));
        s->SetSyncPoint(true);
        if (queue_.HandOver(s))
            return true;
        EXPECT_EQ(queue_.AddSample(s), S_OK);
        return false;
    }
    void LetBusSend(long Packets)
    {
        std::lock_guard<std::mutex> l(bus_->m);
        bus_->packetBudget = Packets;
    }
    size_t Sent()
    {
        std::lock_guard<std::mutex> l(bus_->m);
        return bus_->packets.size();
    }
    // The frame (its fill) the bus sent in each whole frame slot; 0 for a slot that is no
    // one frame of Fills whole.
    std::vector<uint8_t> SlotsSent(std::initializer_list<uint8_t> Fills)
    {
        std::lock_guard<std::mutex> l(bus_->m);
        std::vector<uint8_t> out;
        for (size_t slot = 0; (slot + 1) * kPerFrame <= bus_->packets.size(); ++slot) {
            uint8_t found = 0;
            for (uint8_t fill : Fills) {
                const auto frame = Frame(fill);
                bool whole = true;
                for (size_t k = 0; k < kPerFrame && whole; ++k)
                    whole = std::equal(frame.begin() + long(k * kPacket),
                                       frame.begin() + long((k + 1) * kPacket),
                                       bus_->packets[slot * kPerFrame + k].begin());
                if (whole)
                    found = fill;
            }
            out.push_back(found);
        }
        return out;
    }

    std::shared_ptr<dv::fw::test::FakeBus> bus_ = std::make_shared<dv::fw::test::FakeBus>();
    dv::fw::FireWireCatalog catalog_{bus_};
    std::shared_ptr<dv::DVDeviceFilter> device_;
    TOrvaneBuffer queue_;
    std::shared_ptr<TTermOut> out_;
    FilterGraph graph_;
    std::shared_ptr<MemAllocator> frames_ = MemAllocator::Create();
};

// Both ways a frame reaches the device: handed over on the asking thread (no repeat) and
// taken by the worker (repeat-last, which hands nothing over).
TEST_F(FireWireOut, AFrameAskedMidFrameGoesOutAtTheNextSlotAndANewerOneTakesItsPlace)
{
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "repeat-last" : "no repeat");
        queue_.FRepeatLast = repeat;
        {
            std::lock_guard<std::mutex> l(bus_->m);
            bus_->packets.clear();
        }
        const uint64_t before = device_->FramesShown();
        Start();
        ASSERT_TRUE(WaitUntil([&] { return queue_.Takers() == 1; })); // the output idles
        Ask(Frame(0xA1));
        ASSERT_TRUE(WaitUntil([&] { return device_->FramesShown() == before + 1; }));
        LetBusSend(kPerFrame / 2); // the bus is now mid-frame in 0xA1
        ASSERT_TRUE(WaitUntil([&] { return Sent() == kPerFrame / 2; }));

        // The kept frame goes again once the bus took it, and then waits for the held slot.
        if (repeat)
            ASSERT_TRUE(WaitUntil([&] { return device_->FramesShown() == before + 2; }));
        // Asked while the bus is held mid-frame, so both come before the next slot.
        const uint64_t shown = device_->FramesShown();
        // Without repeat the idle output hands each new frame over at once: the device takes
        // it in place of the one waiting for the slot, instead of holding it to a pace of its
        // own. Repeat-last hands nothing over; the worker takes each.
        EXPECT_EQ(Ask(Frame(0xB2)), !repeat);
        ASSERT_TRUE(WaitUntil([&] { return device_->FramesShown() > shown; }));
        EXPECT_EQ(Ask(Frame(0xC3)), !repeat);
        // Handed over to the device with the bus still held: nothing waits for the slot.
        ASSERT_TRUE(WaitUntil([&] { return device_->FramesShown() > shown + 1; }));
        LetBusSend(-1);
        ASSERT_TRUE(WaitUntil([&] { return Sent() >= 4 * kPerFrame; }));
        queue_.Stop(); // the worker's wait ends with the queue
        ASSERT_EQ(graph_.Stop(), S_OK);

        auto slots = SlotsSent({0xA1, 0xB2, 0xC3});
        ASSERT_GE(slots.size(), 4u);
        EXPECT_EQ(slots[0], 0xA1);
        EXPECT_EQ(slots[1], 0xC3) << "the newest frame goes out at the next slot";
        for (size_t i = 2; i < slots.size(); ++i)
            EXPECT_EQ(slots[i], 0xC3) << "the last frame stays; the older 0xB2 never goes out";
        LetBusSend(0);
    }
}

// With repeat-last the worker sends the kept frame again only when the bus took the last one:
// never more often than the stream's frame slots, however long the bus runs; a new frame still
// goes out at once.
TEST_F(FireWireOut, AKeptFrameIsSentAgainOncePerSlot)
{
    queue_.FRepeatLast = true;
    Start();
    Ask(Frame(0x11));
    ASSERT_TRUE(WaitUntil([&] { return device_->FramesShown() == 1; }));
    // The bus has not begun the frame yet: it is not sent again meanwhile, whatever time passes.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(device_->FramesShown(), 1u);
    LetBusSend(-1);
    ASSERT_TRUE(WaitUntil([&] { return Sent() >= 20 * kPerFrame; }));
    Ask(Frame(0x22));
    const size_t asked = Sent();
    ASSERT_TRUE(WaitUntil([&] { return Sent() >= asked + 10 * kPerFrame; }));
    queue_.Stop();
    ASSERT_EQ(graph_.Stop(), S_OK);
    const size_t slotsBegun = (Sent() + kPerFrame - 1) / kPerFrame;
    // Each handing over waits for the slot that takes the one before, and 0x22 came once.
    EXPECT_LE(device_->FramesShown(), slotsBegun + 2);
    EXPECT_GE(device_->FramesShown(), 2u);

    const auto slots = SlotsSent({0x11, 0x22});
    const auto firstNew = std::find(slots.begin(), slots.end(), 0x22);
    ASSERT_NE(firstNew, slots.end());
    EXPECT_TRUE(std::all_of(slots.begin(), firstNew, [](uint8_t f) { return f == 0x11; }));
    EXPECT_TRUE(std::all_of(firstNew, slots.end(), [](uint8_t f) { return f == 0x22; }))
        << "no older frame after the newer one";
}

} // namespace
} // namespace orvane
