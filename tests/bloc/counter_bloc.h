/*
 * Builds a bloc over an int state and the events that take it through the handler paths the tests
 * need: a value set at once or after a wait, a paced sleep, a failure, and an emit made without
 * looking whether the bloc has ended. Handlers sleep on a virtual scheduler owned by the test. The
 * bloc and some events hold it by reference, so it must outlive them and the handlers still asleep
 * on it.
 */
#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "utils/virtual_scheduler.h"

#include <stdexcept>

namespace lirva::bloc::test {

using CounterState = QvState<int>;
// Declared ahead because the event base takes the bloc as a template argument, while the bloc
// takes the event type as its own.
class CounterBloc;

class CounterEvent : public QvBlocEvent<CounterBloc, CounterState> {};

// A bloc whose transformer the test chooses.
class CounterBloc : public QvBloc<CounterEvent, CounterState> {
public:
    using TransformFactory = std::function<EventTransformer<CounterEvent>()>;

    explicit CounterBloc(utils::VirtualScheduler &scheduler, TransformFactory factory = {})
        : QvBloc(CounterState::initial(false, 0), QStringLiteral("flowCounter"))
        , scheduler_(scheduler)
        , factory_(std::move(factory)) {}

    [[nodiscard]] utils::VirtualScheduler &scheduler() { return scheduler_; }

    using QvBloc::keepSubscription;

protected:
    EventTransformer<CounterEvent> transform() override {
        return factory_ ? factory_() : QvBloc::transform();
    }

private:
    utils::VirtualScheduler &scheduler_;
    TransformFactory factory_;
};

// Emits a loading state, waits `delayMs` of virtual time, then sets `value`.
class SetValueEvent final : public CounterEvent {
public:
    SetValueEvent(int value, qint64 delayMs) : value_(value), delayMs_(delayMs) {}

    QCoro::Task<void> applyAsync(CounterBloc &bloc, Emitter<CounterState> emitter) override {
        // Without a delay there is no loading state and no suspension: the handler runs straight
        // through to its one emit.
        if (delayMs_ > 0) {
            emitter(bloc.state().copy({.isLoading = true}));
            co_await bloc.scheduler().sleepAsync(delayMs_);
            // The bloc may be closed or destroyed during the sleep, so this check must come before
            // the next use of `bloc`.
            if (emitter.isDone()) {
                co_return;
            }
        }
        emitter(bloc.state().copyWithoutError(value_, false));
    }

    [[nodiscard]] QString toString() const override {
        return QStringLiteral("SetValueEvent: value=") + QString::number(value_);
    }

private:
    int value_;
    qint64 delayMs_;
};

// Paces itself with the bloc's own sleep, then says it ended.
class PacedEvent final : public CounterEvent {
public:
    PacedEvent(qint64 delayMs, std::shared_ptr<bool> ended)
        : delayMs_(delayMs), ended_(std::move(ended)) {}

    QCoro::Task<void> applyAsync(CounterBloc &bloc, Emitter<CounterState> emitter) override {
        // Copied into the coroutine frame, so the write after the sleep does not go through the
        // event.
        const std::shared_ptr<bool> ended = ended_;
        co_await bloc.sleepWhileOpenAsync(bloc.scheduler(), delayMs_);
        *ended = true;
        // The flag is set before this check, so a test sees the handler end even when nothing may
        // be emitted.
        if (!emitter.isDone()) {
            emitter(bloc.state().copyWithoutError(1, false));
        }
    }

private:
    qint64 delayMs_;
    std::shared_ptr<bool> ended_;
};

// A second kind, for transformers that treat kinds differently.
class TickEvent final : public CounterEvent {
public:
    explicit TickEvent(int value) : value_(value) {}

    QCoro::Task<void> applyAsync(CounterBloc &bloc, Emitter<CounterState> emitter) override {
        emitter(bloc.state().copy({.data = value_}));
        co_return;
    }

private:
    int value_;
};

// Emits a loading state, then fails.
class FailingEvent final : public CounterEvent {
public:
    QCoro::Task<void> applyAsync(CounterBloc &bloc, Emitter<CounterState> emitter) override {
        emitter(bloc.state().copy({.isLoading = true}));
        co_await bloc.scheduler().sleepAsync(10);
        throw std::runtime_error("load failed");
    }
};

// Waits, then emits without checking whether the bloc is still there: the
// emitter alone must keep that safe.
class CarelessEvent final : public CounterEvent {
public:
    explicit CarelessEvent(utils::VirtualScheduler &scheduler) : scheduler_(scheduler) {}

    QCoro::Task<void> applyAsync(CounterBloc &, Emitter<CounterState> emitter) override {
        co_await scheduler_.sleepAsync(50);
        // Built from scratch, as reading the bloc's state here could touch a destroyed bloc.
        emitter(CounterState(99, false, 99, {}));
    }

private:
    utils::VirtualScheduler &scheduler_;
};

} // namespace lirva::bloc::test
