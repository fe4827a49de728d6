// Tape-transport commands: the table, the device chosen at the moment of each command, the
// status texts, and a FireWire deck's transaction kept off the calling thread.
#include "capture/DVTransport.h"
#include "platform/dv/dv_device_filter.h"
#include "platform/dv/fake_firewire_bus.h"
#include "platform/dv/firewire_catalog.h"
#include "platform/dv/virtual_device.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace orvane {
namespace {

using namespace orvane::dv;

// Builds a deck from the default virtual-deck settings. With transport false, the device exists
// but refuses transport commands, which gives the "Can't send commands" path.
std::shared_ptr<VirtualDevice> Deck(const std::string &id, bool transport = true)
{
    VirtualDeviceConfig c = DefaultVirtualDeck();
    c.transport = transport;
    return VirtualDevice::Create(id, c, "", "");
}

// Stands in for the window. The transport reaches FDVFilter through the choose callback, which
// makes a filter from whatever device is chosen at that moment and returns false when none is. The
// status callback records (kind, text) pairs: kind 2 with empty text clears the line, kind 1 shows
// red text.
struct Window {
    FilterPtr FDVFilter;
    DVDevicePtr chosen; // what the device list has selected; null: nothing
    std::vector<std::pair<int, std::string>> status;
    TDVTransport transport{FDVFilter,
                           [this](FilterPtr &f) {
                               f = chosen ? chosen->CreateFilter() : nullptr;
                               return f != nullptr;
                           },
                           [this](TStatusKind kind, const std::string &text) {
                               status.emplace_back(int(kind), text);
                           }};
};

TEST(DVTransport, TableRowsTagsCodesAndModes)
{
    // The rows whose names do not say their mode, and the ends of the table.
    struct Case {
        int tag;
        const char *button;
        const char *item;
        long mode;
    } cases[] = {
        {1, "buDVPlayFR", "DV_Play_Fastest_Rev", 5031},
        {3, "buDVPause", "DV_Pause", 4298},
        {5, "buDVStepFR", "DV_Play_Slowest_Rev", 5032},
        {7, "buDVStepF", "DV_Step_Fwd", 4304},
        {8, "buDVStepFF", "DV_Play_Slowest_Fwd", 5030},
        {9, "buDVStopFR", "DV_Rew", 4301},
        {11, "buDVStopFF", "DV_FF", 4300},
        {12, "buDVRecPause", "DV_Record_Pause", 4904},
        {13, "buDVRec", "DV_Record", 4302},
    };
    for (const Case &c : cases) {
        const TDVTransportRow *row = FindDVTransportRow(c.tag);
        ASSERT_NE(row, nullptr) << c.tag;
        EXPECT_STREQ(row->Button, c.button);
        EXPECT_STREQ(row->CommandItem, c.item);
        EXPECT_EQ(row->Mode, c.mode);
        EXPECT_EQ(FindDVTransportCommand(100 + c.tag), row);
    }
    // Each command code is 100 plus its tag, so the two lookups agree row by row.
    for (const TDVTransportRow &row : DVTransportTable) {
        EXPECT_EQ(row.CommandCode, 100 + row.Tag);
        EXPECT_TRUE(IsTransportMode(row.Mode)) << row.Tag;
    }
    EXPECT_EQ(FindDVTransportRow(0), nullptr);
    EXPECT_EQ(FindDVTransportRow(14), nullptr);
    EXPECT_EQ(FindDVTransportCommand(100), nullptr);
    EXPECT_EQ(FindDVTransportCommand(114), nullptr);
}

TEST(DVTransport, EveryButtonSendsItsModeAndLeavesTheStatusLineEmpty)
{
    Window w;
    auto deck = Deck("deck");
    w.chosen = deck;
    w.status = {{1, "an earlier red text"}};
    std::vector<long> expected;
    for (const TDVTransportRow &row : DVTransportTable) {
        w.transport.buDVCmdClick(row.Tag);
        expected.push_back(row.Mode);
    }
    // Tag 12's mode (4904) is sent directly, the way a command list would send it, so 4904 is
    // appended to the expected log.
    w.transport.SendDVTransportMode(int32_t(FindDVTransportCommand(112)->Mode)); // a command list
    expected.push_back(4904);
    w.transport.buDVCmdClick(0); // no such button: nothing at all
    EXPECT_EQ(deck->TransportLog(), expected);
    // The entries are the seeded red text, one cleared status per table row (tags 1 to 13), and
    // one for the direct mode call. Tag 0 matches no row and adds nothing.
    ASSERT_EQ(w.status.size(), 1u + 14u);
    for (size_t i = 1; i < w.status.size(); ++i)
        EXPECT_EQ(w.status[i], std::make_pair(2, std::string())) << i;
    // The reference stays in the window's field after the command.
    ASSERT_NE(w.FDVFilter, nullptr);
    // The kept reference is the filter made from the chosen deck, not a copy made elsewhere.
    EXPECT_EQ(static_cast<DVDeviceFilter *>(w.FDVFilter.get())->Device(), deck);
}

TEST(DVTransport, NoDeviceOrNoTransportSaysSoInRedAndSendsNothing)
{
    Window w;
    // A stale filter from an earlier device. Each command drops it before asking for a new one, so
    // FDVFilter ends null when nothing is chosen.
    w.FDVFilter = Deck("old")->CreateFilter(); // released by the command
    for (const TDVTransportRow &row : DVTransportTable) {
        w.status.clear();
        w.transport.buDVCmdClick(row.Tag);
        EXPECT_EQ(w.status,
                  (std::vector<std::pair<int, std::string>>{{2, ""}, {1, "No DV Device"}}));
        EXPECT_EQ(w.FDVFilter, nullptr);
    }

    auto mute = Deck("mute", false);
    w.chosen = mute;
    w.status.clear();
    w.transport.SendDVTransportMode(ED_MODE_PLAY);
    EXPECT_EQ(w.status, (std::vector<std::pair<int, std::string>>{
                            {2, ""}, {1, "Can't send commands to this device"}}));
    EXPECT_TRUE(mute->TransportLog().empty());
}

// The device is read at each click: tag 2 goes to a, while tags 10 and 3 go to b, giving PLAY,
// then STOP and FREEZE.
TEST(DVTransport, EachCommandGoesToTheDeviceSelectedThenAlsoWhileItCaptures)
{
    Window w;
    auto a = Deck("a"), b = Deck("b");
    w.chosen = a;
    w.transport.buDVCmdClick(2);
    w.chosen = b;
    w.transport.buDVCmdClick(10);
    // A device busy with a capture still takes transport commands.
    FilterPtr capturing = b->CreateFilter();
    // b is held by a capture filter, yet the FREEZE still reaches its transport log.
    ASSERT_TRUE(b->ClaimCapture(capturing.get()));
    w.transport.buDVCmdClick(3);
    b->Release(capturing.get());
    EXPECT_EQ(a->TransportLog(), (std::vector<long>{ED_MODE_PLAY}));
    EXPECT_EQ(b->TransportLog(), (std::vector<long>{ED_MODE_STOP, ED_MODE_FREEZE}));
}

// A bus whose AV/C transactions block until the test lets them go, as a slow deck's do.
class SlowBus : public fw::test::FakeBus {
public:
    // Records the calling thread and signals entry, then blocks until the test sets open. It
    // unlocks before forwarding, so the base transaction never runs under gate.
    bool AvcControl(const fw::FwNode &N, uint32_t Command) override
    {
        std::unique_lock<std::mutex> l(gate);
        thread = std::this_thread::get_id();
        entered = true;
        cv.notify_all();
        cv.wait(l, [this] { return open; });
        l.unlock();
        return FakeBus::AvcControl(N, Command);
    }
    std::mutex gate;
    std::condition_variable cv;
    bool open = false, entered = false;
    std::thread::id thread;
};

TEST(DVTransport, AFireWireDecksTransactionRunsOffTheCallingThread)
{
    auto bus = std::make_shared<SlowBus>();
    // A single node, so the catalog lists exactly one device.
    bus->nodes.push_back({{0, 1, 0x0800460104a0c1d2ull, "Deck"}, false, true});
    fw::FireWireCatalog catalog(bus);
    catalog.Flush();
    ASSERT_EQ(catalog.Devices().size(), 1u);

    Window w;
    w.chosen = catalog.Devices()[0];
    // Tag 13 is DV_Record. If the transaction ran on this thread, the click would block forever,
    // because open is only set further down.
    w.transport.buDVCmdClick(13); // returns while the deck still thinks
    {
        std::unique_lock<std::mutex> l(bus->gate);
        // The predicate covers a notify that arrives before the wait starts. The 60-second limit
        // turns a hang into a failure.
        ASSERT_TRUE(bus->cv.wait_for(l, std::chrono::seconds(60), [&] { return bus->entered; }));
        // Proves the AV/C transaction ran on a thread other than the caller's.
        EXPECT_NE(bus->thread, std::this_thread::get_id());
        bus->open = true;
        bus->cv.notify_all();
    }
    // The second Flush comes before commands are read, so the released transaction has been
    // recorded.
    catalog.Flush();
    std::lock_guard<std::mutex> l(bus->m);
    uint32_t record;
    ASSERT_TRUE(fw::AvcCommandForMode(ED_MODE_RECORD, record));
    // Exactly one AV/C command was sent: the one for ED_MODE_RECORD.
    EXPECT_EQ(bus->commands, (std::vector<uint32_t>{record}));
}

} // namespace
} // namespace orvane
