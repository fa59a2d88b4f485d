#pragma once

#include "utils/scheduler.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lirva::bloc {

// How the events that pass a lane are handled: one after another in one
// queue shared by every sequential lane, or each at once.
enum class EventMode {
    sequential,
    concurrent
};

// A stage that decides when (and whether) an event goes on. `forward` may be
// called at once or later from a timer; gates run on the bloc's thread.
template <typename Event>
class EventGate {
public:
    using EventPtr = std::shared_ptr<Event>;
    using Forward = std::function<void(EventPtr)>;

    virtual ~EventGate() = default;
    virtual void push(EventPtr event) = 0;
    // Drops whatever is pending (the bloc is closing).
    virtual void cancel() = 0;

    void setForward(Forward forward) { forward_ = std::move(forward); }

protected:
    void forward(EventPtr event) {
        if (forward_) {
            forward_(std::move(event));
        }
    }

private:
    Forward forward_;
};

// Lets the first event through and opens a window of `windowMs`; events in
// the window are dropped. With `trailing`, the newest event that arrived
// since the window opened (the opening one itself when no other came) also
// passes when the window ends; that does not open a new window.
template <typename Event>
class ThrottleGate final : public EventGate<Event> {
public:
    using typename EventGate<Event>::EventPtr;

    ThrottleGate(utils::Scheduler &scheduler, QObject *context, qint64 windowMs, bool trailing)
        : timer_(scheduler), context_(context), windowMs_(windowMs), trailing_(trailing) {}

    void push(EventPtr event) override {
        if (timer_.isActive()) {
            if (trailing_) {
                pending_ = std::move(event);
            }
            return;
        }
        if (trailing_) {
            pending_ = event;
        }
        timer_.startSingleShot(windowMs_, context_, [this]() {
            EventPtr last = std::exchange(pending_, nullptr);
            if (last) {
                this->forward(std::move(last));
            }
        });
        this->forward(std::move(event));
    }

    void cancel() override {
        timer_.stop();
        pending_.reset();
    }

private:
    utils::Timer timer_;
    QObject *context_;
    qint64 windowMs_;
    bool trailing_;
    EventPtr pending_;
};

// Passes only the last event of a burst, `delayMs` after it.
template <typename Event>
class DebounceGate final : public EventGate<Event> {
public:
    using typename EventGate<Event>::EventPtr;

    DebounceGate(utils::Scheduler &scheduler, QObject *context, qint64 delayMs)
        : timer_(scheduler), context_(context), delayMs_(delayMs) {}

    void push(EventPtr event) override {
        pending_ = std::move(event);
        timer_.startSingleShot(delayMs_, context_, [this]() {
            EventPtr last = std::exchange(pending_, nullptr);
            if (last) {
                this->forward(std::move(last));
            }
        });
    }

    void cancel() override {
        timer_.stop();
        pending_.reset();
    }

private:
    utils::Timer timer_;
    QObject *context_;
    qint64 delayMs_;
    EventPtr pending_;
};

// The event transformer of a bloc: events are split into lanes (the first
// lane whose filter accepts an event takes it; the default lane takes the
// rest), each lane may pass its events through a gate, and the lanes merge
// into one sequential queue or run their events concurrently.
template <typename Event>
class EventTransformer {
public:
    using EventPtr = std::shared_ptr<Event>;
    using Filter = std::function<bool(const Event &)>;
    // Builds a lane's gate; the context is the bloc's timer context.
    using GateFactory = std::function<std::unique_ptr<EventGate<Event>>(QObject *context)>;

    struct Lane {
        Filter filter;
        GateFactory gate;
        EventMode mode = EventMode::sequential;
    };

    // Every event handled to its end before the next starts (the default).
    [[nodiscard]] static EventTransformer sequential() {
        return EventTransformer(EventMode::sequential);
    }
    // Every event handled as soon as it arrives.
    [[nodiscard]] static EventTransformer concurrent() {
        return EventTransformer(EventMode::concurrent);
    }

    // Events of kind E take their own lane.
    template <typename E>
    EventTransformer &route(EventMode mode, GateFactory gate = {}) {
        lanes_.push_back(
            {[](const Event &event) { return dynamic_cast<const E *>(&event) != nullptr; },
             std::move(gate), mode});
        return *this;
    }
    EventTransformer &route(Filter filter, EventMode mode, GateFactory gate = {}) {
        lanes_.push_back({std::move(filter), std::move(gate), mode});
        return *this;
    }

    template <typename E>
    EventTransformer &throttle(utils::Scheduler &scheduler, qint64 windowMs, bool trailing = false,
                               EventMode mode = EventMode::sequential) {
        return route<E>(mode, [&scheduler, windowMs, trailing](QObject *context) {
            return std::make_unique<ThrottleGate<Event>>(scheduler, context, windowMs, trailing);
        });
    }

    template <typename E>
    EventTransformer &debounce(utils::Scheduler &scheduler, qint64 delayMs,
                               EventMode mode = EventMode::sequential) {
        return route<E>(mode, [&scheduler, delayMs](QObject *context) {
            return std::make_unique<DebounceGate<Event>>(scheduler, context, delayMs);
        });
    }

    [[nodiscard]] const std::vector<Lane> &lanes() const { return lanes_; }
    [[nodiscard]] EventMode defaultMode() const { return defaultMode_; }

private:
    explicit EventTransformer(EventMode defaultMode) : defaultMode_(defaultMode) {}

    EventMode defaultMode_;
    std::vector<Lane> lanes_;
};

} // namespace lirva::bloc
