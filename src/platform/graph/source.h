// Push sources: a filter whose output pins each run a streaming worker.
//
// While its filter is not stopped, a SourceStream's worker loops: take a delivery buffer,
// FillBuffer it, Deliver it. FillBuffer returning S_FALSE ends the stream (end-of-stream is
// delivered); a failure ends it too and reports EC_ERRORABORT to the graph. Stopping the
// filter decommits the allocator (which wakes a worker waiting for a buffer) and joins the
// worker; a FillBuffer that waits for data of its own must be woken by its owner first.
#pragma once

#include "platform/graph/filter.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace orvane {

class SourceStream;

class Source : public BaseFilter {
public:
    Source(std::string ObjectName, const Guid &Clsid);
    ~Source() override;

    int GetPinCount() override;
    BasePin *GetPin(int Index) override;
    uint32_t GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

    // Takes ownership of a stream pin made for this filter.
    HRESULT AddPin(std::unique_ptr<SourceStream> Pin);
    CritSec *StateLock() { return &stateLock_; }

protected:
    CritSec stateLock_;
    std::vector<std::unique_ptr<SourceStream>> pins_;
};

class SourceStream : public BaseOutputPin {
public:
    SourceStream(std::string ObjectName, Source *Filter, std::string PinName);
    ~SourceStream() override;

    // S_OK: deliver the sample; S_FALSE: end of stream; a failure: abort the stream.
    virtual HRESULT FillBuffer(const SamplePtr &Sample) = 0;

    // The one-type form: the pin offers and accepts exactly this type.
    virtual HRESULT GetMediaType(MediaType *Type) { return E_UNEXPECTED; }
    HRESULT GetMediaType(int Position, MediaType *Type) override;
    HRESULT CheckMediaType(const MediaType *Type) override;

    HRESULT Active() override;
    HRESULT Inactive() override;
    bool ThreadExists() const { return worker_.joinable(); }
    const std::string &ObjectName() const { return objectName_; }

protected:
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT DoBufferProcessingLoop();
    bool StopRequested() const { return stop_.load(); }
    // Passes on a buffer that FillBuffer answered Filled for: delivers it (S_OK), ends the
    // stream (S_FALSE) or aborts it (a failure). True when the loop goes on; otherwise Result
    // is what the loop returns.
    bool PassOn(HRESULT Filled, const SamplePtr &Sample, HRESULT &Result);

private:
    void ThreadProc();

    std::string objectName_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
};

} // namespace orvane
