// One step of the connection records and list that reaches into another part (files, sync,
// parameters, timecodes, the window's hooks): an exception leaves that step undone, so that
// an automation call or a list change still completes, and is logged.
#pragma once

#include "platform/logging/log.h"

namespace orvane::connection_step {

template <typename F> void Step(F &&f)
{
    logging::GuardBoundary(logging::Category("connections"), "a connection step", f);
}

// A step of a part that may be left out.
template <typename P, typename F> void Step(P *Part, F &&f)
{
    if (Part)
        Step([&] { f(*Part); });
}

} // namespace orvane::connection_step
