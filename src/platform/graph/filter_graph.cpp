/*
 * Keeps the graph's filters with unique names under one recursive mutex, so methods that call each
 * other, such as Connect calling ConnectDirect and Filters, can lock it again. Connections are
 * made by the pins; the graph checks directions, membership and stopped state first, and Connect
 * searches for intermediate filters when a direct connection fails. Pause, Run and Stop walk
 * RenderOrder, downstream first, and a failed Pause or Run stops the whole graph. Events from
 * filters wait in a capped queue under a separate mutex.
 */
#include "platform/graph/filter_graph.h"

#include <algorithm>
#include <map>
#include <set>

namespace orvane {

namespace {

// ConnectVia calls at depths 0 to 3 each insert one filter, so a chain has at most four filters
// between the two pins.
constexpr int kMaxConnectDepth = 4;
// Run starts the filters' stream time this far ahead of the clock, so that every filter is
// running before the first sample is due.
constexpr REFERENCE_TIME kRunLead = 100000;

} // namespace

FilterGraph::FilterGraph(FilterClassesPtr Classes) : classes_(std::move(Classes)) {}

HRESULT FilterGraph::CreateFilter(const Guid &Clsid, FilterPtr &Filter) const
{
    Filter.reset();
    return classes_ ? classes_->Create(Clsid, Filter) : REGDB_E_CLASSNOTREG;
}

FilterGraph::~FilterGraph()
{
    // Clearing here stops, disconnects and detaches every filter before the graph goes away.
    Clear();
}

std::string FilterGraph::UniqueName(const std::string &Name) const
{
    auto taken = [this](const std::string &n) {
        return std::any_of(filters_.begin(), filters_.end(),
                           [&](const Entry &e) { return e.name == n; });
    };
    if (!taken(Name))
        return Name;
    // Example: with "Decoder" and "Decoder 1" taken, the name becomes "Decoder 2".
    for (int i = 1;; ++i) {
        std::string candidate = Name + " " + std::to_string(i);
        if (!taken(candidate))
            return candidate;
    }
}

HRESULT FilterGraph::AddFilter(const FilterPtr &Filter, const std::string &Name)
{
    if (!Filter)
        return E_POINTER;
    std::lock_guard<std::recursive_mutex> l(m_);
    // Adding a filter already in this graph is S_FALSE and changes nothing.
    for (const auto &e : filters_)
        if (e.filter == Filter)
            return S_FALSE;
    // A filter joined to another graph is refused rather than moved.
    if (Filter->Graph())
        return E_INVALIDARG;
    const std::string name = UniqueName(Name.empty() ? Filter->ObjectName() : Name);
    HRESULT hr = Filter->JoinFilterGraph(this, name);
    if (Failed(hr))
        return hr;
    // The filter takes the graph's current clock, which may be null.
    Filter->SetSyncSource(clock_);
    filters_.push_back({Filter, name});
    return S_OK;
}

HRESULT FilterGraph::RemoveFilter(BaseFilter *Filter)
{
    std::lock_guard<std::recursive_mutex> l(m_);
    auto it = std::find_if(filters_.begin(), filters_.end(),
                           [&](const Entry &e) { return e.filter.get() == Filter; });
    if (it == filters_.end())
        return VFW_E_NOT_FOUND;
    FilterPtr keep = it->filter; // alive until it has left the graph
    // Every peer is checked before anything changes, so a refusal leaves the filter connected and
    // in the graph.
    for (BasePin *pin : keep->EnumPins()) {
        BasePin *peer = pin->GetConnected();
        if (peer && peer->Filter() && !peer->Filter()->IsStopped())
            return VFW_E_NOT_STOPPED;
    }
    keep->Stop();
    // Both sides are stopped by now, as BreakConnection needs: the peers were checked above and
    // the filter was just stopped.
    for (BasePin *pin : keep->EnumPins())
        BreakConnection(pin);
    filters_.erase(it);
    // Clearing the clock and graph pointer lets the filter be added to a graph again.
    keep->SetSyncSource(nullptr);
    keep->JoinFilterGraph(nullptr, std::string());
    return S_OK;
}

HRESULT FilterGraph::AddSourceFilter(const std::string &FileName, const std::string &Name,
                                     FilterPtr *Filter)
{
    if (!classes_)
        return REGDB_E_CLASSNOTREG;
    FilterPtr source;
    HRESULT hr = classes_->CreateSource(FileName, source);
    if (Failed(hr))
        return hr;
    hr = AddFilter(source, Name);
    if (Failed(hr))
        return hr;
    if (Filter)
        *Filter = source;
    return S_OK;
}

std::vector<FilterPtr> FilterGraph::Filters() const
{
    std::lock_guard<std::recursive_mutex> l(m_);
    std::vector<FilterPtr> out;
    for (const auto &e : filters_)
        out.push_back(e.filter);
    return out;
}

FilterPtr FilterGraph::FindFilterByName(const std::string &Name) const
{
    std::lock_guard<std::recursive_mutex> l(m_);
    for (const auto &e : filters_)
        if (e.name == Name)
            return e.filter;
    return nullptr;
}

HRESULT FilterGraph::ConnectDirect(BasePin *Out, BasePin *In, const MediaType *Type)
{
    if (!Out || !In)
        return E_POINTER;
    if (Out->Direction() != PinDirection::Output || In->Direction() != PinDirection::Input)
        return VFW_E_INVALID_DIRECTION;
    std::lock_guard<std::recursive_mutex> l(m_);
    // Both filters must have joined this graph; the check runs under m_, so RemoveFilter cannot
    // take one out in between.
    if (Out->Filter()->Graph() != this || In->Filter()->Graph() != this)
        return VFW_E_NOT_IN_GRAPH;
    return Out->Connect(In, Type);
}

HRESULT FilterGraph::Connect(BasePin *Out, BasePin *In)
{
    if (!Out || !In)
        return E_POINTER;
    std::lock_guard<std::recursive_mutex> l(m_);
    HRESULT hr = ConnectDirect(Out, In, nullptr);
    if (Succeeded(hr))
        return hr;
    // These errors are returned as they stand; any other failure starts the search for
    // intermediate filters.
    if (hr == VFW_E_ALREADY_CONNECTED || hr == VFW_E_NOT_IN_GRAPH || hr == VFW_E_NOT_STOPPED)
        return hr;
    return ConnectVia(Out, In, 0);
}

HRESULT FilterGraph::ConnectVia(BasePin *Out, BasePin *In, int Depth)
{
    if (Depth >= kMaxConnectDepth)
        return VFW_E_CANNOT_CONNECT;
    // Called with m_ held by Connect; Filters locks it again, which the recursive mutex allows.
    const std::vector<FilterPtr> candidates = Filters();
    for (const FilterPtr &f : candidates) {
        // The two end filters are never used as intermediates.
        if (f.get() == Out->Filter() || f.get() == In->Filter())
            continue;
        for (BasePin *mid : f->EnumPins()) {
            if (mid->Direction() != PinDirection::Input || mid->IsConnected())
                continue;
            // Out is joined to the first free input of f that accepts it; on failure the next
            // input is tried.
            if (Failed(Out->Connect(mid, nullptr)))
                continue;
            // Output pins may appear only once the input is connected (a splitter's streams).
            for (BasePin *next : f->EnumPins()) {
                if (next->Direction() != PinDirection::Output || next->IsConnected())
                    continue;
                if (Succeeded(ConnectDirect(next, In, nullptr)) ||
                    Succeeded(ConnectVia(next, In, Depth + 1)))
                    return S_OK;
            }
            // No output of f reached In, so the link from Out to f is undone before the next input
            // or filter is tried.
            Disconnect(Out);
        }
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Disconnect(BasePin *Pin)
{
    if (!Pin)
        return E_POINTER;
    std::lock_guard<std::recursive_mutex> l(m_);
    BasePin *peer = Pin->GetConnected();
    auto stopped = [](BasePin *p) { return !p || !p->Filter() || p->Filter()->IsStopped(); };
    // Refused unless the graph and each pin's filter are stopped; a missing peer or filter counts
    // as stopped.
    if (state_ != FilterState::Stopped || !stopped(Pin) || !stopped(peer))
        return VFW_E_NOT_STOPPED;
    BreakConnection(Pin);
    return S_OK;
}

void FilterGraph::BreakConnection(BasePin *Pin)
{
    BasePin *peer = Pin->GetConnected();
    // The output side first: it gives back the allocator before the input forgets it.
    if (Pin->Direction() == PinDirection::Output) {
        Pin->Disconnect();
        if (peer)
            peer->Disconnect();
    } else {
        if (peer)
            peer->Disconnect();
        Pin->Disconnect();
    }
}

std::vector<FilterPtr> FilterGraph::RenderOrder() const
{
    // Repeatedly take the filters whose connected outputs all lead to filters already taken.
    std::vector<FilterPtr> remaining = Filters();
    std::vector<FilterPtr> order;
    std::set<BaseFilter *> done;
    // Input pins and unconnected outputs never hold a filter back. For A -> B -> C, pass one takes
    // C, pass two B, pass three A, giving C, B, A.
    while (!remaining.empty()) {
        bool progress = false;
        for (auto it = remaining.begin(); it != remaining.end();) {
            bool ready = true;
            for (BasePin *pin : (*it)->EnumPins()) {
                BasePin *peer = pin->GetConnected();
                if (pin->Direction() == PinDirection::Output && peer &&
                    !done.count(peer->Filter())) {
                    ready = false;
                    break;
                }
            }
            if (ready) {
                done.insert(it->get());
                order.push_back(*it);
                it = remaining.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        if (!progress) { // a cycle: take the rest as they stand
            order.insert(order.end(), remaining.begin(), remaining.end());
            break;
        }
    }
    return order;
}

HRESULT FilterGraph::Pause()
{
    std::lock_guard<std::recursive_mutex> l(m_);
    HRESULT result = S_OK;
    for (const FilterPtr &f : RenderOrder()) {
        HRESULT hr = f->Pause();
        if (Failed(hr) && Succeeded(result))
            result = hr;
    }
    // Every filter was asked to pause even after a failure; then the whole graph is stopped and
    // the first failure returned.
    if (Failed(result)) {
        Stop();
        return result;
    }
    state_ = FilterState::Paused;
    return S_OK;
}

HRESULT FilterGraph::Run()
{
    std::lock_guard<std::recursive_mutex> l(m_);
    if (state_ == FilterState::Running)
        return S_OK;
    // From Stopped the graph pauses first, so pins are active before any filter runs.
    if (state_ == FilterState::Stopped) {
        HRESULT hr = Pause();
        if (Failed(hr))
            return hr;
    }
    REFERENCE_TIME start = 0;
    if (clock_ && Succeeded(clock_->GetTime(&start)))
        start += kRunLead;
    HRESULT result = S_OK;
    for (const FilterPtr &f : RenderOrder()) {
        HRESULT hr = f->Run(start);
        if (Failed(hr) && Succeeded(result))
            result = hr;
    }
    if (Failed(result)) {
        Stop();
        return result;
    }
    state_ = FilterState::Running;
    return S_OK;
}

HRESULT FilterGraph::Stop()
{
    std::lock_guard<std::recursive_mutex> l(m_);
    HRESULT result = S_OK;
    for (const FilterPtr &f : RenderOrder()) {
        HRESULT hr = f->Stop();
        if (Failed(hr) && Succeeded(result))
            result = hr;
    }
    // The graph counts as stopped even when a filter failed to stop; the first failure is
    // returned.
    state_ = FilterState::Stopped;
    return result;
}

FilterState FilterGraph::GetState() const
{
    std::lock_guard<std::recursive_mutex> l(m_);
    return state_;
}

HRESULT FilterGraph::SetSyncSource(std::shared_ptr<IReferenceClock> Clock)
{
    std::lock_guard<std::recursive_mutex> l(m_);
    // The clock may change only while the graph is stopped.
    if (state_ != FilterState::Stopped)
        return VFW_E_NOT_STOPPED;
    clock_ = std::move(Clock);
    for (const auto &e : filters_)
        e.filter->SetSyncSource(clock_);
    return S_OK;
}

HRESULT FilterGraph::SetDefaultSyncSource()
{
    return SetSyncSource(std::make_shared<SystemClock>());
}

std::shared_ptr<IReferenceClock> FilterGraph::GetSyncSource() const
{
    std::lock_guard<std::recursive_mutex> l(m_);
    return clock_;
}

HRESULT FilterGraph::GetDuration(REFERENCE_TIME *Duration)
{
    if (!Duration)
        return E_POINTER;
    HRESULT result = E_NOTIMPL;
    REFERENCE_TIME longest = 0;
    for (const FilterPtr &f : Filters()) {
        bool feedsOthers = false;
        for (BasePin *pin : f->EnumPins())
            if (pin->Direction() == PinDirection::Output && pin->IsConnected())
                feedsOthers = true;
        // Only filters with no connected output are asked; position controls of filters that feed
        // others are ignored.
        IMediaSeeking *seeking = feedsOthers ? nullptr : f->GetSeeking();
        REFERENCE_TIME d = 0;
        if (seeking && Succeeded(seeking->GetDuration(&d))) {
            longest = std::max(longest, d);
            result = S_OK;
        }
    }
    *Duration = longest;
    // E_NOTIMPL when no filter reported a duration, with Duration set to 0.
    return result;
}

void FilterGraph::Clear()
{
    std::lock_guard<std::recursive_mutex> l(m_);
    // Stopped first so that Disconnect's stopped-state check passes for every pin.
    Stop();
    for (const auto &e : filters_)
        for (BasePin *pin : e.filter->EnumPins())
            Disconnect(pin);
    std::vector<Entry> old;
    // The list is emptied before the filters are detached, so the graph no longer lists them while
    // they leave.
    old.swap(filters_);
    for (const auto &e : old) {
        e.filter->SetSyncSource(nullptr);
        e.filter->JoinFilterGraph(nullptr, std::string());
    }
    old.clear(); // filters held only by the graph go here
    // Events still waiting from the removed filters are dropped.
    std::lock_guard<std::mutex> le(eventMutex_);
    events_.clear();
}

void FilterGraph::NotifyEvent(long Code, intptr_t Param1, intptr_t Param2)
{
    std::lock_guard<std::mutex> l(eventMutex_);
    // Once 256 events wait untaken, further events are dropped.
    if (events_.size() < 256)
        events_.emplace_back(Code, Param1, Param2);
}

bool FilterGraph::GetEvent(long &Code, intptr_t &Param1, intptr_t &Param2)
{
    std::lock_guard<std::mutex> l(eventMutex_);
    if (events_.empty())
        return false;
    // Events come out in the order they were notified.
    std::tie(Code, Param1, Param2) = events_.front();
    events_.pop_front();
    return true;
}

} // namespace orvane
