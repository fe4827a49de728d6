// Filters: the nodes of a filter graph, with their pins, their state and the clock the graph
// gives them.
//
// A filter goes Stopped -> Paused -> Running and back. Leaving Stopped makes every pin
// Active (allocators are committed, streaming threads start); entering Stopped makes every
// pin Inactive first and records the stopped state only after that, so a pin that is being
// stopped still sees its filter as not stopped.
#pragma once

#include "platform/graph/clock.h"
#include "platform/graph/media_type.h"
#include "platform/graph/pin.h"
#include "platform/graph/seeking.h"
#include "platform/graph/sync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class FilterGraph;

enum class FilterState { Stopped = 0, Paused = 1, Running = 2 };

// Graph events (NotifyEvent codes).
inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_ERRORABORT = 0x03;
inline constexpr long EC_DEVICE_LOST = 0x1F;

// Filter flag (GetMiscFlags).
inline constexpr uint32_t AM_FILTER_MISC_FLAGS_IS_RENDERER = 1;
inline constexpr uint32_t AM_FILTER_MISC_FLAGS_IS_SOURCE = 2;

class BaseFilter : public std::enable_shared_from_this<BaseFilter> {
public:
    // Lock is the filter lock, owned by the caller (usually a member of the derived filter).
    BaseFilter(std::string ObjectName, CritSec *Lock, const Guid &Clsid = GUID_NULL);
    virtual ~BaseFilter();
    BaseFilter(const BaseFilter &) = delete;
    BaseFilter &operator=(const BaseFilter &) = delete;

    virtual int GetPinCount() = 0;
    virtual BasePin *GetPin(int Index) = 0;
    // The pins in their enumeration order.
    std::vector<BasePin *> EnumPins();

    virtual HRESULT Stop();
    virtual HRESULT Pause();
    virtual HRESULT Run(REFERENCE_TIME Start);
    FilterState GetState() const { return state_.load(); }
    bool IsStopped() const { return state_.load() == FilterState::Stopped; }

    // Graph null: the filter leaves its graph.
    virtual HRESULT JoinFilterGraph(FilterGraph *Graph, const std::string &Name);
    FilterGraph *Graph() const { return graph_.load(); }
    // The name the graph knows the filter by, else the object name.
    const std::string &Name() const { return graphName_.empty() ? objectName_ : graphName_; }
    const std::string &ObjectName() const { return objectName_; }
    const Guid &ClassID() const { return clsid_; }

    virtual HRESULT SetSyncSource(std::shared_ptr<IReferenceClock> Clock);
    std::shared_ptr<IReferenceClock> GetSyncSource() const;
    REFERENCE_TIME StartTime() const { return start_.load(); }

    // The filter's position control (its IMediaSeeking), or null.
    virtual IMediaSeeking *GetSeeking() { return nullptr; }
    // Its delivery on demand, for a source that has one, or null.
    virtual IFrameDelivery *GetFrameDelivery() { return nullptr; }
    virtual uint32_t GetMiscFlags() { return 0; }

    // Passes an event to the graph (EC_COMPLETE, EC_ERRORABORT, ...).
    void NotifyEvent(long Code, intptr_t Param1, intptr_t Param2);

    CritSec *FilterLock() const { return lock_; }

protected:
    CritSec *lock_;
    std::atomic<FilterState> state_{FilterState::Stopped};
    std::atomic<REFERENCE_TIME> start_{0};

private:
    std::string objectName_;
    std::string graphName_;
    Guid clsid_;
    std::atomic<FilterGraph *> graph_{nullptr};
    mutable std::mutex clockMutex_;
    std::shared_ptr<IReferenceClock> clock_;
};

using FilterPtr = std::shared_ptr<BaseFilter>;

} // namespace orvane
