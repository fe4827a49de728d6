// The connection records of the main window: IDs, hello, hello-again and goodbye, the record
// list in list order, and the liveness probe that removes a client whose process has gone
// without a goodbye. The window owns one and forwards to it; everything runs on its thread.
#pragma once

#include "connections/ConnectionHandlers.h"
#include "connections/ConnectionHooks.h"
#include "connections/ConnectionInfo.h"
#include "platform/automation/timer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane {

// The liveness mutex a connected client holds: "OrvaneFilterConnectionN" + its ID in decimal.
std::string ConnectionMutexName(int32_t ID);

class TConnectionRecords : public IConnectionHandlers {
public:
    // MutexExists answers whether a named mutex is held; by default the platform's lock files.
    TConnectionRecords(platform::TimerClock &Clock, TConnectionHooks &Hooks,
                       std::function<bool(const std::string &)> MutexExists = {});
    ~TConnectionRecords() override;

    HRESULT Hallo(const std::string &Desc, const std::string &ConnType,
                  const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                  int32_t &ID) override;
    HRESULT HalloAgain(const std::string &Desc, const std::string &ConnType,
                       const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                       int32_t ID) override;
    HRESULT ByeBye(int32_t ID) override;
    HRESULT NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate) override;
    HRESULT Receive(int32_t ID, const std::string &LinkID, int64_t pTimeStart,
                    int64_t pTimeEnd) override;

    void AddConnection(int32_t ID, const std::string &Desc, const std::string &ConnType,
                       const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow);
    void RemoveConnection(int32_t ID);
    // The first record in list order with this ID; false for ID 0.
    bool FindConnection(int32_t ID, TConnectionInfo **Node = nullptr) const;
    bool IsConnectionSelected(int32_t ID) const;
    // Removes every record, as the window does when it is destroyed; fires no command list.
    void Clear();

    // The liveness probe of the record whose ID is Tag.
    void ConnectionAliveTimer(int32_t Tag);

    size_t Count() const { return Rows.size(); }
    TConnectionInfo &Row(size_t Index) const { return *Rows[Index]; }

    std::recursive_mutex ConnLock; // around registration; re-entrant
    uint32_t ConnCounter = 1;
    int32_t ConnNumber = 1;
    int32_t ExtConnID = -1; // the selected connection, -1 for none

private:
    int32_t NewConnectionID();
    std::shared_ptr<TConnectionInfo> Find(int32_t ID) const;
    // Stops what a removed record owns, each part on its own so that one failing spares the
    // rest. The record itself goes with its last reference: a call being served for it (or
    // the tick of its own timer) may still hold one.
    static void VSTFreeNode(TConnectionInfo &Info);

    platform::TimerClock &Clock;
    TConnectionHooks &Hooks;
    std::function<bool(const std::string &)> MutexExists;
    std::vector<std::shared_ptr<TConnectionInfo>> Rows;
};

} // namespace orvane
