/*
 * Packs each transport method's arguments into one alternative of the TOrvaneTransportCall variant
 * and routes it through ServeTransportCall. Call types marked by IsIgnoredCall are answered with
 * S_OK without reaching the handler. The others run inside the logging guard for the automation
 * category, and a guard that yields no value gives E_UNEXPECTED.
 */
#include "connections/unOrvaneTransport.h"

#include "platform/logging/log.h"

namespace orvane {

HRESULT ServeTransportCall(IOrvaneTransportCalls &Calls, TOrvaneTransportCall &Call,
                           const TCallPeer &Peer)
{
    // The check uses the alternative's static type, so ignored calls never reach the handler and
    // always return S_OK.
    const bool ignored = std::visit(
        [](const auto &call) { return IsIgnoredCall<std::remove_cvref_t<decltype(call)>>; }, Call);
    if (ignored)
        return S_OK;
    return logging::GuardBoundary(logging::Category("automation"), "automation call",
                                  [&] { return Calls.Serve(Call, Peer); })
        .value_or(E_UNEXPECTED);
}

HRESULT TOrvaneTransport::Play(int32_t ID)
{
    return Serve(TPlayCall{.ID = ID});
}

HRESULT TOrvaneTransport::Pause(int32_t ID)
{
    return Serve(TPauseCall{.ID = ID});
}

HRESULT TOrvaneTransport::Stop(int32_t ID)
{
    return Serve(TStopCall{.ID = ID});
}

HRESULT TOrvaneTransport::Run(int32_t ID, int64_t tStart)
{
    return Serve(TRunCall{.ID = ID, .tStart = tStart});
}

HRESULT TOrvaneTransport::SetPositions(int32_t ID, int64_t pCurrent, uint32_t dwCurrentFlags,
                                       int64_t pStop, uint32_t dwStopFlags)
{
    return Serve(TSetPositionsCall{.ID = ID,
                                   .pCurrent = pCurrent,
                                   .dwCurrentFlags = dwCurrentFlags,
                                   .pStop = pStop,
                                   .dwStopFlags = dwStopFlags});
}

HRESULT TOrvaneTransport::put_CurrentPosition(int32_t ID, double llTime)
{
    return Serve(TPutCurrentPositionCall{.ID = ID, .llTime = llTime});
}

HRESULT TOrvaneTransport::EndOfStream(int32_t ID)
{
    return Serve(TEndOfStreamCall{.ID = ID});
}

HRESULT TOrvaneTransport::ID(const std::string &Desc, const std::string &ConnType,
                             const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                             int32_t *ID)
{
    // A null out pointer is refused before anything is served.
    if (!ID)
        return E_POINTER;
    // The call is a local variable because the handler, taking it by reference, fills in the
    // assigned ID within it.
    TOrvaneTransportCall call = THalloCall{.Desc = Desc,
                                           .ConnType = ConnType,
                                           .AVIFileName = AVIFileName,
                                           .PID = PID,
                                           .VideoWindow = VideoWindow};
    const HRESULT hr = ServeTransportCall(FCalls, call, {});
    *ID = std::get<THalloCall>(call).ID;
    return hr;
}

HRESULT TOrvaneTransport::HalloAgain(const std::string &Desc, const std::string &ConnType,
                                     const std::string &AVIFileName, uint32_t PID,
                                     uint64_t VideoWindow, int32_t ID)
{
    // Unlike ID, HalloAgain carries the connection's existing ID in and returns only the result.
    return Serve(THalloAgainCall{.Desc = Desc,
                                 .ConnType = ConnType,
                                 .AVIFileName = AVIFileName,
                                 .PID = PID,
                                 .VideoWindow = VideoWindow,
                                 .ID = ID});
}

HRESULT TOrvaneTransport::ByeBye(int32_t ID)
{
    return Serve(TByeByeCall{.ID = ID});
}

HRESULT TOrvaneTransport::NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate)
{
    return Serve(TNewSegmentCall{.ID = ID, .Start = Start, .Stop = Stop, .Rate = Rate});
}

HRESULT TOrvaneTransport::Receive(int32_t ID, int64_t pTimeStart, int64_t pTimeEnd,
                                  const std::string &LinkID)
{
    return Serve(
        TReceiveCall{.ID = ID, .pTimeStart = pTimeStart, .pTimeEnd = pTimeEnd, .LinkID = LinkID});
}

} // namespace orvane
