// The clean-up of a step that fails: runs a function when its scope is left by an exception,
// and not when the scope ends normally. It stands where a catch would only clean up and throw
// again, so that the only catch of every exception type stays the boundary's.
#pragma once

#include <exception>
#include <utility>

namespace orvane::logging {

template <typename F> class OnUnwind {
public:
    explicit OnUnwind(F Fn) : fn_(std::move(Fn)) {}
    ~OnUnwind()
    {
        if (std::uncaught_exceptions() > pending_)
            fn_();
    }
    OnUnwind(const OnUnwind &) = delete;
    OnUnwind &operator=(const OnUnwind &) = delete;

private:
    F fn_; // must not throw: it runs while an exception is on its way
    int pending_ = std::uncaught_exceptions();
};

} // namespace orvane::logging
