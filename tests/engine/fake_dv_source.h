// A stand-in for the file side of the terminal's input graph: a source that pushes numbered
// interleaved DV frames (the number in the first four bytes, the rest filled with its low
// byte), each with its time in the segment, after announcing the segment at the seek position.
// Paced, it sends a frame only when the test allows one (Allow), so a test decides when a frame
// reaches the next filter.
#pragma once

#include "engine/unOrvane_DSF_Util.h"
#include "platform/graph/source.h"
#include "platform/graph/sync.h"

#include <atomic>
#include <cstring>

namespace orvane::testing {

class FakeDVSource : public Source {
public:
    class Stream : public SourceStream, public IMediaSeeking {
    public:
        explicit Stream(FakeDVSource *f) : SourceStream("Fake DV Stream", f, "Out"), owner_(f) {}

        HRESULT GetMediaType(MediaType *Type) override
        {
            *Type = owner_->type;
            return S_OK;
        }
        using SourceStream::GetMediaType;

        HRESULT FillBuffer(const SamplePtr &Sample) override
        {
            while (owner_->paced.load()) {
                if (owner_->allow.Wait(2))
                    break;
                if (StopRequested())
                    return S_FALSE;
            }
            if (next_ >= owner_->limit)
                return S_FALSE;
            const uint32_t n = uint32_t(owner_->startFrame + next_);
            const long bytes = owner_->frameBytes;
            std::memset(Sample->GetPointer(), int(n & 0xFF), size_t(bytes));
            std::memcpy(Sample->GetPointer(), &n, 4);
            Sample->SetActualDataLength(bytes);
            REFERENCE_TIME a = next_ * 400000, b = a + 400000;
            Sample->SetTime(&a, &b);
            Sample->SetSyncPoint(true);
            ++next_;
            return S_OK;
        }

        IMediaSeeking *GetSeeking() override { return this; }
        HRESULT GetDuration(REFERENCE_TIME *d) override
        {
            *d = owner_->limit * 400000;
            return S_OK;
        }
        HRESULT GetCurrentPosition(REFERENCE_TIME *c) override
        {
            *c = (owner_->startFrame + next_) * 400000;
            return S_OK;
        }
        HRESULT GetStopPosition(REFERENCE_TIME *s) override { return GetDuration(s); }
        HRESULT SetPositions(REFERENCE_TIME *, uint32_t, REFERENCE_TIME *, uint32_t) override
        {
            return E_NOTIMPL;
        }

    protected:
        HRESULT OnThreadCreate() override
        {
            next_ = 0;
            DeliverNewSegment(owner_->startFrame * 400000, owner_->limit * 400000, 1.0);
            ++owner_->segments;
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator *A, AllocatorProperties &) override
        {
            AllocatorProperties want{owner_->poolBuffers, owner_->frameBytes, 1, 0}, actual;
            return A->SetProperties(want, actual);
        }

    private:
        FakeDVSource *owner_;
        int64_t next_ = 0;
    };

    FakeDVSource() : Source("Fake DV Source", GUID_NULL) { AddPin(std::make_unique<Stream>(this)); }
    ~FakeDVSource() override { Stop(); }

    BasePin *Out() { return GetPin(0); }

    MediaType type = DefaultDVMediaType();
    long frameBytes = 144000;
    long poolBuffers = 4;
    int64_t limit = 1000000; // frames in the "file"
    int64_t startFrame = 0;  // the seek position, in frames
    std::atomic<bool> paced{true};
    Semaphore allow;
    std::atomic<int> segments{0}; // segments announced so far
};

inline uint32_t FrameNumber(const uint8_t *data)
{
    uint32_t n = 0;
    std::memcpy(&n, data, 4);
    return n;
}

} // namespace orvane::testing
