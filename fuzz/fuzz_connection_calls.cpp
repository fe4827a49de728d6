// Automation calls come from other processes in any order and with any IDs. Each input byte
// pair is one call (hello, hello again, goodbye, segment, sample, a clock step, a client that
// drops its lock, a click on a row's Ext cell); whatever the order, the records stay
// consistent: no record with ID 0, no two records with one ID, unknown IDs answered with
// S_FALSE, no exception escapes, at most one selected record and it is the Ext connection, and
// the list shows the records in their order.
#include "connections/ConnectionList.h"
#include "connections/ConnectionRecords.h"
#include "support/list_activity_sync.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

using namespace orvane;

namespace orvane {
struct ConnectionRecordsPeer {
    static void SetCounter(TConnectionRecords &Records, uint32_t Counter)
    {
        Records.FConnCounter = Counter;
    }
};
} // namespace orvane

namespace {

// Reports signal activity, as the sync engine does; deferred calls run between calls.
struct Parts : IConnectionSync, IDeferredCalls, IConnectionCommandEvents {
    TConnectionList *list = nullptr;
    std::vector<std::function<void()>> posted;
    int lists = 0;
    void Serve(TConnectionInfo &Info, const TSyncCall &Call) override
    {
        orvane::testing::ServeAsListActivity(*list, Info, Call);
    }
    void ExtStopTimer(int32_t) override {}
    void ExtIdleTimer(int32_t) override {}
    void Post(std::function<void()> Call) override { posted.push_back(std::move(Call)); }
    void RunCmdEvent(int, int) override { ++lists; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    automation::ManualClock clock(size ? data[0] * 0x10001u : 0);
    std::set<std::string> held;
    Parts parts;
    TConnectionRecords records(clock, {},
                               [&](const std::string &name) { return held.count(name) > 0; });
    TConnectionList list(records, clock);
    parts.list = &list;
    records.SetParts({.Rows = &list, .Sync = &parts, .Events = &parts, .Deferred = &parts});
    ConnectionRecordsPeer::SetCounter(records, size > 1 ? 0xFFF0u + data[1] : 1);
    std::vector<int32_t> issued = {0, -1};
    for (size_t i = 2; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        const int32_t id = issued[arg % issued.size()] + (op & 0x80 ? 1 : 0);
        HRESULT hr = S_OK;
        switch (op % 9) {
        case 0: {
            int32_t newId = -1;
            hr = records.Hallo("d", arg & 1 ? "SelfServ" : "Filter", "", arg, arg, newId);
            if (arg & 1 ? newId != 0 : newId == 0)
                std::abort();
            issued.push_back(newId);
            if (arg & 2)
                held.insert(ConnectionMutexName(newId));
            break;
        }
        case 1:
            // An ID no hello gives ("none selected", the self client's) is refused.
            hr = records.HalloAgain("d", "Filter", "", arg, 0, id);
            if (id <= 0) {
                if (hr != E_INVALIDARG)
                    std::abort();
                hr = S_OK;
            }
            break;
        case 2:
            hr = records.ByeBye(id);
            break;
        case 3:
            if (records.NewSegment(id, arg, 0, 1.0) !=
                (records.FindConnection(id) ? S_OK : S_FALSE))
                std::abort();
            break;
        case 4:
            if (records.Receive(id, "", arg, 0) != (records.FindConnection(id) ? S_OK : S_FALSE))
                std::abort();
            break;
        case 5:
            clock.Advance(arg * 16u);
            break;
        case 6:
            held.erase(ConnectionMutexName(id));
            break;
        case 7:
            list.ToggleRow(arg % (list.RowCount() + 1));
            break;
        case 8:
            list.SetAutoSelLastNewCon(arg & 1);
            list.SetActiveWhenSeeking(arg & 2);
            list.SetOnlyActive(arg & 4);
            if (arg & 8)
                list.HideAll();
            break;
        }
        for (auto &call : std::exchange(parts.posted, {}))
            call();
        if (hr != S_OK)
            std::abort();
        std::set<int32_t> ids;
        for (size_t r = 0; r < records.Count(); ++r)
            if (records.Row(r).ID <= 0 || !ids.insert(records.Row(r).ID).second ||
                list.IDAt(r) != records.Row(r).ID)
                std::abort();
        if (list.RowCount() != records.Count())
            std::abort();
        int selected = 0;
        for (size_t r = 0; r < records.Count(); ++r)
            if (records.Row(r).Selected) {
                ++selected;
                if (records.ExtConnID() != records.Row(r).ID)
                    std::abort();
            }
        if (selected > 1 || (selected == 0 && records.ExtConnID() != -1))
            std::abort();
    }
    return 0;
}
