// The FireWire backend's logic against a fake bus: paths, device types, the transport mode
// table, frame feeding on frame boundaries, connection restore after bus resets, capture of
// whole frames.
#include "dv_test_util.h"
#include "fake_firewire_bus.h"
#include "platform/dv/firewire_catalog.h"
#include "platform/graph/filter_graph.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace orvane::dv::fw {
namespace {

using namespace std::chrono_literals;
using test::FakeBus;

// Runs the FireWire DV backend against FakeBus, a fake bus whose fields (nodes, commands, packets,
// connects, reconnects, disconnects, opened, incoming and its failure switches) the tests both set
// up and inspect, always under its mutex bus->m. The catalog tests add nodes through
// CatalogFixture, call Rescan after each bus edit and Flush before checking results. The output
// tests drive a FramePusher through a FilterGraph into the device filter and read back the packets
// the bus received. The FrameFeeder, CmpLink, TransmitSession and FireWireCaptureStream tests use
// those pieces directly, without a graph. WaitFor returns whatever WaitUntil returns for the
// predicate, so every polling wait here reads the same.
template <typename Pred> bool WaitFor(Pred pred)
{
    return orvane::testing::WaitUntil(pred);
}

// Each listed mode must yield exactly its command word and count as a transport mode; the values
// in the second loop must be refused by AvcCommandForMode.
TEST(FireWire, ModesMapToTapeSubunitControlCommands)
{
    // ctype control, tape subunit 0, opcode, operand.
    const struct {
        long mode;
        uint32_t command;
    } table[] = {
        {ED_MODE_PLAY, 0x0020C375},
        {ED_MODE_STOP, 0x0020C460},
        {ED_MODE_FREEZE, 0x0020C37D},
        {ED_MODE_FF, 0x0020C475},
        {ED_MODE_REW, 0x0020C465},
        {ED_MODE_RECORD, 0x0020C275},
        {ED_MODE_RECORD_FREEZE, 0x0020C27D},
        {ED_MODE_STEP_FWD, 0x0020C330},
        {ED_MODE_STEP_REV, 0x0020C340},
        {ED_MODE_PLAY_FASTEST_FWD, 0x0020C33F},
        {ED_MODE_PLAY_SLOWEST_FWD, 0x0020C331},
        {ED_MODE_PLAY_FASTEST_REV, 0x0020C34F},
        {ED_MODE_PLAY_SLOWEST_REV, 0x0020C341},
    };
    for (const auto &row : table) {
        uint32_t command = 0;
        ASSERT_TRUE(AvcCommandForMode(row.mode, command)) << row.mode;
        EXPECT_EQ(command, row.command) << row.mode;
        EXPECT_TRUE(IsTransportMode(row.mode));
    }
    // Left unset on purpose: for the refused values only the false result is checked, not what was
    // written.
    uint32_t command;
    for (long notAMode : {0L, 4299L, 4303L, 5033L, -4296L})
        EXPECT_FALSE(AvcCommandForMode(notAMode, command)) << notAMode;
}

TEST(FireWire, PathsComeFromTheGuidAndTypesFromTheSubunits)
{
    // The path is "firewire:" plus the GUID as sixteen lowercase hex digits, zero padded, as GUID
    // 0 shows.
    EXPECT_EQ(FireWireDevicePath(0x0800460104A0C1D2ull), "firewire:0800460104a0c1d2");
    EXPECT_EQ(FireWireDevicePath(0), "firewire:0000000000000000");
    // A camera subunit decides over a tape one: both give a camera, tape alone a VCR, neither
    // gives 0, and such a node is left out of the listing below.
    EXPECT_EQ(DeviceTypeFromSubunits(true, true), ED_DEVTYPE_CAMERA);
    EXPECT_EQ(DeviceTypeFromSubunits(false, true), ED_DEVTYPE_VCR);
    EXPECT_EQ(DeviceTypeFromSubunits(false, false), 0);
}

struct CatalogFixture : ::testing::Test {
    std::shared_ptr<FakeBus> bus = std::make_shared<FakeBus>();
    // Every change the catalog reports, in order, as the change kind and the device path.
    std::vector<std::pair<DeviceChange, std::string>> events;
    std::mutex eventsMutex;

    void AddNode(uint64_t guid, NodeId node, std::string label, bool camera, bool tape)
    {
        // bus->nodes is read by the fake bus as well, so every edit holds bus->m.
        std::lock_guard<std::mutex> l(bus->m);
        bus->nodes.push_back({FwNode{0, node, guid, std::move(label)}, camera, tape});
    }
    void Listen(FireWireCatalog &c)
    {
        c.SetListener([this](DeviceChange change, const std::string &path) {
            std::lock_guard<std::mutex> l(eventsMutex);
            events.emplace_back(change, path);
        });
    }
};

TEST_F(CatalogFixture, ListsDVUnitsAndKeepsTheirPathAcrossResetAndReplug)
{
    AddNode(0x0800460104A0C1D2, 2, "Sony DSR-11", false, true);
    AddNode(0x00808800AABBCCDD, 3, "Canon MV", true, true);
    AddNode(0x0000111122223333, 4, "Tuner", false, false);
    FireWireCatalog catalog(bus);
    catalog.Flush();
    // The listener is set only after the first scan, so events holds only changes made later.
    Listen(catalog);

    DVDeviceEnum e({&catalog});
    // Three nodes but two filters: the tuner has neither a camera nor a tape subunit.
    ASSERT_EQ(e.CountFilters(), 2);
    EXPECT_EQ(e.FriendlyName(0), "Sony DSR-11");
    std::string path;
    e.ReadProperty(0, "DevicePath", path);
    EXPECT_EQ(path, "firewire:0800460104a0c1d2");
    long type = 0;
    ASSERT_EQ(e.GetExtDevice(0)->GetCapability(ED_DEVCAP_DEVICE_TYPE, &type, nullptr), S_OK);
    EXPECT_EQ(type, ED_DEVTYPE_VCR);
    ASSERT_EQ(e.GetExtDevice(1)->GetCapability(ED_DEVCAP_DEVICE_TYPE, &type, nullptr), S_OK);
    EXPECT_EQ(type, ED_DEVTYPE_CAMERA);
    // Kept so later checks can compare pointers: the same object must survive the reset and the
    // replug.
    DVDevicePtr deck = e.Device(0);

    // A bus reset moves the deck to another node: same device, same path, no plug event.
    bus->BusReset(5);
    catalog.Rescan();
    catalog.Flush();
    // Comparing shared pointers: a reset must not create a new device object, only move the
    // existing one to node 5.
    EXPECT_EQ(DVDeviceEnum({&catalog}).Device(0), deck);
    FwNode node;
    ASSERT_TRUE(static_cast<FireWireDevice &>(*deck).Node(node));
    EXPECT_EQ(node.node, 5);
    EXPECT_TRUE(events.empty());

    // Unplug and replug the deck.
    std::vector<FakeBus::Node> saved;
    {
        std::lock_guard<std::mutex> l(bus->m);
        saved = bus->nodes;
        // Removes the first node, the Sony deck; saved keeps the full list so the replug restores
        // it unchanged.
        bus->nodes.erase(bus->nodes.begin());
    }
    catalog.Rescan();
    catalog.Flush();
    // The held object stays alive but reports absent, while a fresh enumeration lists only the
    // camera.
    EXPECT_FALSE(deck->Present());
    EXPECT_EQ(DVDeviceEnum({&catalog}).CountFilters(), 1);
    {
        std::lock_guard<std::mutex> l(bus->m);
        bus->nodes = saved;
    }
    catalog.Rescan();
    catalog.Flush();
    EXPECT_TRUE(deck->Present());
    EXPECT_EQ(DVDeviceEnum({&catalog}).Device(0)->DevicePath(), "firewire:0800460104a0c1d2");
    // Only unplug and replug raise events, both under the same GUID-based path; the bus reset
    // raised none.
    EXPECT_EQ(events, (std::vector<std::pair<DeviceChange, std::string>>{
                          {DeviceChange::Removal, "firewire:0800460104a0c1d2"},
                          {DeviceChange::Arrival, "firewire:0800460104a0c1d2"}}));
}

TEST_F(CatalogFixture, TransportSendsInOrderAndNoPlayToADeckThatPlays)
{
    AddNode(1, 2, "Deck", false, true);
    AddNode(2, 3, "Monitor camera", true, false);
    FireWireCatalog catalog(bus);
    catalog.Flush();
    auto devices = catalog.Devices();
    ASSERT_EQ(devices.size(), 2u);
    // A camera with no tape subunit gets no transport at all.
    EXPECT_EQ(devices[1]->Transport(), nullptr); // no tape subunit, no transport
    IAMExtTransport *t = devices[0]->Transport();
    ASSERT_NE(t, nullptr);

    EXPECT_EQ(t->put_Mode(ED_MODE_PLAY), S_OK);
    // 4299 is one of the refused values above, so it is rejected and sends nothing; the command
    // list at the end shows no fifth entry.
    EXPECT_EQ(t->put_Mode(4299), E_INVALIDARG);
    catalog.Flush();
    {
        std::lock_guard<std::mutex> l(bus->m);
        // The fake's reported state: the Flush just before makes the first Play reach the bus
        // before the state changes.
        bus->transportState = 0xC375; // playing forward
    }
    // Trace: the deck reports playing forward, so this Play is not sent; Freeze is. Then the state
    // says paused, so Play goes out again, followed by Stop, which gives the four commands checked
    // below.
    EXPECT_EQ(t->put_Mode(ED_MODE_PLAY), S_OK);
    EXPECT_EQ(t->put_Mode(ED_MODE_FREEZE), S_OK);
    catalog.Flush();
    {
        std::lock_guard<std::mutex> l(bus->m);
        bus->transportState = 0xC37D; // paused: Play goes out again
    }
    EXPECT_EQ(t->put_Mode(ED_MODE_PLAY), S_OK);
    EXPECT_EQ(t->put_Mode(ED_MODE_STOP), S_OK);
    catalog.Flush();
    long mode;
    // get_Mode reports the last mode put, Stop.
    EXPECT_EQ(t->get_Mode(&mode), S_OK);
    EXPECT_EQ(mode, ED_MODE_STOP);
    std::lock_guard<std::mutex> l(bus->m);
    EXPECT_EQ(bus->commands,
              (std::vector<uint32_t>{0x0020C375, 0x0020C37D, 0x0020C375, 0x0020C460}));
}

TEST_F(CatalogFixture, AnOutputGraphFeedsTheBusUntilItStops)
{
    AddNode(1, 2, "Deck", false, true);
    FireWireCatalog catalog(bus);
    catalog.Flush();
    auto devices = catalog.Devices();
    ASSERT_EQ(devices.size(), 1u);

    const auto frame = MakeSkeletonDVFrame(DVStandard::PAL, 0x42);
    auto source = dv::test::FramePusher::Create({frame}, -1);
    FilterPtr device = devices[0]->CreateFilter();
    FilterGraph graph;
    graph.AddFilter(source, "Pusher");
    graph.AddFilter(device, "DV Out");
    ASSERT_EQ(graph.Connect(source->Out(), device->GetPin(0)), S_OK);
    ASSERT_EQ(graph.Run(), S_OK);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> l(bus->m);
        // 600 packets are two PAL frames, at 300 packets of 480 bytes each.
        return bus->packets.size() >= 600;
    }));
    {
        std::lock_guard<std::mutex> l(bus->m);
        // Packets carry the frame's bytes in order from its start, 480 at a time.
        EXPECT_EQ(bus->packets[0], std::vector<uint8_t>(frame.begin(), frame.begin() + 480));
        EXPECT_EQ(bus->connects.back(), (std::pair<NodeId, NodeId>{0xFFC0, 0xFFC2}));
    }
    ASSERT_EQ(graph.Stop(), S_OK);
    size_t sent;
    {
        std::lock_guard<std::mutex> l(bus->m);
        // Stop ends the stream with exactly one disconnect.
        EXPECT_EQ(bus->disconnects, 1); // the stream ended with the graph
        sent = bus->packets.size();
    }
    // After the 20 ms pause the count must not have moved: nothing is sent once Stop returned.
    std::this_thread::sleep_for(20ms);
    std::lock_guard<std::mutex> l(bus->m);
    EXPECT_EQ(bus->packets.size(), sent);
    graph.Clear();
}

// A sender that does not wait for the stream's slots itself (it delivers as fast as Receive
// returns) is kept to them: every frame goes out whole, in order, none overtaken by the next
// (a frame may go out twice when the sender comes late for a slot), and the last one stays.
TEST_F(CatalogFixture, ASenderThatDoesNotWaitForTheSlotsIsKeptToThem)
{
    AddNode(1, 2, "Deck", false, true);
    FireWireCatalog catalog(bus);
    catalog.Flush();
    auto devices = catalog.Devices();
    ASSERT_EQ(devices.size(), 1u);

    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t fill = 1; fill <= 5; ++fill)
        frames.push_back(MakeSkeletonDVFrame(DVStandard::PAL, fill));
    auto source = dv::test::FramePusher::Create(frames, long(frames.size()));
    FilterPtr device = devices[0]->CreateFilter();
    FilterGraph graph;
    graph.AddFilter(source, "Pusher");
    graph.AddFilter(device, "DV Out");
    ASSERT_EQ(graph.Connect(source->Out(), device->GetPin(0)), S_OK);
    ASSERT_EQ(graph.Run(), S_OK);
    auto filter = std::dynamic_pointer_cast<DVDeviceFilter>(device);
    // All five frames accepted by the filter; the next wait then lets the last one run for at
    // least two more slots.
    ASSERT_TRUE(WaitFor([&] { return filter->FramesShown() == frames.size(); }));
    size_t shownAt;
    {
        std::lock_guard<std::mutex> l(bus->m);
        shownAt = bus->packets.size();
    }
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> l(bus->m);
        return bus->packets.size() >= shownAt + 600;
    }));
    ASSERT_EQ(graph.Stop(), S_OK);
    std::lock_guard<std::mutex> l(bus->m);
    std::vector<int> order; // the frames the slots carried, each run of one frame once
    // A slot is 300 packets, one PAL frame; a trailing partial slot is ignored.
    for (size_t slot = 0; (slot + 1) * 300 <= bus->packets.size(); ++slot) {
        int which = -1;
        for (size_t f = 0; f < frames.size(); ++f) {
            bool whole = true;
            for (size_t k = 0; k < 300 && whole; ++k)
                whole = std::equal(bus->packets[slot * 300 + k].begin(),
                                   bus->packets[slot * 300 + k].end(),
                                   frames[f].begin() + long(k * 480));
            if (whole)
                which = int(f);
        }
        ASSERT_NE(which, -1) << "slot " << slot << " carries no one frame whole";
        // Consecutive slots of the same frame collapse into one entry, so a repeat for a late
        // sender passes, but a skipped, torn or reordered frame does not.
        if (order.empty() || order.back() != which)
            order.push_back(which);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    graph.Clear();
}

// Packet k of a stream, as bytes of a frame.
std::vector<uint8_t> PacketOf(const std::vector<uint8_t> &frame, size_t k)
{
    // k must be below the frame's packet count, or the range runs past the frame's end.
    return {frame.begin() + k * 480, frame.begin() + (k + 1) * 480};
}

TEST(FireWireFeeder, SwitchesFramesOnlyAtFrameBoundariesAndRepeatsTheLast)
{
    for (DVStandard s : {DVStandard::PAL, DVStandard::NTSC}) {
        const size_t perFrame = size_t(PacketsPerFrame(s));
        const auto a = MakeSkeletonDVFrame(s, 0xAA), b = MakeSkeletonDVFrame(s, 0xBB),
                   c = MakeSkeletonDVFrame(s, 0xCC);
        const DVFrameInfo info{s, FrameSize(s)};
        FrameFeeder feeder(s);
        std::vector<uint8_t> packet(480);
        // With no frame submitted, Fill reports nothing to send.
        EXPECT_FALSE(feeder.Fill(packet.data(), 6)); // nothing to send yet

        feeder.Submit(a.data(), info);
        for (size_t k = 0; k < perFrame / 2; ++k)
            ASSERT_TRUE(feeder.Fill(packet.data(), 6));
        // For PAL, perFrame is 300: packets 0 to 149 of a were sent, so a still supplies 150 to
        // 299.
        feeder.Submit(b.data(), info); // mid-frame: a goes on to its end
        // c replaces b while b waits, so b is never sent.
        feeder.Submit(c.data(), info); // and the newest wins at the boundary
        for (size_t k = perFrame / 2; k < perFrame; ++k) {
            ASSERT_TRUE(feeder.Fill(packet.data(), 6));
            ASSERT_EQ(packet, PacketOf(a, k)) << int(s) << " packet " << k;
        }
        // With nothing newer submitted, the last frame is sent again from its first packet.
        for (size_t k = 0; k < 2 * perFrame; ++k) { // c, then c again
            ASSERT_TRUE(feeder.Fill(packet.data(), 6));
            ASSERT_EQ(packet, PacketOf(c, k % perFrame)) << int(s) << " packet " << k;
        }
        // a, c and the repeat of c make three started frames, one of them a repeat.
        EXPECT_EQ(feeder.FramesStarted(), 3u);
        EXPECT_EQ(feeder.Repeats(), 1u);
    }
}

TEST(FireWireFeeder, AFrameOfTheOtherStandardWaitsForANewStream)
{
    const auto pal = MakeSkeletonDVFrame(DVStandard::PAL, 1);
    const auto ntsc = MakeSkeletonDVFrame(DVStandard::NTSC, 2);
    FrameFeeder feeder(DVStandard::PAL);
    std::vector<uint8_t> packet(480);
    feeder.Submit(pal.data(), {DVStandard::PAL, kPalFrameSize});
    ASSERT_TRUE(feeder.Fill(packet.data(), 6));
    feeder.Submit(ntsc.data(), {DVStandard::NTSC, kNtscFrameSize});
    // Packets 1 to 299 finish the PAL frame; the NTSC frame may not follow in a PAL stream.
    for (int k = 1; k < 300; ++k)
        ASSERT_TRUE(feeder.Fill(packet.data(), 6));
    // The feeder stops sending instead, and asks for a stream of the waiting frame's standard.
    EXPECT_FALSE(feeder.Fill(packet.data(), 6));
    EXPECT_TRUE(feeder.NeedsReinit());
    EXPECT_EQ(feeder.WantedStandard(), DVStandard::NTSC);
    feeder.Restart(DVStandard::NTSC);
    EXPECT_FALSE(feeder.NeedsReinit());
    // After Restart the NTSC frame goes out from its first packet, all 250 of them, 120000 bytes.
    for (size_t k = 0; k < 250; ++k) {
        ASSERT_TRUE(feeder.Fill(packet.data(), 6));
        ASSERT_EQ(packet, PacketOf(ntsc, k));
    }
}

TEST(FireWireLink, BusResetRestoresOrRemakesTheConnection)
{
    FakeBus bus;
    // The callback fills no packet and returns 0; this test needs only the stream handle.
    auto stream = bus.OpenTransmit(0, true, [](uint8_t *, int) { return 0; });
    CmpLink link;
    ASSERT_TRUE(link.Connect(*stream, FullNodeId(0), FullNodeId(2)));
    EXPECT_EQ(link.Channel(), 63);

    // Restored in place: same plugs and channel, the device at its new node.
    ASSERT_TRUE(link.Restore(*stream, FullNodeId(0), FullNodeId(4)));
    EXPECT_EQ(bus.reconnects.back(), (std::pair<NodeId, NodeId>{0xFFC0, 0xFFC4}));
    EXPECT_EQ(bus.connects.size(), 1u);

    // Not restorable: released and made anew.
    bus.reconnectWorks = false;
    bus.nextChannel = 62;
    // With reconnects refused, the old connection is released (one disconnect) and a new one is
    // made on the bus's next channel, 62.
    ASSERT_TRUE(link.Restore(*stream, FullNodeId(0), FullNodeId(5)));
    EXPECT_EQ(bus.disconnects, 1);
    ASSERT_EQ(bus.connects.size(), 2u);
    EXPECT_EQ(bus.connects.back(), (std::pair<NodeId, NodeId>{0xFFC0, 0xFFC5}));
    EXPECT_EQ(link.Channel(), 62);
    link.Disconnect(*stream);
    // Disconnect releases the remade connection, the second disconnect.
    EXPECT_EQ(bus.disconnects, 2);
}

TEST(FireWireStream, TransmitFollowsBusResetsAndStandardChanges)
{
    auto bus = std::make_shared<FakeBus>();
    bus->nodes.push_back({FwNode{0, 2, 7, "Deck"}, false, true});
    // Read under bus->m each time, so after BusReset the lookup returns the node's new number.
    NodeLookup lookup = [bus](FwNode &n) {
        std::lock_guard<std::mutex> l(bus->m);
        n = bus->nodes[0].node;
        return true;
    };
    TransmitSession session(bus, lookup, DVStandard::PAL);
    const auto pal = MakeSkeletonDVFrame(DVStandard::PAL, 1);
    ASSERT_TRUE(session.Submit(pal.data(), {DVStandard::PAL, kPalFrameSize}));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> l(bus->m);
        return bus->packets.size() >= 600;
    }));

    bus->BusReset(6);
    // The reset is followed by one restore, a reconnect to node 6.
    ASSERT_TRUE(WaitFor([&] { return session.Restores() == 1; }));
    {
        std::lock_guard<std::mutex> l(bus->m);
        EXPECT_EQ(bus->reconnects.back(), (std::pair<NodeId, NodeId>{0xFFC0, 0xFFC6}));
    }

    const auto ntsc = MakeSkeletonDVFrame(DVStandard::NTSC, 2);
    // A frame of the other standard makes the session open a second stream; the fake records the
    // flag given to each open.
    ASSERT_TRUE(session.Submit(ntsc.data(), {DVStandard::NTSC, kNtscFrameSize}));
    ASSERT_TRUE(WaitFor([&] { return session.Opens() == 2; }));
    {
        std::lock_guard<std::mutex> l(bus->m);
        EXPECT_EQ(bus->opened, (std::vector<bool>{true, false}));
    }
    // Frames keep starting on the new stream with no failure.
    ASSERT_TRUE(WaitFor([&] { return session.Feeder().FramesStarted() >= 5; }));
    EXPECT_FALSE(session.Failed());

    {
        std::lock_guard<std::mutex> l(bus->m);
        bus->streamsFail = true; // the device went away
    }
    ASSERT_TRUE(WaitFor([&] { return session.Failed(); }));
    // Once the session failed, Submit refuses further frames.
    EXPECT_FALSE(session.Submit(pal.data(), {DVStandard::PAL, kPalFrameSize}));
}

TEST(FireWireStream, CaptureDeliversWholeFramesAndCountsIncompleteOnes)
{
    auto bus = std::make_shared<FakeBus>();
    bus->nodes.push_back({FwNode{0, 3, 9, "Cam"}, true, true});
    NodeLookup lookup = [bus](FwNode &n) {
        std::lock_guard<std::mutex> l(bus->m);
        n = bus->nodes[0].node;
        return true;
    };
    FireWireCaptureStream capture(bus, lookup);
    const auto f1 = MakeSkeletonDVFrame(DVStandard::PAL, 1);
    const auto f2 = MakeSkeletonDVFrame(DVStandard::PAL, 2);
    {
        std::lock_guard<std::mutex> l(bus->m);
        // Three arrivals, the middle one flagged incomplete: it must be skipped and counted, not
        // delivered.
        bus->incoming = {{f1, true}, {f2, false}, {f2, true}};
    }
    ASSERT_EQ(capture.Start(), S_OK);
    CapturedFrame a, b;
    ASSERT_EQ(capture.Next(a), S_OK);
    ASSERT_EQ(capture.Next(b), S_OK);
    EXPECT_EQ(a.data, f1);
    EXPECT_EQ(b.data, f2);
    EXPECT_EQ(capture.Incomplete(), 1u);
    // The first frame's stop minus start must be exactly 400000 in the stream's time units; the
    // second frame starts later.
    EXPECT_EQ(a.stop - a.start, 400000);
    EXPECT_GT(b.start, a.start);
    {
        std::lock_guard<std::mutex> l(bus->m);
        // Reverse of the output tests: the camera's node, 3, sends and the local plug receives.
        EXPECT_EQ(bus->connects.back(), (std::pair<NodeId, NodeId>{0xFFC3, 0xFFC0}));
    }
    // Interrupt ends capture, so Next returns S_FALSE instead of a frame.
    capture.Interrupt();
    CapturedFrame c;
    EXPECT_EQ(capture.Next(c), S_FALSE);
}

} // namespace
} // namespace orvane::dv::fw
