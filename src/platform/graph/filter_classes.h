// The filter classes a graph can make, as a media library keeps its list of demuxers: filters
// by class identifier, and the source filter for file names (the graph builder's
// AddSourceFilter). There is no process-wide table: whoever builds a graph gives it the table
// it wants (the engine its media filters, a capture graph or a test its own), and graphs only
// read it, so one table may serve graphs on any thread.
#pragma once

#include "platform/graph/filter.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

// The class is not in the table: the graph knows no such filter.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);

using FilterFactory = std::function<FilterPtr()>;
using SourceFilterFactory = std::function<HRESULT(const std::string &FileName, FilterPtr &Filter)>;

class FilterClasses {
public:
    // A later entry for the same class replaces the earlier one.
    FilterClasses &Add(const Guid &Clsid, FilterFactory Factory);
    FilterClasses &SetSourceFactory(SourceFilterFactory Factory);

    // REGDB_E_CLASSNOTREG for a class the table does not hold.
    HRESULT Create(const Guid &Clsid, FilterPtr &Filter) const;
    HRESULT CreateSource(const std::string &FileName, FilterPtr &Filter) const;

private:
    std::vector<std::pair<Guid, FilterFactory>> classes_;
    SourceFilterFactory source_;
};

using FilterClassesPtr = std::shared_ptr<const FilterClasses>;

} // namespace orvane
