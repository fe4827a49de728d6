// The filter graph: the filters of one stream, their connections, their common state and
// clock, and a graph builder's Connect.
//
// State changes go to the filters downstream first (renderers before sources), so a filter
// is ready before anything is pushed into it and stops taking samples before its upstream
// stops pushing. Connect joins two pins directly or, failing that, through filters already in
// the graph that are still unconnected, the way a graph builder does. The filters a graph can
// make itself come from the table of filter classes it was given.
#pragma once

#include "platform/graph/filter.h"
#include "platform/graph/filter_classes.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane {

class FilterGraph {
public:
    // Classes: the filters the graph can make; without a table it makes none.
    explicit FilterGraph(FilterClassesPtr Classes = nullptr);
    ~FilterGraph();
    FilterGraph(const FilterGraph &) = delete;
    FilterGraph &operator=(const FilterGraph &) = delete;

    HRESULT AddFilter(const FilterPtr &Filter, const std::string &Name);
    // Stops the filter, breaks its connections and takes it out of the graph; VFW_E_NOT_STOPPED,
    // with nothing changed, while a filter it is connected to is not stopped.
    HRESULT RemoveFilter(BaseFilter *Filter);
    // The source filter for the file from the graph's table, added to the graph.
    HRESULT AddSourceFilter(const std::string &FileName, const std::string &Name,
                            FilterPtr *Filter);
    // A filter of the class from the graph's table (not added); REGDB_E_CLASSNOTREG when the
    // table has no such class.
    HRESULT CreateFilter(const Guid &Clsid, FilterPtr &Filter) const;
    std::vector<FilterPtr> Filters() const;
    FilterPtr FindFilterByName(const std::string &Name) const;

    HRESULT ConnectDirect(BasePin *Out, BasePin *In, const MediaType *Type);
    HRESULT Connect(BasePin *Out, BasePin *In);
    // Breaks the connection of Pin on both sides; VFW_E_NOT_STOPPED, with nothing broken,
    // unless the graph and the filters of both pins are stopped.
    HRESULT Disconnect(BasePin *Pin);

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    FilterState GetState() const;

    // Null removes the clock: the filters then run without one.
    HRESULT SetSyncSource(std::shared_ptr<IReferenceClock> Clock);
    // The system reference clock.
    HRESULT SetDefaultSyncSource();
    std::shared_ptr<IReferenceClock> GetSyncSource() const;

    // The longest duration any renderer of the graph reports through its position control.
    HRESULT GetDuration(REFERENCE_TIME *Duration);

    // Stops the graph, breaks every connection and removes every filter.
    void Clear();

    // Events from the filters (EC_COMPLETE, EC_ERRORABORT, ...), kept until taken.
    void NotifyEvent(long Code, intptr_t Param1, intptr_t Param2);
    bool GetEvent(long &Code, intptr_t &Param1, intptr_t &Param2);

    // Whether tools may inspect this graph. Kept for the callers that set it; nothing here
    // publishes graphs.
    bool GraphEdit = false;

private:
    struct Entry {
        FilterPtr filter;
        std::string name;
    };
    // Filters ordered downstream first.
    std::vector<FilterPtr> RenderOrder() const;
    HRESULT ConnectVia(BasePin *Out, BasePin *In, int Depth);
    // Breaks both sides of the connection of Pin, whose filters the caller has stopped.
    void BreakConnection(BasePin *Pin);
    std::string UniqueName(const std::string &Name) const;

    const FilterClassesPtr classes_;
    mutable std::recursive_mutex m_;
    std::vector<Entry> filters_;
    FilterState state_ = FilterState::Stopped;
    std::shared_ptr<IReferenceClock> clock_;

    std::mutex eventMutex_;
    std::deque<std::tuple<long, intptr_t, intptr_t>> events_;
};

} // namespace orvane
