/*
 * Implements the recording renderer. Its single pin, Pin, hands each delivery to the owning
 * RecordingSink, which copies samples, segments and end-of-stream counts into lists guarded by m_.
 * Delivering threads write through Pin while the test thread reads copies through Samples, Count,
 * Segments and EndOfStreamCount, or blocks in WaitForCount on cv_, which Record and EndOfStream
 * notify. ClearRecord empties all three records between phases of a test.
 */
#include "support/recording_sink.h"

namespace orvane::testing {

class RecordingSink::Pin : public RenderedInputPin {
public:
    explicit Pin(RecordingSink *sink)
        : RenderedInputPin("In", sink, sink->FilterLock()), sink_(sink)
    {
    }
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        return !sink_->AcceptType || sink_->AcceptType(*Type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetAllocatorRequirements(AllocatorProperties &Props) override
    {
        // A cBuffers of zero or less means no requirement was set, so E_NOTIMPL is returned and
        // Props is left as it was.
        if (sink_->Requirements.cBuffers <= 0)
            return E_NOTIMPL;
        Props = sink_->Requirements;
        return S_OK;
    }
    HRESULT Receive(const SamplePtr &Sample) override
    {
        // The base pin answers first: a sample it refuses is not recorded, and its code goes back
        // to the sender.
        HRESULT hr = RenderedInputPin::Receive(Sample);
        if (hr != S_OK)
            return hr;
        sink_->Record(Sample);
        return S_OK;
    }
    HRESULT ReceiveIfReady(const SamplePtr &Sample, bool &Taken) override
    {
        // When not ready, Taken is false and S_OK only says that nothing failed; the sample stays
        // with the caller.
        Taken = sink_->ReadyAtOnce.load();
        return Taken ? Receive(Sample) : S_OK;
    }
    HRESULT EndOfStream() override
    {
        {
            std::lock_guard<std::mutex> l(sink_->m_);
            ++sink_->endOfStream_;
        }
        sink_->cv_.notify_all();
        return RenderedInputPin::EndOfStream();
    }
    HRESULT NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate) override
    {
        // The segment is recorded before the base pin sees it, and m_ stays held across that call.
        std::lock_guard<std::mutex> l(sink_->m_);
        sink_->segments_.emplace_back(Start, Stop);
        return RenderedInputPin::NewSegment(Start, Stop, Rate);
    }

private:
    RecordingSink *sink_;
};

std::shared_ptr<RecordingSink> RecordingSink::Create(std::string Name)
{
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<RecordingSink>(new RecordingSink(std::move(Name)));
}

RecordingSink::RecordingSink(std::string Name)
    : BaseFilter(std::move(Name), &filterLock_), pin_(std::make_unique<Pin>(this))
{
}

BasePin *RecordingSink::GetPin(int Index)
{
    // Only index 0 exists; every other index, negative ones included, gives null.
    return Index == 0 ? pin_.get() : nullptr;
}

void RecordingSink::Record(const SamplePtr &Sample)
{
    RecordedSample r;
    // Only GetActualDataLength bytes are copied; time, mediaTime and typeChange stay empty unless
    // the sample answers S_OK.
    r.data.assign(Sample->GetPointer(), Sample->GetPointer() + Sample->GetActualDataLength());
    REFERENCE_TIME a, b;
    if (Sample->GetTime(&a, &b) == S_OK)
        r.time = std::make_pair(a, b);
    int64_t ma, mb;
    if (Sample->GetMediaTime(&ma, &mb) == S_OK)
        r.mediaTime = std::make_pair(ma, mb);
    r.syncPoint = Sample->IsSyncPoint() == S_OK;
    r.discontinuity = Sample->IsDiscontinuity() == S_OK;
    r.thread = std::this_thread::get_id();
    MediaType t;
    if (Sample->GetMediaType(&t) == S_OK)
        r.typeChange = t;
    {
        std::lock_guard<std::mutex> l(m_);
        samples_.push_back(r);
    }
    // OnSample runs after m_ is released, so it can call Samples or Count without deadlocking on
    // the non-recursive mutex.
    cv_.notify_all();
    if (OnSample)
        OnSample(r);
}

std::vector<RecordedSample> RecordingSink::Samples()
{
    std::lock_guard<std::mutex> l(m_);
    return samples_;
}

size_t RecordingSink::Count()
{
    std::lock_guard<std::mutex> l(m_);
    return samples_.size();
}

int RecordingSink::EndOfStreamCount()
{
    std::lock_guard<std::mutex> l(m_);
    return endOfStream_;
}

std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> RecordingSink::Segments()
{
    std::lock_guard<std::mutex> l(m_);
    return segments_;
}

bool RecordingSink::WaitForCount(size_t N, std::chrono::milliseconds Timeout)
{
    std::unique_lock<std::mutex> l(m_);
    // The predicate is checked before any wait, so a count already reached returns true at once; a
    // wake from EndOfStream only rechecks it.
    return cv_.wait_for(l, Timeout, [&] { return samples_.size() >= N; });
}

void RecordingSink::ClearRecord()
{
    std::lock_guard<std::mutex> l(m_);
    samples_.clear();
    segments_.clear();
    endOfStream_ = 0;
}

} // namespace orvane::testing
