// The window's DV device side: the bound device, the "DV" page's transport buttons.
#include "panel/pages/ControlDVPage.h"
#include "panel/unOrvane_Main.h"

namespace orvane {

bool TfmProp::GetDVDevice(FilterPtr &Filter)
{
    Filter = nullptr;
    return FDVDeviceSource && FDVDeviceSource->GetDVDevice(Filter) && Filter;
}

void TfmProp::ConnectDVHandlers()
{
    FDVTransport = std::make_unique<TDVTransport>(
        FDVFilter, [this](FilterPtr &Filter) { return GetDVDevice(Filter); },
        [this](int Kind, const std::string &Text) {
            SetStatus(uint8_t(Kind), QString::fromStdString(Text));
        });
    tsControlDV->OnDVCmdClick = [this](int Tag) { FDVTransport->buDVCmdClick(Tag); };
}

} // namespace orvane
