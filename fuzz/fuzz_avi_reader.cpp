// AVI files come from users and other programs: any bytes must open to a status or an index
// whose every sample reads inside the file, and the splitter must take or refuse the file.
#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/dv_stream_format.h"
#include "platform/media/file_source.h"
#include "platform/media/riff_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace orvane;
using namespace orvane::media;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An in-memory file gives the input a path that the AVI reader and the file source filter can
    // both open; if one cannot be made, the input is skipped.
    const int fd = ::memfd_create("avi", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    // An empty input writes nothing and is tried as an empty file; a short write skips the input
    // rather than testing a cut-off copy.
    if (size && ::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    AviFile f;
    if (f.Open(path) == AviStatus::Ok) {
        std::vector<uint8_t> buf(1 << 16);
        size_t reads = 0;
        for (size_t s = 0; s < f.Streams().size(); ++s) {
            const auto &index = f.Streams()[s].index;
            // The reads counter is shared across all streams, so at most 4096 samples are read per
            // input, however large the indexes are.
            for (size_t n = 0; n < index.size() && reads < 4096; ++n, ++reads) {
                const int64_t got = f.ReadSample(int(s), n, buf.data(), buf.size());
                if (got > 0) {
                    orvane::dv::DVFrameInfo info;
                    // Audio is only injected into samples that pass the DV frame check, with the
                    // sample count chosen by the frame's standard: 1920 for PAL, 1602 otherwise.
                    if (orvane::dv::CheckDVFrame(buf.data(), size_t(got), &info) ==
                        orvane::dv::DVFrameError::None) {
                        const bool pal = info.standard == orvane::dv::DVStandard::PAL;
                        std::vector<uint8_t> pcm(1944 * 4, 0x55);
                        InjectDvAudio(buf.data(), size_t(got), pcm.data(), pal ? 1920 : 1602,
                                      48000);
                    }
                }
            }
        }
        std::vector<uint8_t> tag;
        f.ReadData(FourCC("ORVA"), tag, 1025);
    }
    // What a special AVI's tag needs: the headers and the first chunks, within the file.
    AviFile headers;
    if (headers.Open(path, AviFile::Reads::HeadersOnly) == AviStatus::Ok) {
        std::vector<uint8_t> buf(1025);
        // The bound s <= size also asks for the first sample of a stream number one past the last
        // one.
        for (size_t s = 0; s <= headers.Streams().size(); ++s)
            if (headers.ReadFirstSample(int(s), buf.data(), buf.size()) > int64_t(buf.size()))
                std::abort();
        // For example, a 1000-byte file allows at most 10192 bytes read by the headers-only open.
        if (headers.BytesRead() > 2 * size + 8192)
            std::abort();
    }

    FilterGraph g;
    FilterPtr source, splitter = AviSplitter::Create();
    if (Succeeded(FileSourceFilter::Create(path, source))) {
        g.AddFilter(source, "Source");
        g.AddFilter(splitter, "AVI Splitter");
        if (Succeeded(g.ConnectDirect(source->GetPin(0), splitter->GetPin(0), nullptr))) {
            REFERENCE_TIME d = 0;
            splitter->GetSeeking()->GetDuration(&d);
        }
        g.Clear();
    }
    ::close(fd);
    return 0;
}
