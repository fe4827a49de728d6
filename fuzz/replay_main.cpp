// Drives a libFuzzer entry point without libFuzzer, so that ordinary (sanitizer) builds run
// every fuzz target as a test: each file of the corpus folder given on the command line, then
// a bounded number of deterministic mutations of them (truncations, bit flips, splices) and of
// random bytes. Any crash or sanitizer report fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> load_corpus(const char *dir)
{
    std::vector<Bytes> corpus;
    std::error_code ec;
    if (!dir || !std::filesystem::is_directory(dir, ec))
        return corpus;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto &path : files) {
        std::ifstream in(path, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

void run(const Bytes &input)
{
    // Copy into an exactly sized heap block so that reads past the end are caught.
    auto *copy = new uint8_t[input.size() ? input.size() : 1];
    std::copy(input.begin(), input.end(), copy);
    LLVMFuzzerTestOneInput(copy, input.size());
    delete[] copy;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Bytes> corpus = load_corpus(argc > 1 ? argv[1] : nullptr);
    for (const auto &input : corpus)
        run(input);

    std::mt19937 rng(20261212);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3000;
    for (int i = 0; i < rounds; ++i) {
        Bytes input;
        if (!corpus.empty() && i % 4 != 0) {
            input = corpus[rng() % corpus.size()];
            switch (rng() % 4) {
            case 0: // truncate
                input.resize(input.empty() ? 0 : rng() % input.size());
                break;
            case 1: // flip a few bytes
                for (int k = 0, n = 1 + rng() % 8; k < n && !input.empty(); ++k)
                    input[rng() % input.size()] ^= uint8_t(1u << (rng() % 8));
                break;
            case 2: { // splice with another corpus entry
                const Bytes &other = corpus[rng() % corpus.size()];
                size_t cut = input.empty() ? 0 : rng() % input.size();
                input.resize(cut);
                size_t from = other.empty() ? 0 : rng() % other.size();
                input.insert(input.end(), other.begin() + long(from), other.end());
                break;
            }
            default: // overwrite a run with extreme values
                for (size_t k = 0, at = input.empty() ? 0 : rng() % input.size();
                     k < 4 && at + k < input.size(); ++k)
                    input[at + k] = (rng() & 1) ? 0xFF : 0x00;
            }
        } else {
            input.resize(rng() % 4096);
            for (auto &b : input)
                b = uint8_t(rng());
        }
        run(input);
    }
    std::printf("replayed %zu corpus inputs and %d generated inputs\n", corpus.size(), rounds);
    return 0;
}
