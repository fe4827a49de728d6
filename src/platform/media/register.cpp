/*
 * Builds, once, the filter table that maps the splitter and muxer class ids to their factories and
 * makes the file source the factory for file names.
 */
#include "platform/media/register.h"

#include "platform/media/avi_splitter.h"
#include "platform/media/dv_muxer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_ids.h"

namespace orvane::media {

FilterClassesPtr MediaFilterClasses()
{
    // Every call shares this one table, because a function-local static is initialized only once.
    static const FilterClassesPtr classes = [] {
        auto c = std::make_shared<FilterClasses>();
        c->Add(CLSID_AviSplitter, [] { return AviSplitter::Create(); })
            .Add(CLSID_DVMux, [] { return DvMuxer::Create(); })
            .SetSourceFactory([](const std::string &FileName, FilterPtr &Filter) {
                return FileSourceFilter::Create(FileName, Filter);
            });
        return c;
    }();
    return classes;
}

} // namespace orvane::media
