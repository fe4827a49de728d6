// What the automation object forwards to: the main window's connection handlers and sync
// engine. Every call arrives on the main thread.
#pragma once

#include "platform/graph/hresult.h"

#include <cstdint>
#include <string>

namespace orvane {

class IConnectionHandlers {
public:
    virtual ~IConnectionHandlers() = default;
    virtual HRESULT Hallo(const std::string &Desc, const std::string &ConnType,
                          const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                          int32_t &ID) = 0;
    virtual HRESULT HalloAgain(const std::string &Desc, const std::string &ConnType,
                               const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                               int32_t ID) = 0;
    virtual HRESULT ByeBye(int32_t ID) = 0;
    // S_OK when the ID names a connection, S_FALSE when not.
    virtual HRESULT NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate) = 0;
    virtual HRESULT Receive(int32_t ID, const std::string &LinkID, int64_t pTimeStart,
                            int64_t pTimeEnd) = 0;
};

// Which bus peer each connection belongs to, for the bus object that serves the calls: IDs
// travel in every call, so without this any peer could act on another's connection.
class IConnectionPeers {
public:
    // The ID names a connection that another peer said hello with.
    virtual bool IsForeignCall(int32_t ID, const std::string &Peer) const = 0;
    // Peer may take the ID over with a hello again: the ID names no connection, or one that is
    // Peer's already, or one whose peer has left the bus (a client back on a new connection).
    virtual bool MayClaim(int32_t ID, const std::string &Peer) const = 0;
    // The connection of this ID belongs to Peer from now on.
    virtual void BindPeer(int32_t ID, const std::string &Peer) = 0;
    // Peer has left the bus; its connections stay until their clients go.
    virtual void PeerLeft(const std::string &Peer) = 0;

protected:
    ~IConnectionPeers() = default;
};

} // namespace orvane
