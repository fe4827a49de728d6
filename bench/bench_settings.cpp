// What a settings save costs: the text of a full set of settings, and one whole save to disk
// (format, temporary file, fsync, rename, folder fsync) as the main window's close makes it.
#include "platform/settings/key_store.h"
#include "platform/settings/settings_file.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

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

} // namespace

BENCHMARK_MAIN();
