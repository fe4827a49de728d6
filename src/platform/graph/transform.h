// In-place transform: a filter with one input and one output pin that changes each sample in
// its own buffer (Transform) and passes the same sample on, on the upstream's thread. The
// output offers exactly the input's connection type; flushes, segments and end-of-stream pass
// straight through.
#pragma once

#include "platform/graph/filter.h"

#include <memory>

namespace orvane {

class TransInPlaceFilter;

class TransInPlaceInputPin : public BaseInputPin {
public:
    TransInPlaceInputPin(std::string Name, TransInPlaceFilter *Filter);
    HRESULT CheckMediaType(const MediaType *Type) override;
    HRESULT Receive(const SamplePtr &Sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate) override;
    IMediaSeeking *GetSeeking() override { return nullptr; }

protected:
    HRESULT CompleteConnect(BasePin *ReceivePin) override;

private:
    TransInPlaceFilter *owner_;
};

class TransInPlaceOutputPin : public BaseOutputPin {
public:
    TransInPlaceOutputPin(std::string Name, TransInPlaceFilter *Filter);
    HRESULT GetMediaType(int Position, MediaType *Type) override;
    HRESULT CheckMediaType(const MediaType *Type) override;
    // Position queries go through the input pin to the upstream filter.
    IMediaSeeking *GetSeeking() override;
    // The upstream pin's allocator carries the samples; nothing to commit here.
    HRESULT Active() override { return S_OK; }
    HRESULT Inactive() override { return S_OK; }

protected:
    HRESULT DecideAllocator(BaseInputPin *Pin, std::shared_ptr<IMemAllocator> &Allocator) override;

private:
    TransInPlaceFilter *owner_;
    PosPassThru passThru_;
};

class TransInPlaceFilter : public BaseFilter {
public:
    TransInPlaceFilter(std::string ObjectName, const Guid &Clsid);
    ~TransInPlaceFilter() override;

    int GetPinCount() override { return 2; }
    BasePin *GetPin(int Index) override;

    // Accepts or refuses an input type.
    virtual HRESULT CheckInputType(const MediaType *Type) = 0;
    // Changes the sample in place; S_FALSE drops it, a failure is returned upstream.
    virtual HRESULT Transform(const SamplePtr &Sample) = 0;

    TransInPlaceInputPin *InputPin() { return input_.get(); }
    TransInPlaceOutputPin *OutputPin() { return output_.get(); }

protected:
    CritSec filterLock_;
    std::unique_ptr<TransInPlaceInputPin> input_;
    std::unique_ptr<TransInPlaceOutputPin> output_;
};

} // namespace orvane
