/*
 * Drives a filter's state changes through its connected pins, and keeps its graph membership, its
 * name in that graph and its clock. Pause activates pins only when leaving Stopped, Run pauses
 * first when needed, and Stop deactivates pins before it records Stopped.
 */
#include "platform/graph/filter.h"

#include "platform/graph/filter_graph.h"

namespace orvane {

BaseFilter::BaseFilter(std::string ObjectName, CritSec *Lock, const Guid &Clsid)
    : lock_(Lock), objectName_(std::move(ObjectName)), clsid_(Clsid)
{
}

BaseFilter::~BaseFilter() = default;

std::vector<BasePin *> BaseFilter::EnumPins()
{
    std::vector<BasePin *> pins;
    const int n = GetPinCount();
    // Null pins from GetPin are skipped, so the vector may be shorter than GetPinCount.
    for (int i = 0; i < n; ++i)
        if (BasePin *p = GetPin(i))
            pins.push_back(p);
    return pins;
}

HRESULT BaseFilter::Stop()
{
    if (IsStopped())
        return S_OK;
    // Not under the filter lock: an inactive pin may wait for its streaming thread, and that
    // thread may need the lock to finish its sample.
    HRESULT result = S_OK;
    for (BasePin *pin : EnumPins()) {
        if (!pin->IsConnected())
            continue;
        HRESULT hr = pin->Inactive();
        // Every connected pin is made inactive even after a failure; the first failure is what
        // Stop returns.
        if (Failed(hr) && Succeeded(result))
            result = hr;
    }
    state_ = FilterState::Stopped;
    return result;
}

HRESULT BaseFilter::Pause()
{
    if (IsStopped()) {
        for (BasePin *pin : EnumPins()) {
            if (!pin->IsConnected())
                continue;
            HRESULT hr = pin->Active();
            // The first pin that fails to activate ends Pause with state_ left as it was.
            if (Failed(hr))
                return hr;
        }
    }
    state_ = FilterState::Paused;
    return S_OK;
}

HRESULT BaseFilter::Run(REFERENCE_TIME Start)
{
    if (IsStopped()) {
        HRESULT hr = Pause();
        if (Failed(hr))
            return hr;
    }
    start_ = Start;
    state_ = FilterState::Running;
    for (BasePin *pin : EnumPins())
        if (pin->IsConnected())
            pin->Run(Start);
    return S_OK;
}

HRESULT BaseFilter::JoinFilterGraph(FilterGraph *Graph, const std::string &Name)
{
    AutoLock l(*lock_);
    graph_ = Graph;
    // Leaving the graph clears the graph name, so Name falls back to the object name.
    graphName_ = Graph ? Name : std::string();
    return S_OK;
}

HRESULT BaseFilter::SetSyncSource(std::shared_ptr<IReferenceClock> Clock)
{
    // The clock has its own mutex, apart from the filter lock.
    std::lock_guard<std::mutex> l(clockMutex_);
    clock_ = std::move(Clock);
    return S_OK;
}

std::shared_ptr<IReferenceClock> BaseFilter::GetSyncSource() const
{
    std::lock_guard<std::mutex> l(clockMutex_);
    return clock_;
}

void BaseFilter::NotifyEvent(long Code, intptr_t Param1, intptr_t Param2)
{
    // With no graph the event is dropped.
    if (FilterGraph *g = graph_.load())
        g->NotifyEvent(Code, Param1, Param2);
}

} // namespace orvane
