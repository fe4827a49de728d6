// Helpers for tests that check written files with the installed ffprobe / ffmpeg.
#pragma once

#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace orvane::testing {

// Runs a shell command; its standard output, and its exit status in *status.
inline std::string RunCommand(const std::string &cmd, int *status = nullptr)
{
    std::string out;
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int rc = ::pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

inline bool HaveTool(const std::string &name)
{
    int status = 0;
    RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

// One "key=value" of ffprobe's flat output, e.g. Probe(file, "streams.stream.0.codec_tag_string").
inline std::string FlatValue(const std::string &flat, const std::string &key)
{
    const std::string needle = key + "=";
    size_t at = 0;
    while ((at = flat.find(needle, at)) != std::string::npos) {
        if (at == 0 || flat[at - 1] == '\n') {
            size_t start = at + needle.size(), end = flat.find('\n', start);
            std::string v = flat.substr(start, end - start);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                v = v.substr(1, v.size() - 2);
            return v;
        }
        at += needle.size();
    }
    return {};
}

inline std::string ProbeStreams(const std::string &file)
{
    return RunCommand("ffprobe -v error -count_packets -show_streams -show_format -of flat '" +
                      file + "' 2>/dev/null");
}

} // namespace orvane::testing
