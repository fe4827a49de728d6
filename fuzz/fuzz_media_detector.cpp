// Files handed to the media detector come from users and clients: any bytes must give a
// refusal or streams whose lengths and rates are finite and not negative, a video stream's rate
// being that of a whole frame time.
#include "platform/media/media_detector.h"
#include "platform/media/media_ids.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace orvane;
using namespace orvane::media;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET); // libavformat's complaints about the bytes it is given
    const int fd = ::memfd_create("media", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size && ::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return 0;
    }
    MediaDetector det;
    if (det.put_Filename("/proc/self/fd/" + std::to_string(fd)) == S_OK) {
        long count = 0;
        if (det.get_OutputStreams(&count) != S_OK || count < 1)
            std::abort();
        for (long i = 0; i < count; ++i) {
            if (det.put_CurrentStream(i) != S_OK)
                std::abort();
            Guid type;
            double length = -1, rate = -1;
            if (det.get_StreamType(&type) != S_OK || det.get_StreamLength(&length) != S_OK ||
                det.get_FrameRate(&rate) != S_OK)
                std::abort();
            if (!std::isfinite(length) || length < 0 || !std::isfinite(rate) || rate < 0)
                std::abort();
            if (type != MEDIATYPE_Video && rate != 0)
                std::abort();
        }
        if (det.put_CurrentStream(count) != E_INVALIDARG)
            std::abort();
    }
    ::close(fd);
    return 0;
}
