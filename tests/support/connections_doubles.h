// What stands around a connections host where no window does: a play state that opens a
// connection's file in the real player and passes the player's "opened" answers on (the host
// follows the positions itself), a timecode view and
// a parameter store that ignore everything, and one call of the automation interface as an
// editor's process makes it on the bus.
#pragma once

#include "connections/ConnectionsHost.h"
#include "connections/Orvane_Config_TLB.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace orvane::testing {

class PlayerPlayState : public IConnectionPlayState {
public:
    PlayerPlayState(TDVPlayer &Player, FilterPtr Device, TDVStandard Standard)
        : player(Player), device(std::move(Device)), standard(Standard)
    {
        player.Events.On<TPlayerOpened>([this](const TPlayerOpened &e) {
            ready = e.Code == 0;
            host->PlayerOpened(e.Code, e.Request);
        });
    }
    bool IsPlayerReady() override { return ready; }
    TDVStandard PlayStandard() override { return standard; }
    std::string PlayFile() override { return {}; }
    void PlayConnectionFile(const TConnectionInfo &Info) override
    {
        player.Open(Info.DVFile, Info.Standard, Info.ID, device, Info.TCStart);
    }
    TDVPlayer &player;
    FilterPtr device;
    TDVStandard standard;
    TConnectionsHost *host = nullptr;
    bool ready = false;
};

struct NoTimecodeView : ITimecodeView {
    void ShowTimecode(TTimecodeKind) override {}
    void ShowPositionBar(RefTime) override {}
    void ShowShiftLock(bool) override {}
    void StopShuttle() override {}
    void LeaveEdit() override {}
};

struct NoParamsStorage : IConnectionParamsStorage {
    void SaveConnectionParams(const TConnectionParamsTable &) override {}
    void LoadConnectionParams(TConnectionParamsTable &, int32_t, int32_t) override {}
};

// Member of the automation object with Args, waiting for the answer as a client does.
inline QDBusMessage CallTransport(QDBusConnection &Bus, const char *Member,
                                  const QList<QVariant> &Args)
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(OrvaneTransportBusName, OrvaneTransportObjectPath,
                                       OrvaneTransportInterface, QString::fromLatin1(Member));
    m.setArguments(Args);
    return Bus.call(m, QDBus::Block, 20000);
}

} // namespace orvane::testing
