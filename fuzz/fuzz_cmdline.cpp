// Command lines come from whoever starts the program: any parameters must give one start mode,
// and the switch test must agree with a plain reference reading of the rule.
#include "panel/Orvane_Config.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool ReferenceMatch(const std::string &p, const std::string &word)
{
    if (p.size() != word.size() + 1 || (p[0] != '/' && p[0] != '-'))
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = p[i + 1];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c != word[i])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Parameters are separated by NUL bytes, as the kernel hands them over.
    std::vector<std::string> params(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            params.emplace_back();
        else
            params.back() += char(data[i]);
    }
    const orvane::TStartMode mode = orvane::StartModeFromParams(params);
    for (const char *word : {"AUTOMATION", "EMBEDDING", "REGSERVER", "UNREGSERVER"}) {
        bool expected = false;
        for (const auto &p : params)
            expected = expected || ReferenceMatch(p, word);
        if (orvane::FindCmdLineSwitch(params, word) != expected)
            std::abort();
    }
    if (mode != orvane::TStartMode::Standalone &&
        !orvane::FindCmdLineSwitch(params, "AUTOMATION") &&
        !orvane::FindCmdLineSwitch(params, "EMBEDDING") &&
        !orvane::FindCmdLineSwitch(params, "REGSERVER") &&
        !orvane::FindCmdLineSwitch(params, "UNREGSERVER"))
        std::abort();
    return 0;
}
