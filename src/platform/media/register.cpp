#include "platform/media/register.h"

#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/dv_muxer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_ids.h"

namespace orvane::media {

void RegisterMediaFilters()
{
    RegisterFilterClass(CLSID_AviSplitter, [] { return AviSplitter::Create(); });
    RegisterFilterClass(CLSID_DVMux, [] { return DvMuxer::Create(); });
    SetSourceFilterFactory([](const std::string &FileName, FilterPtr &Filter) {
        return FileSourceFilter::Create(FileName, Filter);
    });
}

} // namespace orvane::media
