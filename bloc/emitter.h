#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lirva::bloc {

namespace emitter_detail {

// What an event's emitter shares with its bloc. The functions are only called
// while the bloc is open; the bloc raises `blocClosed` when it closes or dies.
template <typename State>
struct Channel {
    std::shared_ptr<const bool> blocClosed;
    std::function<void(State)> push;
    std::function<State()> state;
};

} // namespace emitter_detail

// Hands one event's states to its bloc. Cheap to copy; emitting after the
// handler ended or after the bloc closed does nothing.
template <typename State>
class Emitter {
public:
    Emitter(std::shared_ptr<const emitter_detail::Channel<State>> channel,
            std::shared_ptr<const bool> finished)
        : channel_(std::move(channel)), finished_(std::move(finished)) {}

    void operator()(State state) const {
        if (!isDone()) {
            channel_->push(std::move(state));
        }
    }

    // True once the event's handling is over or the bloc is closed: from then
    // on the handler must not touch the bloc.
    [[nodiscard]] bool isDone() const { return *finished_ || *channel_->blocClosed; }

    // The bloc's current state, or nothing once done.
    [[nodiscard]] std::optional<State> state() const {
        if (isDone()) {
            return std::nullopt;
        }
        return channel_->state();
    }

private:
    std::shared_ptr<const emitter_detail::Channel<State>> channel_;
    std::shared_ptr<const bool> finished_;
};

} // namespace lirva::bloc
