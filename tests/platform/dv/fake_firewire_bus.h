// A FireWire bus for tests: nodes, subunits and transport state as the test sets them, and
// a record of every AV/C command and connection call. Its streams run the transmit callback
// for a number of packets (up to a budget the test may set, to hold the bus mid-frame), or
// hand queued frames to the receive callback, on each Iterate.
#pragma once

#include "platform/dv/firewire_bus.h"
#include "platform/dv/firewire_link.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace orvane::dv::fw::test {

class FakeBus : public IFireWireBus {
public:
    struct Node {
        FwNode node;
        bool camera = false, tape = true;
    };

    // Settings (take mutex when the streams run).
    std::mutex m;
    std::vector<Node> nodes;
    uint32_t transportState = 0;
    unsigned generation = 1;
    bool reconnectWorks = true;
    int nextChannel = 63;
    int packetsPerIterate = 50;
    int iterateSleepMs = 1; // each Iterate waits this long first (0: yields only)
    long packetBudget = -1; // transmit packets the bus may still send; -1 for no end
    bool streamsFail = false;
    std::vector<std::pair<std::vector<uint8_t>, bool>> incoming; // frames for receive streams

    // Records.
    std::vector<uint32_t> commands;
    std::vector<std::pair<NodeId, NodeId>> connects, reconnects;
    int disconnects = 0;
    std::vector<bool> opened;                  // transmit streams: IsPal of each
    std::vector<int> starts;                   // channels
    std::vector<std::vector<uint8_t>> packets; // transmitted packets

    std::vector<FwNode> ScanNodes() override
    {
        std::lock_guard<std::mutex> l(m);
        std::vector<FwNode> out;
        for (const Node &n : nodes)
            out.push_back(n.node);
        return out;
    }
    bool HasSubunit(const FwNode &N, uint32_t Type) override
    {
        std::lock_guard<std::mutex> l(m);
        for (const Node &n : nodes)
            if (n.node.guid == N.guid)
                return Type == kSubunitCamera ? n.camera : Type == kSubunitVcr && n.tape;
        return false;
    }
    bool AvcControl(const FwNode &, uint32_t Command) override
    {
        std::lock_guard<std::mutex> l(m);
        commands.push_back(Command);
        return true;
    }
    uint32_t AvcTransportState(const FwNode &) override
    {
        std::lock_guard<std::mutex> l(m);
        return transportState;
    }
    std::unique_ptr<IIsoStream> OpenTransmit(int, bool IsPal, XmitCallback Cb) override;
    std::unique_ptr<IIsoStream> OpenReceive(int, RecvCallback Cb) override;

    void BusReset(NodeId MoveDeviceTo)
    {
        std::lock_guard<std::mutex> l(m);
        ++generation;
        for (Node &n : nodes)
            n.node.node = MoveDeviceTo;
    }
};

class FakeStream : public IIsoStream {
public:
    FakeStream(FakeBus &Bus, XmitCallback X, RecvCallback R)
        : bus_(Bus), xmit_(std::move(X)), recv_(std::move(R))
    {
    }
    bool Start(int Channel) override
    {
        std::lock_guard<std::mutex> l(bus_.m);
        bus_.starts.push_back(Channel);
        return true;
    }
    void Stop() override {}
    bool Iterate(int) override
    {
        int sleepMs;
        {
            std::lock_guard<std::mutex> l(bus_.m);
            sleepMs = bus_.iterateSleepMs;
        }
        if (sleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        else
            std::this_thread::yield();
        std::unique_lock<std::mutex> l(bus_.m);
        if (bus_.streamsFail)
            return false;
        if (xmit_) {
            for (int i = 0; i < bus_.packetsPerIterate && bus_.packetBudget != 0; ++i) {
                std::vector<uint8_t> packet(480);
                if (xmit_(packet.data(), 6) != 0)
                    break;
                bus_.packets.push_back(std::move(packet));
                if (bus_.packetBudget > 0)
                    --bus_.packetBudget;
            }
        }
        if (recv_) {
            auto frames = std::move(bus_.incoming);
            bus_.incoming.clear();
            l.unlock();
            for (auto &[data, complete] : frames)
                recv_(data.data(), int(data.size()), complete);
        }
        return true;
    }
    NodeId LocalNode() override { return FullNodeId(0); }
    bool Connect(NodeId From, NodeId To, Plugs &P) override
    {
        std::lock_guard<std::mutex> l(bus_.m);
        bus_.connects.emplace_back(From, To);
        P.channel = bus_.nextChannel;
        P.oplug = P.iplug = 0;
        return true;
    }
    bool Reconnect(NodeId From, NodeId To, Plugs &P) override
    {
        std::lock_guard<std::mutex> l(bus_.m);
        bus_.reconnects.emplace_back(From, To);
        return bus_.reconnectWorks;
    }
    void Disconnect(NodeId, NodeId, const Plugs &) override
    {
        std::lock_guard<std::mutex> l(bus_.m);
        ++bus_.disconnects;
    }
    unsigned Generation() override
    {
        std::lock_guard<std::mutex> l(bus_.m);
        return bus_.generation;
    }

private:
    FakeBus &bus_;
    XmitCallback xmit_;
    RecvCallback recv_;
};

inline std::unique_ptr<IIsoStream> FakeBus::OpenTransmit(int, bool IsPal, XmitCallback Cb)
{
    {
        std::lock_guard<std::mutex> l(m);
        opened.push_back(IsPal);
    }
    return std::make_unique<FakeStream>(*this, std::move(Cb), nullptr);
}

inline std::unique_ptr<IIsoStream> FakeBus::OpenReceive(int, RecvCallback Cb)
{
    return std::make_unique<FakeStream>(*this, nullptr, std::move(Cb));
}

} // namespace orvane::dv::fw::test
