/*
 * Streams DV frames to and from a FireWire device, each direction on a thread it starts and joins
 * itself. TransmitSession::Submit puts frames into the FrameFeeder, and the first call starts Run.
 * Run opens a transmit stream whose callback pulls data from the feeder, connects a CmpLink, and
 * iterates the stream until it is stopped, fails, or the feeder needs a different standard.
 * FireWireCaptureStream::Run receives data through OnFrame, which checks each frame, timestamps it
 * and queues it under m_. Next waits on cv_ for a queued frame, an interruption or a lost device.
 */
#include "platform/dv/firewire_stream.h"

#include "platform/desktop/thread_priority.h"

namespace orvane::dv::fw {

namespace {

constexpr int kIterateMs = 50;
constexpr size_t kQueueLimit = 8; // frames waiting for the capture graph

} // namespace

// Transmit ---------------------------------------------------------------------------------

TransmitSession::TransmitSession(std::shared_ptr<IFireWireBus> Bus, NodeLookup Lookup,
                                 DVStandard Standard)
    : bus_(std::move(Bus)), lookup_(std::move(Lookup)), feeder_(Standard)
{
}

// Run checks stop_ only between Iterate calls of kIterateMs each, so the join also waits for the
// current Iterate and for Run to stop and disconnect.
TransmitSession::~TransmitSession()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

// After a failure, frames are refused. Otherwise the frame goes to the feeder, and the first
// accepted frame starts the thread.
bool TransmitSession::Submit(const uint8_t *Data, const DVFrameInfo &Info)
{
    if (failed_)
        return false;
    feeder_.Submit(Data, Info);
    if (!thread_.joinable()) {
        // The thread does not exist yet, so the stream has never been opened and the feeder can
        // still switch to the first frame's standard.
        if (Info.standard != feeder_.StreamStandard())
            feeder_.Restart(Info.standard); // nothing sent yet: open for this standard
        thread_ = std::thread([this] { Run(); });
    }
    return true;
}

void TransmitSession::Run()
{
    desktop::RaiseThisThread(-10); // the frame output, as the terminal's output thread
    while (!stop_) {
        FwNode node;
        if (!lookup_(node))
            break;
        const bool pal = feeder_.StreamStandard() == DVStandard::PAL;
        // The stream pulls its data from the feeder. Fill returning false becomes -1 for the
        // stream.
        auto stream = bus_->OpenTransmit(node.port, pal, [this](uint8_t *data, int blocks) {
            return feeder_.Fill(data, blocks) ? 0 : -1;
        });
        if (!stream)
            break;
        ++opens_;
        CmpLink link;
        if (!link.Connect(*stream, stream->LocalNode(), FullNodeId(node.node)))
            break;
        if (!stream->Start(link.Channel())) {
            link.Disconnect(*stream);
            break;
        }
        // A change of bus generation means a bus reset. The link is then restored to the node as
        // it is found again. If the reset moved the connection to another channel, the stream is
        // restarted on that channel.
        unsigned generation = stream->Generation();
        bool reopen = false;
        while (!stop_) {
            // An Iterate failure is final: the session is marked failed and the thread ends
            // without reopening.
            if (!stream->Iterate(kIterateMs)) {
                link.Disconnect(*stream);
                failed_ = true;
                return;
            }
            if (stream->Generation() != generation) {
                generation = stream->Generation();
                const int channel = link.Channel();
                if (!lookup_(node) ||
                    !link.Restore(*stream, stream->LocalNode(), FullNodeId(node.node))) {
                    failed_ = true;
                    return;
                }
                ++restores_;
                if (link.Channel() != channel) {
                    stream->Stop();
                    if (!stream->Start(link.Channel())) {
                        failed_ = true;
                        return;
                    }
                }
            }
            // A frame of another standard was submitted. The stream is closed, and the outer loop
            // reopens it for FrameFeeder::WantedStandard, which counts as one more open.
            if (feeder_.NeedsReinit()) {
                reopen = true;
                break;
            }
        }
        stream->Stop();
        link.Disconnect(*stream);
        // Only stop_ ends the inner loop without reopen, so this return does not set failed_.
        if (!reopen)
            return;
        stream.reset();
        feeder_.Restart(feeder_.WantedStandard());
    }
    // The outer loop was left by a failed lookup, open, connect or start. That is a failure unless
    // a stop was requested.
    if (!stop_)
        failed_ = true;
}

// Receive ------------------------------------------------------------------------------------

FireWireCaptureStream::FireWireCaptureStream(std::shared_ptr<IFireWireBus> Bus, NodeLookup Lookup)
    : bus_(std::move(Bus)), lookup_(std::move(Lookup))
{
}

FireWireCaptureStream::~FireWireCaptureStream()
{
    // Interrupt sets interrupted_, which Run checks between Iterate calls, so the join returns
    // after at most one more Iterate and the disconnect.
    Interrupt();
    if (thread_.joinable())
        thread_.join();
}

// Repeated calls do nothing. start_ is the zero time that OnFrame measures slots from.
HRESULT FireWireCaptureStream::Start()
{
    if (thread_.joinable())
        return S_OK;
    {
        std::lock_guard<std::mutex> l(m_);
        start_ = Clock::now();
    }
    thread_ = std::thread([this] { Run(); });
    return S_OK;
}

// A frame is dropped and counted in incomplete_ if it is incomplete, empty or fails CheckDVFrame.
// Returning 0 keeps the stream running in every case.
int FireWireCaptureStream::OnFrame(const uint8_t *Data, int Length, bool Complete)
{
    DVFrameInfo info;
    if (!Complete || Length <= 0 ||
        CheckDVFrame(Data, size_t(Length), &info) != DVFrameError::None) {
        ++incomplete_;
        return 0;
    }
    const auto now = Clock::now();
    std::lock_guard<std::mutex> l(m_);
    const int64_t period = FramePeriod(info.standard);
    // The elapsed time is kept in 100 ns units. It is rounded to the nearest frame slot: with a
    // period of 400000 and an elapsed time of 1050000, slot = (1050000 + 200000) / 400000 = 3.
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count() / 100;
    int64_t slot = (elapsed + period / 2) / period;
    // If lastSlot_ is 3 and this frame also computes 3, it takes slot 4.
    if (slot <= lastSlot_)
        slot = lastSlot_ + 1; // frames arriving in a burst keep distinct times
    lastSlot_ = slot;
    // At most kQueueLimit frames wait in the queue.
    if (queue_.size() >= kQueueLimit)
        queue_.pop_front(); // the graph fell behind: the oldest frame is dropped
    CapturedFrame f;
    f.data.assign(Data, Data + info.frameSize);
    f.start = slot * period;
    f.stop = f.start + period;
    // Only the frame placed in slot 0 is marked as a discontinuity. lastSlot_ starts at -1, so
    // that can only be the first frame.
    f.discontinuity = slot == 0;
    queue_.push_back(std::move(f));
    cv_.notify_all();
    return 0;
}

void FireWireCaptureStream::Run()
{
    desktop::RaiseThisThread(-2); // as the capture thread it feeds
    // Marks the device as lost and wakes Next. Next returns VFW_E_DEVICE_LOST once the queue is
    // empty.
    const auto lost = [this] {
        std::lock_guard<std::mutex> l(m_);
        lost_ = true;
        cv_.notify_all();
    };
    FwNode node;
    if (!lookup_(node))
        return lost();
    auto stream = bus_->OpenReceive(node.port, [this](const uint8_t *d, int n, bool complete) {
        return OnFrame(d, n, complete);
    });
    if (!stream)
        return lost();
    CmpLink link;
    // The device is named first here and the local node second, which is the reverse of the
    // transmit path.
    if (!link.Connect(*stream, FullNodeId(node.node), stream->LocalNode()))
        return lost();
    if (!stream->Start(link.Channel())) {
        link.Disconnect(*stream);
        return lost();
    }
    unsigned generation = stream->Generation();
    for (;;) {
        {
            std::lock_guard<std::mutex> l(m_);
            // interrupted_ is guarded by m_ rather than being atomic, because Next and Interrupt
            // share it with the queue.
            if (interrupted_)
                break;
        }
        if (!stream->Iterate(kIterateMs))
            return lost();
        if (stream->Generation() != generation) {
            generation = stream->Generation();
            const int channel = link.Channel();
            if (!lookup_(node) ||
                !link.Restore(*stream, FullNodeId(node.node), stream->LocalNode()))
                return lost();
            if (link.Channel() != channel) {
                stream->Stop();
                if (!stream->Start(link.Channel()))
                    return lost();
            }
        }
    }
    stream->Stop();
    link.Disconnect(*stream);
}

HRESULT FireWireCaptureStream::Next(CapturedFrame &Frame)
{
    std::unique_lock<std::mutex> l(m_);
    // An interruption takes precedence over queued frames. A lost device is reported only after
    // every queued frame has been taken.
    cv_.wait(l, [this] { return interrupted_ || lost_ || !queue_.empty(); });
    if (interrupted_)
        return S_FALSE;
    if (!queue_.empty()) {
        Frame = std::move(queue_.front());
        queue_.pop_front();
        return S_OK;
    }
    return VFW_E_DEVICE_LOST;
}

void FireWireCaptureStream::Interrupt()
{
    std::lock_guard<std::mutex> l(m_);
    interrupted_ = true;
    cv_.notify_all();
}

} // namespace orvane::dv::fw
