// What a settings save costs: the text of a full set of settings, and one whole save to disk
// (format, temporary file, fsync, rename, folder fsync) as the main window's close makes it.
#include "platform/settings/key_store.h"
#include "platform/settings/settings_file.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace orvane::settings;

// About what the program keeps: 25 options, 14 command lists, 20 connection rows.
void Fill(KeyStore &store)
{
    KeyStore::Batch batch(store);
    for (int i = 0; i < 25; ++i)
        store.SetValue("General", "option" + std::to_string(i) + "_Checked", Value::Dword(i & 1));
    for (int id : {11, 12, 13, 21, 22, 23, 31, 32, 41, 42, 51, 52, 61, 62})
        store.SetValue("CmdEvents\\" + std::to_string(id), "CmdList",
                       Value::String("102,103,304,305"));
    for (int row = 0; row < 20; ++row) {
        const std::string key = "Connections\\" + std::to_string(row);
        store.SetValue(key, "Description", Value::String("Editor " + std::to_string(row)));
        for (const char *name :
             {"UseDefault", "Offset", "Sensitivity", "HideType", "Hide", "TCComp"})
            store.SetValue(key, name, Value::Dword(row));
        store.SetValue(key, "Mask", Value::String("*Video*"));
    }
}

std::filesystem::path MakeFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void BM_FormatAndParse(benchmark::State &state)
{
    const auto folder = MakeFolder();
    std::string text;
    {
        KeyStore store(folder);
        Fill(store);
        store.Flush();
    }
    bool missing = false;
    ReadSmallFile(folder / "settings.conf", kMaxSettingsFileSize, text, missing);
    ParseResult parsed;
    for (auto _ : state) {
        parsed = ParseSettingsText(text);
        benchmark::DoNotOptimize(FormatSettingsText(parsed.root));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FormatAndParse);

void BM_SaveToDisk(benchmark::State &state)
{
    const auto folder = MakeFolder();
    {
        KeyStore store(folder);
        Fill(store);
        uint32_t n = 0;
        for (auto _ : state) {
            store.SetValue("General", "counter", Value::Dword(++n));
            if (!store.Flush())
                state.SkipWithError("save failed");
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMillisecond);

// 20 hellos of new editors in a burst, each storing the whole parameter table (256 rows, about
// 65 KB of file), until the last one is in the file: the saves they cost, with the program's
// save delay (250 ms) and without one (0, the anchor: a save per change the writer sees).
void BM_HelloBurstSaves(benchmark::State &state)
{
    const auto folder = MakeFolder();
    KeyStore::Options options;
    options.save_delay = std::chrono::milliseconds(state.range(0));
    uint64_t saves = 0;
    {
        KeyStore store(folder, options);
        Fill(store);
        store.Flush();
        const uint64_t before = store.FileWrites();
        for (auto _ : state) {
            for (int hello = 0; hello < 20; ++hello) {
                Key table;
                for (int row = 0; row < 236 + hello; ++row) {
                    auto &values =
                        table.subkeys.emplace(std::to_string(row), std::make_unique<Key>())
                            .first->second->values;
                    values.emplace("Description", Value::String("Editor " + std::to_string(row)));
                    for (const char *name : {"UseDefault", "Offset", "Sensitivity", "HideType",
                                             "Hide", "TCComp", "LastSeen", "Edited"})
                        values.emplace(name, Value::Dword(uint32_t(row)));
                    values.emplace("Mask", Value::String("*Video*"));
                }
                store.ReplaceSubKeys("Connections", std::move(table));
                // A hello every few milliseconds, as editors starting together send them.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            // The rest runs out, then whatever is left is saved.
            std::this_thread::sleep_for(2 * options.save_delay);
            store.Flush();
        }
        saves = store.FileWrites() - before;
    }
    state.counters["saves_per_burst"] = double(saves) / double(state.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HelloBurstSaves)
    ->ArgName("delay_ms")
    ->Arg(0)
    ->Arg(250)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
