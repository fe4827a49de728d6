// What loading the stored connection parameter rows costs at start-up, by the number of rows:
// listing the row keys, reading each row's values from the settings and building the sorted
// table (the work grows as N log N); and a hello that adds a row and stores the whole table.
#include "panel/ConnectionParamsRegStorage.h"
#include "panel/unOrvane_RegUtils.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace orvane;

std::filesystem::path MakeFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// N rows as a flood of hellos left them: every row under a key of its own.
void StoreRows(int Rows)
{
    RegBatch batch;
    for (int i = 0; i < Rows; ++i) {
        const std::string section = reg::ConnectionSection(i);
        RegWriteString(section, reg::Description, "Editor " + std::to_string(Rows - i));
        RegWriteBool(section, reg::UseDefault, true);
        RegWriteInteger(section, reg::Offset, 0);
        RegWriteInteger(section, reg::Sensitivity, 2);
        RegWriteInteger(section, reg::HideType, 0);
        RegWriteString(section, reg::Mask, "");
        RegWriteBool(section, reg::Hide, false);
        RegWriteInteger(section, reg::TCComp, 0);
    }
}

void BM_LoadConnectionParams(benchmark::State &state)
{
    const auto folder = MakeFolder();
    UseSettingsFolder(folder);
    StoreRows(int(state.range(0)));
    TConnectionParamsRegStorage storage;
    TConnectionParamsTable table;
    for (auto _ : state) {
        storage.LoadConnectionParams(table, 0, 2);
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetComplexityN(state.range(0));
    state.counters["rows"] = double(table.Count());
    CloseSettingsRegistry();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadConnectionParams)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// A hello of a new name with the rows at their bound: the row is added, the oldest row of
// defaults goes and the table is stored.
void BM_HelloAtTheBound(benchmark::State &state)
{
    const auto folder = MakeFolder();
    UseSettingsFolder(folder);
    TConnectionParamsRegStorage storage;
    TSyncParams effective;
    TConnectionParameters params(effective, storage, [] { return std::nullopt; });
    int64_t now = 0;
    params.Now = [&] { return ++now; };
    int i = 0;
    for (int k = 0; k < int(kMaxDefaultParamsRows); ++k)
        params.AddConnectionParams("Editor " + std::to_string(i++));
    for (auto _ : state)
        params.AddConnectionParams("Editor " + std::to_string(i++));
    state.counters["rows"] = double(params.Table.Count());
    CloseSettingsRegistry();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HelloAtTheBound)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
