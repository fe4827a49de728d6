// The log's lines while a test runs, as "<level> <category>: <message>", from any thread;
// the sink the test found is put back at the end.
#pragma once

#include "platform/logging/log.h"

#include <mutex>
#include <string>
#include <vector>

namespace orvane::test {

class LogLines {
public:
    LogLines()
        : previous_(
              logging::SetLogSink([this](logging::Level L, std::string_view C, std::string_view M) {
                  std::lock_guard<std::mutex> l(m_);
                  lines_.push_back(std::string(logging::LevelName(L)) + " " + std::string(C) +
                                   ": " + std::string(M));
              }))
    {
    }
    ~LogLines() { logging::SetLogSink(std::move(previous_)); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> l(m_);
        return lines_;
    }

private:
    std::mutex m_;
    std::vector<std::string> lines_;
    logging::Sink previous_;
};

} // namespace orvane::test
