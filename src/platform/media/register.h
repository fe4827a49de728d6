// The table of the media filters: the splitter and the muxer by class id, and the file source
// as the graph builder's source for file names. Graphs that read DV AVI files are built with it.
#pragma once

#include "platform/graph/filter_classes.h"

namespace orvane::media {

// One table for the whole program, made on first use; it never changes afterwards.
FilterClassesPtr MediaFilterClasses();

} // namespace orvane::media
