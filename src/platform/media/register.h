// Makes the media filters known to the filter graph layer: the splitter and the muxer by class
// id, and the file source as the graph builder's source for file names. Call once at start.
#pragma once

namespace orvane::media {

void RegisterMediaFilters();

} // namespace orvane::media
