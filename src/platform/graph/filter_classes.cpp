/*
 * Holds a list of class identifiers with filter factories plus one factory for source filters, and
 * builds filters from them on request.
 */
#include "platform/graph/filter_classes.h"

#include <algorithm>

namespace orvane {

FilterClasses &FilterClasses::Add(const Guid &Clsid, FilterFactory Factory)
{
    auto it = std::find_if(classes_.begin(), classes_.end(),
                           [&](const auto &c) { return c.first == Clsid; });
    // Replacing in place keeps the class's original position and one entry per class.
    if (it != classes_.end())
        it->second = std::move(Factory);
    else
        classes_.emplace_back(Clsid, std::move(Factory));
    return *this;
}

FilterClasses &FilterClasses::SetSourceFactory(SourceFilterFactory Factory)
{
    source_ = std::move(Factory);
    return *this;
}

HRESULT FilterClasses::Create(const Guid &Clsid, FilterPtr &Filter) const
{
    Filter.reset();
    for (const auto &[clsid, factory] : classes_) {
        if (clsid != Clsid || !factory)
            continue;
        Filter = factory();
        // A factory that returns null counts as E_OUTOFMEMORY; an entry with an empty factory is
        // passed over.
        return Filter ? S_OK : E_OUTOFMEMORY;
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT FilterClasses::CreateSource(const std::string &FileName, FilterPtr &Filter) const
{
    Filter.reset();
    if (!source_)
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = source_(FileName, Filter);
    // A source factory that claims success without giving a filter is reported as E_UNEXPECTED.
    if (Succeeded(hr) && !Filter)
        return E_UNEXPECTED;
    return hr;
}

} // namespace orvane
