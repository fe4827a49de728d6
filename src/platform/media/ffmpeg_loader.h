// Loads the media layer's FFmpeg module (ffmpeg_module.h) once, on first use, from beside the
// executable, from the installed library folder next to it, from the build tree, or where the
// dynamic loader finds it (LD_LIBRARY_PATH, the system's folders). A failure is kept, logged once
// and reported to every caller, never retried.
#pragma once

#include "platform/media/ffmpeg_module.h"

#include <string>

namespace orvane::media {

// The module's table, or null with the reason (naming the module and what the loader said)
// in Error. Any thread; the first call waits for the load.
const OrvaneFfmpeg *FfmpegModule(std::string *Error = nullptr);

} // namespace orvane::media
