// The automation object and what its calls go to. The object holds no state: the connection ID
// that every call carries identifies the caller. Each call is one record of the type library
// (Orvane_Config_TLB.h), served by the connections host; the object only makes the record.
#pragma once

#include "connections/Orvane_Config_TLB.h"
#include "platform/graph/hresult.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The bus peer a call came from, when every connection belongs to the peer that said hello
// with its ID; none for the system's own client and for harnesses that let every caller act on
// every ID.
using TCallPeer = std::optional<std::string>;

// What serves the automation calls: the connections host. Every call arrives on the main thread.
class IOrvaneTransportCalls {
public:
    // Serves one call and fills in its out fields. NewSegment and Receive answer S_FALSE for an
    // ID that names no connection (or another peer's).
    virtual HRESULT Serve(TOrvaneTransportCall &Call, const TCallPeer &Peer) = 0;
    // Peer has left the bus; its connections stay until their clients go.
    virtual void PeerLeft(const std::string &Peer) = 0;

protected:
    ~IOrvaneTransportCalls() = default;
};

// The bus edge of one call: the notifications without effect succeed at once, everything else
// is served by Calls. Nothing Calls throws reaches the client: it is logged and the call fails
// with E_UNEXPECTED.
HRESULT ServeTransportCall(IOrvaneTransportCalls &Calls, TOrvaneTransportCall &Call,
                           const TCallPeer &Peer);

// IOrvaneTransport in slot order, for the system's own client, which calls in-process.
class IOrvaneTransport {
public:
    virtual ~IOrvaneTransport() = default;
    virtual HRESULT Play(int32_t ID) = 0;
    virtual HRESULT Pause(int32_t ID) = 0;
    virtual HRESULT Stop(int32_t ID) = 0;
    virtual HRESULT Run(int32_t ID, int64_t tStart) = 0;
    virtual HRESULT SetPositions(int32_t ID, int64_t pCurrent, uint32_t dwCurrentFlags,
                                 int64_t pStop, uint32_t dwStopFlags) = 0;
    virtual HRESULT put_CurrentPosition(int32_t ID, double llTime) = 0;
    virtual HRESULT ID(const std::string &Desc, const std::string &ConnType,
                       const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                       int32_t *ID) = 0;
    virtual HRESULT HalloAgain(const std::string &Desc, const std::string &ConnType,
                               const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                               int32_t ID) = 0;
    virtual HRESULT ByeBye(int32_t ID) = 0;
    virtual HRESULT EndOfStream(int32_t ID) = 0;
    virtual HRESULT NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate) = 0;
    virtual HRESULT Receive(int32_t ID, int64_t pTimeStart, int64_t pTimeEnd,
                            const std::string &LinkID) = 0;
};

// Each method makes its call's record and hands it to the calls it serves for.
class TOrvaneTransport : public IOrvaneTransport {
public:
    explicit TOrvaneTransport(IOrvaneTransportCalls &Calls) : FCalls(Calls) {}

    HRESULT Play(int32_t ID) override;
    HRESULT Pause(int32_t ID) override;
    HRESULT Stop(int32_t ID) override;
    HRESULT Run(int32_t ID, int64_t tStart) override;
    HRESULT SetPositions(int32_t ID, int64_t pCurrent, uint32_t dwCurrentFlags, int64_t pStop,
                         uint32_t dwStopFlags) override;
    HRESULT put_CurrentPosition(int32_t ID, double llTime) override;
    HRESULT ID(const std::string &Desc, const std::string &ConnType, const std::string &AVIFileName,
               uint32_t PID, uint64_t VideoWindow, int32_t *ID) override;
    HRESULT HalloAgain(const std::string &Desc, const std::string &ConnType,
                       const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                       int32_t ID) override;
    HRESULT ByeBye(int32_t ID) override;
    HRESULT EndOfStream(int32_t ID) override;
    HRESULT NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate) override;
    HRESULT Receive(int32_t ID, int64_t pTimeStart, int64_t pTimeEnd,
                    const std::string &LinkID) override;

private:
    // The system's own client is no bus peer.
    HRESULT Serve(TOrvaneTransportCall Call) { return ServeTransportCall(FCalls, Call, {}); }

    IOrvaneTransportCalls &FCalls;
};

} // namespace orvane
