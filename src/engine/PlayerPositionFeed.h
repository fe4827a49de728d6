// The player's position reports for the parts that follow the player without a window: each
// subscriber gets every position the player reports, on the main thread, from the message
// loop that carried the report from the terminal's thread, after the player's own position event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

// Ends its subscription when destroyed or reset; may outlive the feed.
class TPlayerPositionSubscription {
public:
    TPlayerPositionSubscription() = default;
    explicit TPlayerPositionSubscription(std::function<void()> Cancel) : FCancel(std::move(Cancel))
    {
    }
    TPlayerPositionSubscription(TPlayerPositionSubscription &&Other) noexcept
        : FCancel(std::exchange(Other.FCancel, nullptr))
    {
    }
    TPlayerPositionSubscription &operator=(TPlayerPositionSubscription &&Other) noexcept
    {
        if (this != &Other) {
            Reset();
            FCancel = std::exchange(Other.FCancel, nullptr);
        }
        return *this;
    }
    ~TPlayerPositionSubscription() { Reset(); }

    void Reset()
    {
        if (std::function<void()> cancel = std::exchange(FCancel, nullptr))
            cancel();
    }

private:
    std::function<void()> FCancel;
};

class IPlayerPositionSource {
public:
    using TPositionHandler = std::function<void(int64_t Position)>;
    // Handler gets the positions reported from now on until the subscription ends.
    [[nodiscard]] virtual TPlayerPositionSubscription
    SubscribePositions(TPositionHandler Handler) = 0;

protected:
    ~IPlayerPositionSource() = default;
};

// The player's feed. Main thread only.
class TPlayerPositionFeed final : public IPlayerPositionSource {
public:
    TPlayerPositionSubscription SubscribePositions(TPositionHandler Handler) override
    {
        const uint64_t id = FState->Next++;
        FState->Handlers.emplace_back(id, std::move(Handler));
        std::weak_ptr<TState> state = FState;
        return TPlayerPositionSubscription([state, id] {
            if (const auto alive = state.lock())
                std::erase_if(alive->Handlers, [id](const auto &h) { return h.first == id; });
        });
    }

    // A subscriber that ends its own or another's subscription meanwhile is not called again.
    void Publish(int64_t Position)
    {
        std::vector<uint64_t> ids;
        for (const auto &h : FState->Handlers)
            ids.push_back(h.first);
        const std::shared_ptr<TState> keep = FState;
        for (uint64_t id : ids)
            for (const auto &h : keep->Handlers)
                if (h.first == id) {
                    TPositionHandler handler = h.second; // the call may end the subscription
                    handler(Position);
                    break;
                }
    }

private:
    struct TState {
        uint64_t Next = 1;
        std::vector<std::pair<uint64_t, TPositionHandler>> Handlers;
    };
    std::shared_ptr<TState> FState = std::make_shared<TState>();
};

} // namespace orvane
