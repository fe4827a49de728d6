// A sync engine for tests of the connection list: a segment or a sample only keeps its time on
// the record and marks the row's activity, as the engine does; nothing moves a player.
#pragma once

#include "connections/ConnectionList.h"
#include "connections/Orvane_Config_TLB.h"

#include <variant>

namespace orvane::testing {

inline void ServeAsListActivity(TConnectionList &List, TConnectionInfo &Info, const TSyncCall &Call)
{
    std::visit(TCallVisitor{[&](const TNewSegmentCall &c) {
                                Info.SegStart = c.Start;
                                List.ConnectionActivity(Info.ID, colSeek, ActivitySeekInterval,
                                                        clActivitySeek);
                            },
                            [&](const TReceiveCall &c) {
                                Info.Pos = c.pTimeStart;
                                List.ConnectionActivity(Info.ID, colPlay, ActivityPlayInterval,
                                                        clActivityPlay);
                            }},
               Call);
}

} // namespace orvane::testing
