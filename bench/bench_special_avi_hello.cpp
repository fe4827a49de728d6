// What a hello costs in files: the DV file named in the special AVI's tag, its linked project
// file and its frame rate, as a connection reads them before the hello answers. The special AVI
// is one whose OpenDML super index names the same 4 MiB standard index over and over, its tag
// naming the file itself; the argument is the number of super index entries (a million make a
// 21 MB file). The figure that matters: the time per hello stays well under a second and does
// not grow with the entries.
#include "connections/ConnectionFileFacts.h"
#include "connections/LinkedProjectFile.h"
#include "platform/media/media_fixtures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvane;

class NoHost : public ILinkedProjectHost {
public:
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

void BM_HelloFiles(benchmark::State &state)
{
    testing::TempDir dir;
    const std::string file = dir.File("superindex.avi");
    testing::WriteFile(
        file, testing::BuildSuperIndexAvi(uint32_t(state.range(0)), 1u << 19, "<F>" + file));
    NoHost host;
    TLinkedProjectFile linked(host);
    TConnectionFileFacts facts(linked);
    for (auto _ : state) {
        const std::string dv = facts.SpecialAVIDVFile(file);
        std::string project, shift;
        facts.LoadLinkedProjectConfig(dv, project, shift);
        benchmark::DoNotOptimize(facts.GetFileVideoFormat(dv));
        if (dv != file)
            state.SkipWithError("the tag was not read");
    }
}

} // namespace

BENCHMARK(BM_HelloFiles)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
