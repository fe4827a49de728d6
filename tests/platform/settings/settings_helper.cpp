// A second process for the key-store tests.
//   settings_helper set FOLDER KEY NAME TEXT     stores a string value and exits
//   settings_helper churn FOLDER VALUES          saves generations 1, 2, ... of VALUES values
//                                                each, one batch per generation, until killed
//   settings_helper crash FOLDER STAGE           saves generation 1, then dies by SIGKILL at
//                                                STAGE ("temp" or "renamed") of saving 2
#include "platform/settings/key_store.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

using orvane::settings::KeyStore;
using orvane::settings::Value;
using orvane::settings::WriteStage;

namespace {

void SaveGeneration(KeyStore &store, uint32_t generation, int values)
{
    KeyStore::Batch batch(store);
    for (int i = 0; i < values; ++i)
        store.SetValue("Gen\\" + std::to_string(i), "g", Value::Dword(generation));
    store.SetValue("Gen", "count", Value::Dword(static_cast<uint32_t>(values)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && !std::strcmp(argv[1], "set")) {
        KeyStore store(argv[2]);
        store.SetValue(argv[3], argv[4], Value::String(argv[5]));
        return store.Flush() ? 0 : 1;
    }
    if (argc == 4 && !std::strcmp(argv[1], "churn")) {
        KeyStore store(argv[2]);
        const int values = std::atoi(argv[3]);
        for (uint32_t generation = 1;; ++generation) {
            SaveGeneration(store, generation, values);
            if (!store.Flush())
                return 1;
        }
    }
    if (argc == 4 && !std::strcmp(argv[1], "crash")) {
        static std::atomic<bool> armed{false};
        const WriteStage stage =
            std::strcmp(argv[3], "temp") == 0 ? WriteStage::TempWritten : WriteStage::Renamed;
        KeyStore::Options options;
        options.write_observer = [stage](WriteStage s) {
            if (armed && s == stage)
                std::raise(SIGKILL);
        };
        KeyStore store(argv[2], options);
        SaveGeneration(store, 1, 50);
        if (!store.Flush())
            return 1;
        armed = true;
        SaveGeneration(store, 2, 50);
        store.Flush();
        return 2; // not reached
    }
    return 64;
}
