// The FireWire bus through libraw1394, librom1394, libavc1394 and libiec61883. Each call is
// a thin wrapper; the logic around them is tested with fakes of IFireWireBus.
//
// Control calls (scan, AV/C) come from the catalog's one worker and share one handle per
// port; every stream opens a handle of its own, as the stream library needs.
#include "platform/dv/firewire_bus.h"

#include <libavc1394/avc1394.h>
#include <libavc1394/avc1394_vcr.h>
#include <libavc1394/rom1394.h>
#include <libiec61883/iec61883.h>
#include <libraw1394/raw1394.h>

#include <map>
#include <poll.h>

namespace orvane::dv::fw {

namespace {

struct HandleDeleter {
    void operator()(raw1394_handle *h) const { raw1394_destroy_handle(h); }
};
using Handle = std::unique_ptr<raw1394_handle, HandleDeleter>;

// A stream on its own raw1394 handle; the factory that makes it sets only dv_ for transmit or only
// fb_ for receive.
class Raw1394Stream : public IIsoStream {
public:
    static std::unique_ptr<Raw1394Stream> Transmit(int port, bool pal, XmitCallback cb)
    {
        // A failed open leaves handle_ null, and the factory then returns null.
        auto s = std::unique_ptr<Raw1394Stream>(new Raw1394Stream(port));
        if (!s->handle_)
            return nullptr;
        // Stored before init, because the library gets this object as its context and calls back
        // through it.
        s->xmit_ = std::move(cb);
        // s.get() is the context that the trampoline casts back; the object lives on the heap, so
        // moving the unique_ptr out leaves that pointer valid.
        s->dv_ = iec61883_dv_xmit_init(s->handle_.get(), pal ? 1 : 0, &XmitTrampoline, s.get());
        return s->dv_ ? std::move(s) : nullptr;
    }

    static std::unique_ptr<Raw1394Stream> Receive(int port, RecvCallback cb)
    {
        auto s = std::unique_ptr<Raw1394Stream>(new Raw1394Stream(port));
        if (!s->handle_)
            return nullptr;
        s->recv_ = std::move(cb);
        s->fb_ = iec61883_dv_fb_init(s->handle_.get(), &RecvTrampoline, s.get());
        return s->fb_ ? std::move(s) : nullptr;
    }

    ~Raw1394Stream() override
    {
        // The stream objects are closed here, in the body, before handle_ is destroyed after it as
        // a member.
        if (dv_)
            iec61883_dv_close(dv_);
        if (fb_)
            iec61883_dv_fb_close(fb_);
    }

    bool Start(int Channel) override
    {
        // A transmit stream starts transmitting, otherwise a receive stream starts receiving; a
        // stream with neither reports failure.
        if (dv_)
            return iec61883_dv_xmit_start(dv_, Channel) == 0;
        return fb_ && iec61883_dv_fb_start(fb_, Channel) == 0;
    }

    void Stop() override
    {
        if (dv_)
            iec61883_dv_xmit_stop(dv_);
        if (fb_)
            iec61883_dv_fb_stop(fb_);
    }

    bool Iterate(int TimeoutMs) override
    {
        // Waits on the handle's descriptor, so an idle stream returns after TimeoutMs instead of
        // blocking in the library loop.
        pollfd p{raw1394_get_fd(handle_.get()), POLLIN | POLLPRI, 0};
        const int n = ::poll(&p, 1, TimeoutMs);
        // An interrupted poll counts as a healthy pass; any other poll error ends the stream.
        if (n < 0)
            return errno == EINTR;
        // A timeout with no events leaves the handle good.
        if (n == 0)
            return true;
        // An error, a hang-up or an invalid descriptor means the handle can no longer be used.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
        // Dispatches the pending events on this thread, which runs the trampolines and so the
        // callbacks.
        return raw1394_loop_iterate(handle_.get()) >= 0;
    }

    NodeId LocalNode() override { return raw1394_get_local_id(handle_.get()); }

    bool Connect(NodeId From, NodeId To, Plugs &P) override
    {
        // The library returns the channel, or a negative value on failure, and writes the plug
        // numbers and bandwidth into P.
        P.channel = iec61883_cmp_connect(handle_.get(), From, &P.oplug, To, &P.iplug, &P.bandwidth);
        return P.channel >= 0;
    }

    bool Reconnect(NodeId From, NodeId To, Plugs &P) override
    {
        // P.channel is passed as the channel to restore, and the plugs and bandwidth in P may be
        // updated.
        return iec61883_cmp_reconnect(handle_.get(), From, &P.oplug, To, &P.iplug, &P.bandwidth,
                                      P.channel) >= 0;
    }

    void Disconnect(NodeId From, NodeId To, const Plugs &P) override
    {
        iec61883_cmp_disconnect(handle_.get(), From, P.oplug, To, P.iplug, P.channel, P.bandwidth);
    }

    unsigned Generation() override { return raw1394_get_generation(handle_.get()); }

private:
    explicit Raw1394Stream(int port) : handle_(raw1394_new_handle_on_port(port)) {}

    // The library's C callbacks carry self as their context; the unnamed argument is ignored.
    static int XmitTrampoline(unsigned char *data, int n, unsigned int, void *self)
    {
        return static_cast<Raw1394Stream *>(self)->xmit_(data, n);
    }
    static int RecvTrampoline(unsigned char *data, int len, int complete, void *self)
    {
        return static_cast<Raw1394Stream *>(self)->recv_(data, len, complete != 0);
    }

    Handle handle_;
    iec61883_dv_t dv_ = nullptr;
    iec61883_dv_fb_t fb_ = nullptr;
    XmitCallback xmit_;
    RecvCallback recv_;
};

class Raw1394Bus : public IFireWireBus {
public:
    explicit Raw1394Bus(Handle Found) : found_(std::move(Found)) {}

    std::vector<FwNode> ScanNodes() override
    {
        found_.reset();
        std::vector<FwNode> nodes;
        // A handle on no particular port, used only to list the ports.
        Handle probe(raw1394_new_handle());
        if (!probe)
            return nodes;
        raw1394_portinfo ports[16];
        // At most 16 ports are read, and the loop also stops at 16 if the count reported is
        // larger.
        const int count = raw1394_get_port_info(probe.get(), ports, 16);
        for (int port = 0; port < count && port < 16; ++port) {
            // Each scan opens fresh control handles, so later AV/C calls use handles of the
            // current bus generation.
            raw1394handle_t h = Control(port, true);
            if (!h)
                continue;
            const int n = raw1394_get_nodecount(h);
            // At most 63 nodes per bus are read.
            for (int i = 0; i < n && i < 63; ++i) {
                rom1394_directory dir{};
                // A node whose ROM cannot be read is skipped.
                if (rom1394_get_directory(h, NodeId(i), &dir) < 0)
                    continue;
                if (rom1394_get_node_type(&dir) == ROM1394_NODE_TYPE_AVC) {
                    FwNode node;
                    node.port = port;
                    node.node = NodeId(i);
                    node.guid = rom1394_get_guid(h, NodeId(i));
                    // A null label becomes empty, and FriendlyName then shows a generic name
                    // instead.
                    node.label = dir.label ? dir.label : "";
                    nodes.push_back(std::move(node));
                }
                // The directory is freed for every node that was read, whether it is AV/C or not.
                rom1394_free_directory(&dir);
            }
        }
        return nodes;
    }

    bool HasSubunit(const FwNode &Node, uint32_t SubunitType) override
    {
        raw1394handle_t h = Control(Node.port, false);
        // False both when no handle can be opened and when the inquiry answers anything but 1.
        return h && avc1394_check_subunit_type(h, Node.node, int(SubunitType)) == 1;
    }

    bool AvcControl(const FwNode &Node, uint32_t Command) override
    {
        raw1394handle_t h = Control(Node.port, false);
        // The library's 0 is taken as the device accepting the command.
        return h && avc1394_send_command(h, Node.node, Command) == 0;
    }

    uint32_t AvcTransportState(const FwNode &Node) override
    {
        raw1394handle_t h = Control(Node.port, false);
        if (!h)
            return 0;
        const quadlet_t response = avc1394_vcr_status(h, Node.node);
        // Keeps the low 16 bits, the opcode << 8 | operand form that put_Mode compares with
        // play-forward.
        return response & 0xFFFF;
    }

    std::unique_ptr<IIsoStream> OpenTransmit(int Port, bool IsPal, XmitCallback Cb) override
    {
        return Raw1394Stream::Transmit(Port, IsPal, std::move(Cb));
    }

    std::unique_ptr<IIsoStream> OpenReceive(int Port, RecvCallback Cb) override
    {
        return Raw1394Stream::Receive(Port, std::move(Cb));
    }

private:
    // The control handle of a port; Fresh makes a new one (after a bus reset the old one's
    // generation is stale).
    raw1394handle_t Control(int port, bool fresh)
    {
        // operator[] makes an empty entry for a new port, which is then filled because !h holds.
        Handle &h = control_[port];
        if (fresh || !h)
            h.reset(raw1394_new_handle_on_port(port));
        return h.get();
    }

    // The handle that showed the stack is there. Letting a handle go takes the system
    // milliseconds (its watch on the device folder is torn down), and it was made on the
    // program's way to its window: the first scan, on the catalog's worker, lets it go.
    Handle found_;
    std::map<int, Handle> control_;
};

} // namespace

// Opening one handle shows whether the raw1394 interface exists; the bus keeps that handle instead
// of closing it here.
std::shared_ptr<IFireWireBus> OpenRaw1394Bus()
{
    Handle found(raw1394_new_handle());
    if (!found)
        return nullptr;
    return std::make_shared<Raw1394Bus>(std::move(found));
}

} // namespace orvane::dv::fw
