#include "connections/unOrvaneTransport.h"

#include "platform/logging/log.h"

#include <exception>

namespace orvane {

namespace {

// Nothing a handler throws may reach the client: the call fails with E_UNEXPECTED instead.
template <typename F> HRESULT Guarded(F &&f)
{
    return logging::GuardBoundary(logging::Category("automation"), "automation call", f)
        .value_or(E_UNEXPECTED);
}

} // namespace

// The transport notifications carry nothing the system uses; they succeed and change nothing.
HRESULT TOrvaneTransport::Play(int32_t)
{
    return S_OK;
}
HRESULT TOrvaneTransport::Pause(int32_t)
{
    return S_OK;
}
HRESULT TOrvaneTransport::Stop(int32_t)
{
    return S_OK;
}
HRESULT TOrvaneTransport::Run(int32_t, int64_t)
{
    return S_OK;
}
HRESULT TOrvaneTransport::SetPositions(int32_t, int64_t, uint32_t, int64_t, uint32_t)
{
    return S_OK;
}
HRESULT TOrvaneTransport::put_CurrentPosition(int32_t, double)
{
    return S_OK;
}
HRESULT TOrvaneTransport::EndOfStream(int32_t)
{
    return S_OK;
}

HRESULT TOrvaneTransport::ID(const std::string &Desc, const std::string &ConnType,
                             const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                             int32_t *ID)
{
    if (!ID)
        return E_POINTER;
    return Guarded([&] {
        int32_t id = 0;
        HRESULT hr = handlers_.Hallo(Desc, ConnType, AVIFileName, PID, VideoWindow, id);
        *ID = id;
        return hr;
    });
}

HRESULT TOrvaneTransport::HalloAgain(const std::string &Desc, const std::string &ConnType,
                                     const std::string &AVIFileName, uint32_t PID,
                                     uint64_t VideoWindow, int32_t ID)
{
    return Guarded(
        [&] { return handlers_.HalloAgain(Desc, ConnType, AVIFileName, PID, VideoWindow, ID); });
}

HRESULT TOrvaneTransport::ByeBye(int32_t ID)
{
    return Guarded([&] { return handlers_.ByeBye(ID); });
}

HRESULT TOrvaneTransport::NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate)
{
    return Guarded([&] { return handlers_.NewSegment(ID, Start, Stop, Rate); });
}

HRESULT TOrvaneTransport::Receive(int32_t ID, int64_t pTimeStart, int64_t pTimeEnd,
                                  const std::string &LinkID)
{
    return Guarded([&] { return handlers_.Receive(ID, LinkID, pTimeStart, pTimeEnd); });
}

} // namespace orvane
