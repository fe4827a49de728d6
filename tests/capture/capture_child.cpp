// A process that captures a virtual deck's tape into a file, for the tests that kill it at
// random moments or run it under a file size limit.
//   capture_child TAPE FILE TYPE [FSIZE | progress]
// Prints "running" once the capture runs and "finished <dropped> <captured 0/1> <fault>" at its
// end. With "progress" it also prints "written <n>" each time the first n frames are in the file,
// so a test that kills it knows what the file must hold.
#include "capture_test_util.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

using namespace orvane;
using namespace std::chrono_literals;

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const bool progress = argc >= 5 && std::string(argv[4]) == "progress";
    if (argc >= 5 && !progress) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        const rlim_t size = rlim_t(std::strtoull(argv[4], nullptr, 10));
        const rlimit limit{size, size};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
    }
    auto deck = test::MakeDeck(argv[1]);
    test::CaptureWindow w;
    TDVCaptureOptions options;
    if (progress)
        options.BeforeWrite = [](uint32_t Frame) {
            // Runs before frame n is written: the n before it are written.
            if (Frame > 0) {
                std::printf("written %u\n", Frame);
                std::fflush(stdout);
            }
        };
    TDVCapture capture(argv[2], deck->CreateFilter(), uint8_t(std::atoi(argv[3])), w.Wnd(),
                       options);
    const auto prepared = w.WaitFor<TCapturePrepared>(60s);
    if (!prepared || prepared->Result != 0)
        return 3;
    capture.Run();
    std::printf("running\n");
    std::fflush(stdout);
    const auto finished = w.WaitFor<TCaptureFinished>(120s);
    if (!finished)
        return 4;
    std::printf("finished %d %d %u\n", int(finished->Dropped), finished->Captured ? 1 : 0,
                uint32_t(finished->Fault));
    return 0;
}
