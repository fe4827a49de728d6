#include "platform/logging/log.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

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

// The one catch of any exception type: runs Fn and gives the text of what escaped it, or
// nothing when it returned.
template <typename F> std::optional<std::string> Contain(F &&Fn)
{
    try {
        Fn();
        return std::nullopt;
    } catch (const std::exception &e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("unknown exception");
    }
}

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
    // A sink that fails cannot report it anywhere but the default place.
    if (Contain([&] { s.sink(L, Category, Message); }))
        WriteToStderr(Level::Error, "log", "the log sink failed");
    t_inSink = false;
}

void CurrentException(const Category &Where, std::string_view Context, Level L)
{
    std::string text(Context);
    const std::exception_ptr e = std::current_exception();
    if (!e)
        text += ": no exception";
    else
        text.append(": ").append(*Contain([&] { std::rethrow_exception(e); }));
    Write(L, Where.Name(), text);
}

namespace detail {

bool RunGuarded(const Category &Log, std::string_view Where, Level L, std::string *What,
                void (*Call)(void *), void *Fn)
{
    std::optional<std::string> escaped = Contain([&] { Call(Fn); });
    if (!escaped)
        return true;
    std::string text(Where);
    text.append(": ").append(*escaped);
    Write(L, Log.Name(), text);
    if (What)
        *What = std::move(*escaped);
    return false;
}

} // namespace detail

} // namespace orvane::logging
