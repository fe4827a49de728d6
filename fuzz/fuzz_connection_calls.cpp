// Automation calls come from other processes in any order and with any IDs. Each input byte
// pair is one call (hello, hello again, goodbye, segment, sample, a clock step, a client that
// drops its lock); whatever the order, the records stay consistent: no record with ID 0,
// no two records with one ID, unknown IDs answered with S_FALSE, no exception escapes.
#include "connections/ConnectionRecords.h"

#include <cstdint>
#include <cstdlib>
#include <set>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    automation::ManualClock clock(size ? data[0] * 0x10001u : 0);
    std::set<std::string> held;
    TConnectionHooks hooks;
    TConnectionRecords records(clock, hooks,
                               [&](const std::string &name) { return held.count(name) > 0; });
    records.ConnCounter = size > 1 ? 0xFFF0u + data[1] : 1;
    std::vector<int32_t> issued = {0, -1};
    for (size_t i = 2; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        const int32_t id = issued[arg % issued.size()] + (op & 0x80 ? 1 : 0);
        HRESULT hr = S_OK;
        switch (op % 7) {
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
            hr = records.HalloAgain("d", "Filter", "", arg, 0, id);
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
        }
        if (hr != S_OK)
            std::abort();
        std::set<int32_t> ids;
        for (size_t r = 0; r < records.Count(); ++r)
            if (records.Row(r).ID == 0 || !ids.insert(records.Row(r).ID).second)
                std::abort();
    }
    return 0;
}
