#pragma once

#include "bloc/bloc_notifier.h"
#include "bloc/bloc_observer.h"
#include "bloc/emitter.h"
#include "bloc/event_transformer.h"
#include "bloc/qv_state.h"
#include "utils/base_exception.h"
#include "utils/logger_di.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lirva::bloc {

// One state change of a bloc, as the observers see it.
template <typename Event, typename State>
struct Transition {
    const State &currentState;
    const Event &event;
    const State &nextState;

    [[nodiscard]] QString toString() const {
        return QStringLiteral("Transition { currentState: ") + currentState.toString() +
               QStringLiteral(", event: ") + event.toString() + QStringLiteral(", nextState: ") +
               nextState.toString() + QStringLiteral(" }");
    }
};

// The stack trace a failure carries, when it carries one.
[[nodiscard]] QString stackTraceOf(const std::exception_ptr &error);

// The bloc base: events in, states out. Each event runs its own handler
// (`applyAsync`), which emits states through its emitter; by default events
// are handled one at a time in arrival order (see `transform`). A handler
// that throws ends in the state `onErrorState` gives, after the error has
// been logged and reported; it never escapes the bloc.
//
// `Event` is the feature's event base (derived from QvBlocEvent<Bloc, State>)
// and `State` its state (derived from QvStateBase). All calls come from the
// bloc's thread. `add` starts the handler at once when the bloc is idle.
template <typename Event, typename State>
class QvBloc {
public:
    using EventPtr = std::shared_ptr<Event>;
    using TransitionType = Transition<Event, State>;

    QvBloc(State initialState, const QString &loggerName)
        : state_(std::move(initialState))
        , logger_(utils::LoggerDi::logger(loggerName))
        , observer_(BlocObserver::current()) {}

    // Stops the bloc as `close` does, but without signalling `closed`: this
    // runs after the derived bloc's destructor, so a listener that called
    // back into the bloc would reach a half-destroyed object. Stopping
    // silently is safe for every derived bloc; relying on each one to close
    // itself first would not be. A bloc whose listeners must hear `closed`
    // on destruction calls close() in its own destructor, while the whole
    // object still lives.
    virtual ~QvBloc() {
        *alive_ = false;
        stop();
    }
    QvBloc(const QvBloc &) = delete;
    QvBloc &operator=(const QvBloc &) = delete;

    [[nodiscard]] const State &state() const { return state_; }
    [[nodiscard]] bool isClosed() const { return *core_->closed; }
    // True while a sequential handler runs or an event waits for its turn;
    // events still held by a gate (a throttle window) and concurrent
    // handlers do not count.
    [[nodiscard]] bool isBusy() const { return core_->draining || !core_->queue.empty(); }
    // False once the bloc is being destroyed: work that may outlive it (a
    // spawned coroutine, a callback) holds this token and checks it after
    // every suspension before touching the bloc.
    [[nodiscard]] std::shared_ptr<const bool> aliveToken() const { return alive_; }
    [[nodiscard]] utils::Logger &logger() const { return logger_; }
    // The bloc's class name: the tag of its logs and its observer logger's name.
    [[nodiscard]] QString blocName() const {
        if (blocName_.isEmpty()) {
            blocName_ = utils::shortTypeName(typeid(*this));
        }
        return blocName_;
    }

    // Waits `ms` on `scheduler`, or less: the wait ends at once when the bloc
    // closes or goes, so a handler that paces itself with it never stays
    // asleep on a clock that no longer runs (at quit, at a test's end). After
    // it a handler checks its alive token or its emitter before touching the
    // bloc. Nothing of the bloc is touched on waking.
    [[nodiscard]] QCoro::Task<void> sleepWhileOpenAsync(utils::Scheduler &scheduler,
                                                        qint64 ms) const {
        return sleepWhileOpen(core_, scheduler, ms);
    }

    // Queues an event. After `close` events are dropped.
    void add(EventPtr event) {
        if (!event) {
            return;
        }
        if (isClosed()) {
            logger_.w(QStringLiteral("Event dropped after close: event=") + event->toString(),
                      blocName());
            return;
        }
        if (observer_) {
            observer_->onEvent(blocName(), event->toString());
        }
        ensurePipeline();
        const auto &lanes = transformer_->lanes();
        for (std::size_t index = 0; index < lanes.size(); ++index) {
            if (lanes[index].filter(*event)) {
                if (gates_[index]) {
                    gates_[index]->push(std::move(event));
                } else {
                    dispatch(lanes[index].mode, std::move(event));
                }
                return;
            }
        }
        dispatch(transformer_->defaultMode(), std::move(event));
    }

    template <typename E, typename... Args>
    void emplace(Args &&...args) {
        add(std::make_shared<E>(std::forward<Args>(args)...));
    }

    // Cancels the kept subscriptions in order, then stops: pending events are
    // dropped, running handlers' emitters are done, later events are ignored.
    // Signals `closed` once, the first time.
    void close() {
        if (isClosed()) {
            return;
        }
        stop();
        Q_EMIT notifier_.closed();
    }

    // The Qt face: `stateChanged` carries each new state as a QVariant.
    [[nodiscard]] BlocNotifier &notifier() { return notifier_; }

    // Calls `onState(const State &)` with every new state while `context` lives.
    template <typename OnState>
    QMetaObject::Connection listen(QObject *context, OnState onState) {
        return QObject::connect(&notifier_, &BlocNotifier::stateChanged, context,
                                [onState = std::move(onState)](const QVariant &value) {
                                    onState(*static_cast<const State *>(value.constData()));
                                });
    }

protected:
    // The event transformer, asked for once, when the first event arrives.
    [[nodiscard]] virtual EventTransformer<Event> transform() {
        return EventTransformer<Event>::sequential();
    }

    // The state that ends a failed event: by default the current state with
    // the error set and loading off, data kept.
    [[nodiscard]] virtual State onErrorState(const std::exception_ptr &error) {
        return state_.copy({.data = std::nullopt, .error = error, .isLoading = false});
    }

    virtual void onObserver(const Event &event) {
        logger_.i(QStringLiteral("on event: ") + event.toString(), blocName());
    }
    virtual void onTransitionObserver(const TransitionType &transition) {
        logger_.i(QStringLiteral("onTransition: ") + transition.toString(), blocName());
    }
    virtual void onErrorObserver(const std::exception_ptr &error, const Event &event,
                                 const QString &stackTrace) {
        const utils::LogError logError(error);
        logger_.e(logError.text(), logError, event.typeName(), stackTrace);
    }

    // Subscriptions the bloc keeps until `close` (cancelled in the order kept).
    // A cancel may run from the base destructor, after the derived bloc is
    // gone: it only releases (disconnects, cancels) and never calls the bloc.
    void keepSubscription(std::function<void()> cancel) {
        subscriptions_.push_back(std::move(cancel));
    }
    void keepSubscription(const QMetaObject::Connection &connection) {
        keepSubscription([connection]() { QObject::disconnect(connection); });
    }

    // A derived bloc calls this first in its destructor, so that work its
    // members' destruction resumes already sees it gone.
    void expireAliveToken() { *alive_ = false; }

    // Generic blocs log their errors but do not report them to the observer.
    void setReportsErrorsToObserver(bool reports) { reportsErrors_ = reports; }

private:
    struct Core {
        std::shared_ptr<bool> closed = std::make_shared<bool>(false);
        std::deque<EventPtr> queue;
        bool draining = false;
        // The handlers' sleeps still running, woken when the bloc stops.
        std::vector<utils::SharedCompletion<bool>> sleeps;
    };

    static QCoro::Task<void> sleepWhileOpen(std::shared_ptr<Core> core, utils::Scheduler &scheduler,
                                            qint64 ms) {
        if (*core->closed) {
            co_return;
        }
        utils::SharedCompletion<bool> woken;
        std::erase_if(core->sleeps, [](const auto &sleep) { return sleep.isCompleted(); });
        core->sleeps.push_back(woken);
        // The timer may outlive the bloc: it only completes what may already
        // be complete.
        scheduler.schedule(ms, nullptr, [woken]() mutable { woken.complete(true); });
        co_await woken.waitAsync();
    }

    using BlocType = typename Event::BlocType;

    void stop() {
        if (isClosed()) {
            return;
        }
        auto subscriptions = std::move(subscriptions_);
        subscriptions_.clear();
        for (const auto &cancel : subscriptions) {
            cancel();
        }
        *core_->closed = true;
        for (const auto &gate : gates_) {
            if (gate) {
                gate->cancel();
            }
        }
        core_->queue.clear();
        // Last: a woken handler finds the bloc stopped.
        for (auto &sleep : std::exchange(core_->sleeps, {})) {
            sleep.complete(true);
        }
    }

    void ensurePipeline() {
        if (transformer_) {
            return;
        }
        transformer_ = std::make_unique<EventTransformer<Event>>(transform());
        for (const auto &lane : transformer_->lanes()) {
            std::unique_ptr<EventGate<Event>> gate;
            if (lane.gate) {
                gate = lane.gate(&notifier_);
                const EventMode mode = lane.mode;
                gate->setForward(
                    [this, mode](EventPtr event) { dispatch(mode, std::move(event)); });
            }
            gates_.push_back(std::move(gate));
        }
    }

    void dispatch(EventMode mode, EventPtr event) {
        if (isClosed()) {
            return;
        }
        if (mode == EventMode::concurrent) {
            utils::spawn(runEvent(core_, this, std::move(event)));
            return;
        }
        core_->queue.push_back(std::move(event));
        if (!core_->draining) {
            core_->draining = true;
            utils::spawn(drain(core_, this));
        }
    }

    // Both coroutines hold the core, not the bloc, across suspensions, and
    // touch the bloc only while it is open.
    static QCoro::Task<void> drain(std::shared_ptr<Core> core, QvBloc *bloc) {
        while (!*core->closed && !core->queue.empty()) {
            EventPtr event = std::move(core->queue.front());
            core->queue.pop_front();
            auto task = runEvent(core, bloc, std::move(event));
            co_await std::move(task);
        }
        core->draining = false;
    }

    static QCoro::Task<void> runEvent(std::shared_ptr<Core> core, QvBloc *bloc, EventPtr event) {
        if (*core->closed) {
            co_return;
        }
        bloc->onObserver(*event);
        auto finished = std::make_shared<bool>(false);
        auto channel = std::make_shared<emitter_detail::Channel<State>>();
        channel->blocClosed = core->closed;
        channel->push = [bloc, event](State next) { bloc->emitState(std::move(next), *event); };
        channel->state = [bloc]() { return bloc->state(); };
        std::exception_ptr error;
        try {
            auto task = event->applyAsync(static_cast<BlocType &>(*bloc),
                                          Emitter<State>(channel, finished));
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        *finished = true;
        if (!error || *core->closed) {
            co_return;
        }
        bloc->handleError(error, *event);
    }

    void handleError(const std::exception_ptr &error, const Event &event) {
        const QString stackTrace = stackTraceOf(error);
        if (reportsErrors_) {
            if (const auto observer = BlocObserver::current()) {
                observer->onError(blocName(), error, stackTrace);
            }
        }
        onErrorObserver(error, event, stackTrace);
        try {
            emitState(onErrorState(error), event);
        } catch (...) {
            utils::reportUncaughtError(std::current_exception());
        }
    }

    void emitState(State next, const Event &event) {
        if (isClosed() || next == state_) {
            return;
        }
        const TransitionType transition{state_, event, next};
        onTransitionObserver(transition);
        if (observer_) {
            observer_->onTransition(blocName(), transition.toString());
        }
        state_ = std::move(next);
        Q_EMIT notifier_.stateChanged(QVariant::fromValue(state_));
    }

    State state_;
    utils::Logger &logger_;
    const std::shared_ptr<BlocObserver> observer_;
    mutable QString blocName_;
    bool reportsErrors_ = true;
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::function<void()>> subscriptions_;
    std::unique_ptr<EventTransformer<Event>> transformer_;
    std::vector<std::unique_ptr<EventGate<Event>>> gates_;
    BlocNotifier notifier_;
};

// The bloc base over generic data: the same machinery, but errors are only
// logged by the bloc itself, not reported to the observer.
template <typename Event, typename State>
class QvGenericBloc : public QvBloc<Event, State> {
public:
    QvGenericBloc(State initialState, const QString &loggerName)
        : QvBloc<Event, State>(std::move(initialState), loggerName) {
        this->setReportsErrorsToObserver(false);
    }
};

} // namespace lirva::bloc
