#include "platform/logging/log.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace orvane::logging {

namespace {

void WriteToStderr(Level L, std::string_view Category, std::string_view Message)
{
    const std::string line = FormatLine(L, Category, Message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

struct State {
    std::mutex m; // guards sink and serialises the calls to it
    Sink sink = WriteToStderr;
};

State &TheState()
{
    static State state; // made on first use: logging works during static initialisation too
    return state;
}

thread_local bool t_inSink = false;

} // namespace

const char *LevelName(Level L)
{
    switch (L) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    return "error";
}

std::string FormatLine(Level L, std::string_view Category, std::string_view Message)
{
    std::string line = "orvane.";
    line.append(Category).append(" ").append(LevelName(L)).append(": ").append(Message);
    return line;
}

Sink SetLogSink(Sink NewSink)
{
    State &s = TheState();
    std::lock_guard<std::mutex> l(s.m);
    Sink old = std::move(s.sink);
    s.sink = NewSink ? std::move(NewSink) : Sink(WriteToStderr);
    return old;
}

void Write(Level L, std::string_view Category, std::string_view Message)
{
    if (t_inSink)
        return;
    State &s = TheState();
    std::lock_guard<std::mutex> l(s.m);
    t_inSink = true;
    try {
        s.sink(L, Category, Message);
    } catch (...) {
        // A sink that fails cannot report it anywhere but the default place.
        WriteToStderr(Level::Error, "log", "the log sink failed");
    }
    t_inSink = false;
}

void CurrentException(const Category &Where, std::string_view Context, Level L)
{
    std::string text(Context);
    try {
        const std::exception_ptr e = std::current_exception();
        if (e)
            std::rethrow_exception(e);
        text += ": no exception";
    } catch (const std::exception &e) {
        text.append(": ").append(e.what());
    } catch (...) {
        text += ": unknown exception";
    }
    Write(L, Where.Name(), text);
}

} // namespace orvane::logging
