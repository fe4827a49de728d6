// The automation object. It holds no state: the connection ID that every call carries
// identifies the caller, and every useful method forwards to the connection handlers.
#pragma once

#include "connections/ConnectionHandlers.h"

namespace orvane {

// IOrvaneTransport in slot order. Strings are UTF-8; VideoWindow is the client's X11 window
// id, 0 for none.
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
    // The hello: despite its property-get kind it takes five inputs and hands out the ID.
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

class TOrvaneTransport : public IOrvaneTransport {
public:
    explicit TOrvaneTransport(IConnectionHandlers &handlers) : handlers_(handlers) {}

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
    // The window the objects forward to, as every object of the server does.
    IConnectionHandlers &handlers_;
};

} // namespace orvane
